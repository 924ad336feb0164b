#include <gtest/gtest.h>

#include "form/main_frame.hpp"
#include "presentation/banners.hpp"
#include "presentation/cpu_speed.hpp"
#include "presentation/introduction.hpp"
#include "presentation/logo.hpp"
#include "support/console_support.hpp"
#include "support/golden_screen.hpp"

namespace velmorantis {
namespace {

using support::expectScreen;
using support::textAt;

struct Presentation {
  CalculatorState state;
  TextConsole console = makeScriptedConsole();
};

TEST(MainFrame, DrawsTheFrameWithItsTitle) {
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    Presentation p;
    write(p.console, "left over");
    drawMainFrame(p.state, p.console);
    if (call == 2) drawMainFrame(p.state, p.console);
    expectScreen(p.console, "main_frame.txt");
    EXPECT_EQ(p.state.frameIndent, "     ");
    EXPECT_EQ(p.console.colour, 7);
    EXPECT_EQ(p.console.row, 4);
    EXPECT_EQ(p.console.column, 1);
  }
}

TEST(Banners, EachDrawsItsSevenRowsAndLeavesItsColourAndCursor) {
  struct Row {
    double index;  // bannerIndex before the rotation
    const char* golden;
    int colour, row;
  };
  const Row rows[] = {{0, "banner1.txt", 14, 39},
                      {1, "banner2.txt", 10, 42},
                      {2, "banner3.txt", 14, 42},
                      {3, "banner1.txt", 14, 39}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    Presentation p;
    drawMainFrame(p.state, p.console);
    p.state.bannerIndex = row.index;
    rotateBanner(p.state, p.console);
    expectScreen(p.console, row.golden);
    EXPECT_EQ(p.console.colour, row.colour);
    EXPECT_EQ(p.console.row, row.row);
    EXPECT_EQ(p.console.column, 1);
  }
}

TEST(Banners, RotateInTheOrderOneTwoThreeOne) {
  Presentation p;
  drawMainFrame(p.state, p.console);
  const char* expected[] = {"Un programma", "S P A Z I O", "VISITACI!", "Un programma",
                            "S P A Z I O"};
  for (const char* text : expected) {
    rotateBanner(p.state, p.console);
    const std::string rows = support::rowText(p.console, 37) + support::rowText(p.console, 38);
    EXPECT_NE(rows.find(text), std::string::npos) << text;
  }
}

TEST(Banners, TheVisitBannerPausesATenthOfASecond) {
  Presentation p;
  drawMainFrame(p.state, p.console);
  script(p.console).clock = 1000;
  script(p.console).clockStep = 0.01;
  drawVisitBanner(p.state, p.console);
  EXPECT_DOUBLE_EQ(p.state.waitUntil, 1000.1);
  // Readings are single precision: 1000.1 reads a little below itself.
  EXPECT_GE(script(p.console).clock, 1000.1);
  EXPECT_LE(script(p.console).clock, 1000.12 + 1e-6);
}

TEST(ShortPause, EndsOnTimeAcrossMidnight) {
  Presentation p;
  script(p.console).clock = 86399.97;
  script(p.console).clockStep = 0.01;
  shortPause(p.state, p.console);
  EXPECT_GE(script(p.console).clock, 0.07);
  EXPECT_LE(script(p.console).clock, 0.09);
}

// How many polls a wait took, and the banners drawn meanwhile.
struct Wait {
  std::uint64_t polls;
  double bannerIndex;
};

Wait waitFor(double loopsPerSecond, std::uint64_t keyAfterPolls, double pollCount = 0) {
  Presentation p;
  drawMainFrame(p.state, p.console);
  p.state.loopsPerSecond = loopsPerSecond;
  p.state.pollCount = pollCount;
  script(p.console).script.push_back({"x", keyAfterPolls});
  waitKey(p.state, p.console);
  EXPECT_EQ(p.state.key, "x");
  return {script(p.console).polls, p.state.bannerIndex};
}

TEST(WaitKey, CountsPollsAgainstNineSecondsOfCalibrationPasses) {
  // 100 passes a second: the banner changes on the 901st poll, not the 900th.
  EXPECT_EQ(waitFor(100, 899).bannerIndex, 0);
  EXPECT_EQ(waitFor(100, 900).bannerIndex, 1);
  EXPECT_EQ(waitFor(100, 1801).bannerIndex, 2);
  // With a rate of 0 every poll changes the banner.
  EXPECT_EQ(waitFor(0, 4).bannerIndex, 2);  // 5 polls: 1, 2, 3, 1, 2
  // A key already waiting ends the wait after one poll, which still counts.
  const Wait waiting = waitFor(100, 0, 900);
  EXPECT_EQ(waiting.polls, 1u);
  EXPECT_EQ(waiting.bannerIndex, 1);
}

TEST(WaitKey, ReturnsAnExtendedKeyWhole) {
  Presentation p;
  support::pressKeys(p.console, {support::kDown});
  p.state.loopsPerSecond = 100;
  waitKey(p.state, p.console);
  EXPECT_EQ(p.state.key, support::kDown);
}

TEST(Logo, DrawsTheSlashesInTwoRedsAndReturnsAtOnce) {
  Presentation p;
  support::pressKeys(p.console, {"k"});
  write(p.console, "left over");
  showLogo(p.console);
  expectScreen(p.console, "logo.txt");
  EXPECT_EQ(p.console.colour, 12);
  EXPECT_EQ(p.console.row, 26);
  EXPECT_EQ(p.console.column, 1);
  EXPECT_EQ(script(p.console).polls, 0u);  // the key is still waiting
}

TEST(CpuSpeed, FigureUsesTheFixedConstants) {
  EXPECT_EQ(speedFigure(795), 25);
  EXPECT_EQ(speedFigure(1590), 50);  // 50.08
  EXPECT_EQ(speedFigure(0), 0);
  EXPECT_EQ(speedFigure(3.0e7), 944906);  // beyond 16 bits, shown as computed
}

TEST(CpuSpeed, MeasuresWritesTheLineInTheLogosColourAndPauses) {
  Presentation p;
  showLogo(p.console);
  ScriptedBackend& backend = script(p.console);
  backend.clock = 3600;
  backend.clockStep = 0.001;              // 1000 readings a second, shown in hundredths
  backend.script.push_back({"k", 0, 0});  // typed before the pause: it waits a whole second
  showCpuSpeed(p.state, p.console);
  EXPECT_DOUBLE_EQ(p.state.measureSeconds, 1.7055475115776062);
  // Readings in whole hundredths reach 3601.71 on the 1710th pass.
  EXPECT_EQ(p.state.loopCount, 1710);
  EXPECT_DOUBLE_EQ(p.state.loopsPerSecond, 1710 / 1.7055475115776062);
  EXPECT_EQ(p.state.cpuMHz, speedFigure(p.state.loopsPerSecond));
  const std::string line = "CPU MHz:  " + std::to_string(p.state.cpuMHz) + " ";
  EXPECT_EQ(textAt(p.console, 1, 1, static_cast<int>(line.size())), line);
  EXPECT_EQ(support::colourAt(p.console, 1, 1), 12);
  EXPECT_EQ(p.console.row, 2);
  EXPECT_DOUBLE_EQ(backend.slept, 1);
}

TEST(CpuSpeed, CountsOnePassWhenTheFirstReadingIsLate) {
  Presentation p;
  script(p.console).clockStep = 2;
  showCpuSpeed(p.state, p.console);
  EXPECT_EQ(p.state.loopCount, 1);
}

TEST(CpuSpeed, AMeasurementAcrossMidnightLastsItsLength) {
  Presentation p;
  script(p.console).clock = 86399.5;
  script(p.console).clockStep = 0.01;
  showCpuSpeed(p.state, p.console);
  EXPECT_EQ(p.state.loopCount, 171);
}

TEST(CpuSpeed, AKeyDuringThePauseEndsItAndIsTheIntroductionsFirstKey) {
  Presentation p;
  ScriptedBackend& backend = script(p.console);
  backend.clock = 100;
  backend.clockStep = 0.01;
  backend.script.push_back({"q", 0, 102.2});  // during the pause, which starts at 101.72
  backend.script.push_back({"w", 0, 200});
  showCpuSpeed(p.state, p.console);
  EXPECT_NEAR(backend.slept, 102.2 - 101.72, 1e-6);
  p.state.loopsPerSecond = 1e9;
  showIntroduction(p.state, p.console);
  EXPECT_EQ(p.state.key, "w");
  EXPECT_TRUE(backend.script.empty());
}

TEST(Introduction, ShowsTheArtAfterItsSeventhPassThenTheHelpText) {
  Presentation p;
  p.state.loopsPerSecond = 1e9;
  script(p.console).clockStep = 0.01;
  try {
    showIntroduction(p.state, p.console);  // no key: it stops at its first wait
    FAIL();
  } catch (const ScriptExhausted&) {
  }
  expectScreen(p.console, "introduction_art.txt");

  Presentation q;
  q.state.loopsPerSecond = 1e9;
  support::pressKeys(q.console, {support::kEsc});
  try {
    showIntroduction(q.state, q.console);
    FAIL();
  } catch (const ScriptExhausted&) {
  }
  expectScreen(q.console, "introduction_help.txt");
}

TEST(Introduction, ArtShadesFollowRowAndPositionParity) {
  // Last pass: row 8, odd position white, even light grey; row 9 swapped.
  EXPECT_EQ(artColour(7, 8, 5), 15);
  EXPECT_EQ(artColour(7, 8, 6), 7);
  EXPECT_EQ(artColour(7, 9, 5), 7);
  EXPECT_EQ(artColour(7, 9, 6), 15);
  EXPECT_EQ(artColour(1, 10, 2), 1);
  EXPECT_EQ(artColour(1, 10, 3), 9);
  // The letters stand within their bounds: I.V.A. in positions 5 to 29 of
  // lines 1 to 7, nothing in lines 8 and 9.
  const auto& art = kArtLines;
  for (std::size_t n = 0; n < art.size(); ++n) {
    const std::u32string line = decodeUtf8(art[n]);
    for (std::size_t j = 0; j < line.size(); ++j) {
      if (line[j] == U' ') continue;
      EXPECT_TRUE(n >= 9 || (n < 7 && j >= 4 && j <= 28))
          << "line " << n + 1 << " position " << j + 1;
    }
  }
}

TEST(Introduction, BlanksOfTheArtAreNeverDrawn) {
  Presentation p;
  p.state.loopsPerSecond = 1e9;
  try {
    showIntroduction(p.state, p.console);
  } catch (const ScriptExhausted&) {
  }
  // A blank of the art still has the white blank of the frame's interior;
  // drawn on the last pass it would be light grey where row and position
  // have the same parity, or white elsewhere.
  int blanks = 0;
  for (int row = 8; row <= 32; ++row) {
    const std::u32string art = decodeUtf8(kArtLines[static_cast<std::size_t>(row - 8)]);
    for (int j = 1; j <= 47; ++j) {
      if (art[static_cast<std::size_t>(j - 1)] != U' ' || row % 2 != j % 2) continue;
      ++blanks;
      EXPECT_EQ(support::colourAt(p.console, row, 17 + j), 15) << row << "," << 17 + j;
    }
  }
  EXPECT_GT(blanks, 100);
}

}  // namespace
}  // namespace velmorantis
