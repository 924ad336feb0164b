// The whole program on a scripted console, for tests that drive it by keys.
#pragma once

#include <string>
#include <vector>

#include "app/application.hpp"
#include "support/console_support.hpp"

namespace velmorantis::support {

// Two keys for the introduction, then the keys given. It stops at Esc, or
// where the script runs out, with the screen as the user would see it then.
struct Program {
  CalculatorState state;
  TextConsole console = makeScriptedConsole();
  bool endedByEsc = false;
  int status = -1;

  explicit Program(const std::vector<KeyCode>& keys, int year = 2026,
                   const std::array<int, kFixedRateCount>& fixedRates = kDefaultFixedRates,
                   SplitMethod method = SplitMethod::kForm) {
    script(console).year = year;
    state.fixedRates = fixedRates;
    state.method = method;
    pressKeys(console, {"a", "b"});
    for (const KeyCode& key : keys) script(console).script.push_back({key});
    try {
      status = runCalculator(state, console);
      endedByEsc = true;
    } catch (const ScriptExhausted&) {
    }
  }
  std::string summary(int row) const { return textAt(console, row, 52, 14); }
  std::string entry(int row) const { return textAt(console, row, 39, 21); }
  int bells() { return script(console).bells; }
};

inline std::vector<KeyCode> down(int times) {
  return std::vector<KeyCode>(static_cast<std::size_t>(times), kDown);
}

inline std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace velmorantis::support
