/*
 * Runs one entry at a time, sending each key either to the custom rate or to the amounts. The
 * focus alone tells the two apart, so it must not move while entryOpen is set. Keys become a
 * complete new set of digits, which replaces the old one.
 */
#include "app/entry.hpp"

#include <optional>
#include <string>

#include "app/amount_entry.hpp"
#include "app/custom_rate.hpp"
#include "app/keys.hpp"
#include "form/form_display.hpp"

namespace velmorantis {

namespace {

bool isRateEntry(const CalculatorState& state) { return state.focus == kFocusCustomRate; }

// The digits the key gives the entry; none for a key that gives none, or
// for a paste that holds no amount or rate (which beeps).
std::optional<std::string> digitsOfKey(const CalculatorState& state, TextConsole& console) {
  const bool rate = isRateEntry(state);
  if (isDigitKey(state.key)) {
    // Typing 2 on "0000" gives "0002", shown as 00.02; 22 percent therefore takes the four keys 2,
    // 2, 0, 0.
    return rate ? shiftDigit(rateEntryDigits(state), state.key[0], kRateEntryDigits)
                : shiftDigit(amountEntryDigits(state), state.key[0], state.amountDigits);
  }
  if (!isPasteKey(state.key)) return std::nullopt;
  const std::string_view text = pastedText(state.key);
  std::optional<std::string> digits = rate ? pastedRateDigits(text) : pastedDigits(state, text);
  if (!digits) beep(console);
  return digits;
}

}  // namespace

void openEntry(CalculatorState& state, TextConsole& console) {
  state.entryOpen = true;
  if (isRateEntry(state)) {
    openCustomRate(state, console);
  } else {
    openAmountEntry(state);
  }
  // The opening key goes through the ordinary path, so a digit or paste already counts; Space
  // yields no digits and leaves the entry open.
  takeEntryKey(state, console);
}

void takeEntryKey(CalculatorState& state, TextConsole& console) {
  if (endsEntry(state.key)) {
    state.entryOpen = false;
    if (isRateEntry(state)) {
      closeCustomRate(state, console);
    } else {
      finishAmountEntry(state, console);
    }
    return;
  }
  const std::optional<std::string> digits = digitsOfKey(state, console);
  // A refused paste ends here too, so the digits held before it stay.
  if (!digits) return;
  if (isRateEntry(state)) {
    keepRateDigits(state, console, *digits);
  } else {
    keepAmountDigits(state, console, *digits);
  }
}

}  // namespace velmorantis
