#include "app/application.hpp"

#include <array>

#include "app/amount_entry.hpp"
#include "app/entry.hpp"
#include "app/keys.hpp"
#include "app/selection.hpp"
#include "arithmetic/amount_text.hpp"
#include "form/form_display.hpp"
#include "form/form_labels.hpp"
#include "form/main_frame.hpp"
#include "form/vat_computation.hpp"
#include "presentation/banners.hpp"
#include "presentation/cpu_speed.hpp"
#include "presentation/introduction.hpp"
#include "presentation/logo.hpp"
#include "text/program_messages.hpp"

namespace velmorantis {

namespace {

using Handler = void (*)(CalculatorState&, TextConsole&);

// The one dispatch of the program: focus position to its handler. The
// custom rate and the amounts open their entry, which then takes the keys.
constexpr std::array<Handler, kFocusCount> kHandlers = {
    selectEuro, selectLire, selectFirstRate, selectSecondRate, selectThirdRate,
    openEntry,  openEntry,  openEntry,       openEntry,
};

// A key while no entry is open: the arrows move the focus, wrapping; a
// digit, Enter or Space go to the focused position's handler, and so does
// a paste where an entry can take it. False on Esc.
bool takeFocusKey(CalculatorState& state, TextConsole& console) {
  const bool up = state.key == state.keyUp;
  const bool down = state.key == state.keyDown;
  if (up) --state.focus;
  if (down) ++state.focus;
  if (state.focus < 0) {
    state.focus = kFocusCount - 1;
    return true;
  }
  if (state.focus >= kFocusCount) {
    state.focus = 0;
    return true;
  }
  if (up || down) return true;
  if (state.key == kEscKey) return false;
  if (isDigitKey(state.key) || state.key == kEnterKey || state.key == kSpaceKey) {
    kHandlers[static_cast<std::size_t>(state.focus)](state, console);
  } else if (isPasteKey(state.key)) {
    if (state.focus >= kFocusCustomRate) {
      kHandlers[static_cast<std::size_t>(state.focus)](state, console);
    } else {
      beep(console);
    }
  }
  return true;
}

}  // namespace

void beginStartUp(CalculatorState& state, TextConsole& console) {
  clearScreen(console);
  state.amountDigits = kAmountEntryDigits;
  state.nulChar = std::string(1, '\0');
  state.keyUp = state.nulChar + scan::kUp;
  state.keyDown = state.nulChar + scan::kDown;
  state.keyLeft = state.nulChar + scan::kLeft;
  state.keyRight = state.nulChar + scan::kRight;
}

void showForm(CalculatorState& state, TextConsole& console) {
  state.marks.fill(0);
  const Currency currency = state.givenCurrency.value_or(preselectedCurrency(currentYear(console)));
  markCurrency(state, currency);
  state.activeCurrencyMark = currencyMark(currency);
  state.currencyLetter = currencyLetter(currency);
  state.marks[kFixedRates[0].position] = 1;
  state.rate = rateOfHundredths(state.fixedRates[0]);
  for (auto [digits, text] : {std::pair{&state.taxableDigits, &state.taxableText},
                              std::pair{&state.vatDigits, &state.vatText},
                              std::pair{&state.totalDigits, &state.totalText}}) {
    digits->clear();
    *text = zeroText(currency);
  }

  drawMainFrame(state, console);
  drawFreewareBanner(state, console);

  drawFormLabels(state, console);
  state.focus = kFocusEuro;
  drawMarks(state, console);
}

void startUp(CalculatorState& state, TextConsole& console) {
  beginStartUp(state, console);
  showLogo(console);
  showCpuSpeed(state, console);
  showIntroduction(state, console);
  showForm(state, console);
}

bool takeFormKey(CalculatorState& state, TextConsole& console) {
  if (state.entryOpen) {
    takeEntryKey(state, console);
  } else if (!takeFocusKey(state, console)) {
    return false;
  }
  // An open entry draws what each of its keys changes, and no more.
  if (!state.entryOpen) drawMarks(state, console);
  return true;
}

void mainLoop(CalculatorState& state, TextConsole& console) {
  do {
    waitKey(state, console);
  } while (takeFormKey(state, console));
}

int runCalculator(CalculatorState& state, TextConsole& console) {
  startUp(state, console);
  mainLoop(state, console);
  return kStatusDone;
}

}  // namespace velmorantis
