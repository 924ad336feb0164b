// What sets the feel of the program on a real terminal: the cost of a pass
// of the key wait against a pass of the calibration loop (their ratio
// stretches or shrinks the nine seconds between banners), the bytes one
// changed cell costs, and how long a key takes to reach the screen.
//
// The console runs on the real backend over a pseudo-terminal whose other
// side a thread drains, as a terminal emulator would.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/renderer.hpp"
#include "console/text_console.hpp"
#include "form/form_display.hpp"
#include "presentation/banners.hpp"
#include "presentation/cpu_speed.hpp"
#include "presentation/introduction.hpp"
#include "support/pty_console.hpp"
#include "text/utf8.hpp"

namespace {

using namespace velmorantis;
using Clock = support::PtyConsole::Clock;

using support::PtyConsole;

PtyConsole& pty() {
  static PtyConsole* shared = new PtyConsole;  // lives as long as the process
  return *shared;
}

void BM_CalibrationPass(benchmark::State& bench) {
  TextConsole& console = pty().console;
  CalculatorState state;
  const double start = secondsSinceMidnight(console);
  state.waitUntil = start + 1e6;
  for (auto _ : bench) benchmark::DoNotOptimize(calibrationPass(state, console, start));
}
BENCHMARK(BM_CalibrationPass);

void BM_KeyWaitPass(benchmark::State& bench) {
  TextConsole& console = pty().console;
  CalculatorState state;
  state.loopsPerSecond = 1e18;  // no banner: the idle pass alone
  for (auto _ : bench) benchmark::DoNotOptimize(keyWaitPass(state, console));
}
BENCHMARK(BM_KeyWaitPass);

// Both loops timed side by side, as the program runs them: the ratio of
// their passes per second, and the banner interval it makes of nine seconds.
void BM_BannerInterval(benchmark::State& bench) {
  TextConsole& console = pty().console;
  double interval = 0;
  for (auto _ : bench) {
    CalculatorState state;
    const double start = secondsSinceMidnight(console);
    state.waitUntil = start + 0.5;
    const auto t0 = Clock::now();
    while (calibrationPass(state, console, start)) {
    }
    const double calibrationRate =
        state.loopCount / std::chrono::duration<double>(Clock::now() - t0).count();
    state.loopsPerSecond = 1e18;
    std::uint64_t polls = 0;
    const auto t1 = Clock::now();
    while (Clock::now() - t1 < std::chrono::milliseconds(500)) {
      for (int i = 0; i < 1000; ++i) keyWaitPass(state, console);
      polls += 1000;
    }
    const double pollRate =
        static_cast<double>(polls) / std::chrono::duration<double>(Clock::now() - t1).count();
    interval = 9 * calibrationRate / pollRate;
    bench.counters["calibration_passes_per_s"] = calibrationRate;
    bench.counters["key_wait_passes_per_s"] = pollRate;
  }
  bench.counters["banner_interval_s"] = interval;
  bench.counters["cost_ratio"] = interval / 9;
}
BENCHMARK(BM_BannerInterval)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FlushOneChangedCell(benchmark::State& bench) {
  RenderState render;
  Grid grid{};
  std::string out;
  renderFrame(grid, render, out);
  std::size_t most = 0;
  int row = 1;
  for (auto _ : bench) {
    row = row % kRows + 1;
    grid[cellIndex(row, 40)] = Cell{U'█', static_cast<std::uint8_t>(row % 16)};
    out.clear();
    renderFrame(grid, render, out);
    most = out.size() > most ? out.size() : most;
    grid[cellIndex(row, 40)] = Cell{};
    out.clear();
    renderFrame(grid, render, out);
  }
  bench.counters["bytes_per_cell_most"] = static_cast<double>(most);
}
BENCHMARK(BM_FlushOneChangedCell);

// The focus moving up and down over the form, as the main loop draws it:
// the bytes of the frame after each arrow key.
void BM_FocusMove(benchmark::State& bench) {
  const auto depth = static_cast<ColourDepth>(bench.range(0));
  TextConsole console;
  CalculatorState state;
  state.marks = {1, 0, 1, 0, 0, 0, 0, 0, 0};
  state.currencyLetter = "E";
  state.totalText = state.vatText = state.taxableText = "000.000.000,00";
  RenderState render;
  render.depth = depth;
  std::string out;
  drawMarks(state, console);
  renderFrame(console.grid, render, out);
  std::size_t boxes = 0;
  std::size_t lines = 0;
  for (auto _ : bench) {
    for (std::int16_t focus = 1; focus < kFocusCount; ++focus) {
      state.focus = focus;
      drawMarks(state, console);
      out.clear();
      renderFrame(console.grid, render, out);
      std::size_t& most = focus <= kFocusCustomRate ? boxes : lines;
      most = out.size() > most ? out.size() : most;
    }
    state.focus = 0;
    drawMarks(state, console);
    out.clear();
    renderFrame(console.grid, render, out);
  }
  bench.counters["box_to_box_bytes_most"] = static_cast<double>(boxes);
  bench.counters["to_or_between_lines_bytes_most"] = static_cast<double>(lines);
}
BENCHMARK(BM_FocusMove)->DenseRange(0, 2)->ArgName("colour_depth");

// The block letters of the introduction: the bytes of a colour pass over
// the one before, blocks as blanks on their colour (1) or as glyphs (0).
void BM_BlockLetterPass(benchmark::State& bench) {
  const bool solid = bench.range(0) != 0;
  const auto depth = static_cast<ColourDepth>(bench.range(1));
  const auto art = [](int pass) {
    Grid grid{};
    for (int n = 1; n <= kArtHeight; ++n) {
      const std::u32string glyphs = decodeUtf8(kArtLines[static_cast<std::size_t>(n - 1)]);
      for (int j = 1; j <= kArtWidth; ++j) {
        if (glyphs[static_cast<std::size_t>(j - 1)] == U' ') continue;
        grid[cellIndex(n + 7, j + 17)] =
            Cell{U'█', static_cast<std::uint8_t>(artColour(pass, n + 7, j))};
      }
    }
    return grid;
  };
  const Grid sixth = art(6);
  const Grid seventh = art(7);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    RenderState render;
    render.solidBlocks = solid;
    render.depth = depth;
    std::string out;
    renderFrame(sixth, render, out);
    out.clear();
    renderFrame(seventh, render, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  bench.counters["pass_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BlockLetterPass)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"solid", "colour_depth"});

// A key typed on the terminal until the program has drawn it there.
void BM_KeyToScreen(benchmark::State& bench) {
  PtyConsole& p = pty();
  std::atomic<bool> done{false};
  std::thread program([&] {
    CalculatorState state;
    state.loopsPerSecond = 1e18;
    while (!done) {
      if (!keyWaitPass(state, p.console)) continue;
      moveTo(p.console, 43, 1);
      write(p.console, state.key);
    }
  });
  const char keys[] = "0123456789";
  int k = 0;
  double slowest = 0;
  for (auto _ : bench) {
    const char key = keys[k++ % 10];
    p.awaited = key;
    const auto sent = Clock::now();
    p.type(std::string_view(&key, 1));
    while (p.awaited.load() != 0) std::this_thread::yield();
    const auto seen = Clock::time_point(Clock::duration(p.seenAt.load()));
    const double latency = std::chrono::duration<double>(seen - sent).count();
    slowest = latency > slowest ? latency : slowest;
    bench.SetIterationTime(latency);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  done = true;
  program.join();
  bench.counters["slowest_ms"] = slowest * 1000;
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
