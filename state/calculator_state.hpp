// The one record of program state. Every procedure of the calculator reads
// and writes its fields directly; a fresh record holds zeros and empty texts,
// and start-up fills in the working values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "arithmetic/currency.hpp"
#include "arithmetic/derivation.hpp"

namespace velmorantis {

// Positions of the form the focus moves over.
enum FocusField : std::int16_t {
  kFocusEuro = 0,
  kFocusLire = 1,
  kFocusFirstRate = 2,   // the boxes of the three fixed rates, 20, 10 and 4
  kFocusSecondRate = 3,  // percent unless the run is given others
  kFocusThirdRate = 4,
  kFocusCustomRate = 5,
  kFocusTotal = 6,
  kFocusVat = 7,
  kFocusTaxable = 8,
};
inline constexpr int kFocusCount = 9;

// The fixed rates: the position of each box, and its rate in hundredths
// of a percent unless the command line gives others for the run.
struct FixedRate {
  FocusField position;
  int defaultHundredths;
};
inline constexpr int kFixedRateCount = 3;
inline constexpr std::array<FixedRate, kFixedRateCount> kFixedRates = {{
    {kFocusFirstRate, 2000},
    {kFocusSecondRate, 1000},
    {kFocusThirdRate, 400},
}};
inline constexpr std::array<int, kFixedRateCount> kDefaultFixedRates = {
    kFixedRates[0].defaultHundredths, kFixedRates[1].defaultHundredths,
    kFixedRates[2].defaultHundredths};

// The currency preselected in a year, by the form and the command line
// alike: the Euro from 2002 on.
inline constexpr int kEuroFromYear = 2002;
constexpr Currency preselectedCurrency(int year) {
  return year >= kEuroFromYear ? Currency::kEuro : Currency::kLire;
}

struct CalculatorState {
  // Focus and keyboard.
  std::int16_t focus = 0;  // focused position, 0..8 (FocusField)
  std::string key;         // last key read by waitKey; never empty after the first wait
  std::string nulChar;     // the one character with code 0, prefix of extended keys
  std::string keyUp;       // nulChar + "H"
  std::string keyDown;     // nulChar + "P"
  // An entry is open at the focus (the custom rate or an amount): keys go
  // to it, the focus stays, and the marks are drawn only as it changes them.
  bool entryOpen = false;

  // Selections and rate.
  std::array<std::int16_t, kFocusCount> marks{};  // 1 = box shows "X"; 0 Euro, 1 Lire, 2..5 rates
  double rate = 0;                                // VAT rate in force, as a fraction
  std::string customRateText;                     // empty, or "dd.dd" as typed
  // The fixed rates of positions 2 to 4 in hundredths of a percent, in
  // the order of kFixedRates.
  std::array<int, kFixedRateCount> fixedRates = kDefaultFixedRates;
  // How a total is split into taxable amount and VAT (--metodo).
  SplitMethod method = SplitMethod::kForm;
  // The currency the options or the settings choose, instead of the year's.
  std::optional<Currency> givenCurrency;
  std::int16_t activeCurrencyMark = 0;  // index into marks of the currency in force
  std::string currencyLetter;           // "E" or "L", shown before every amount

  // Amounts.
  std::int16_t amountDigits = 0;  // digits an amount entry keeps
  std::string totalDigits;        // empty or amountDigits decimal digits (cents or lire)
  std::string vatDigits;
  std::string taxableDigits;
  std::string totalText;  // 14-character text of the total's entry line
  std::string vatText;
  std::string taxableText;
  double total = 0;  // amounts in currency units (euros with cents as decimals, or lire)
  double vat = 0;
  double taxable = 0;
  KnownAmount knownAmount = KnownAmount::kNone;  // what the last computation started from
  double knownValue = 0;                         // that amount, kept while the others are rounded

  // Screen and presentation.
  std::string frameIndent;    // five blanks before every frame and banner line
  double pollCount = 0;       // key polls since the last banner change
  double bannerIndex = 0;     // banner drawn by the last rotation, 0 before the first
  double waitUntil = 0;       // clock reading at which the running wait ends
  double measureSeconds = 0;  // planned length of the speed measurement
  double loopCount = 0;       // calibration-loop passes counted
  double loopsPerSecond = 0;  // calibration rate that paces the banners
  // The speed figure shown; wider than 16 bits because a fast machine's
  // calibration loop yields figures far beyond 32767.
  std::int64_t cpuMHz = 0;
};

// The currency in force, as the marks of the first two positions show it.
inline Currency markedCurrency(const CalculatorState& state) {
  return state.marks[kFocusEuro] == 1 ? Currency::kEuro : Currency::kLire;
}
// Marks one currency's box and clears the other's.
inline void markCurrency(CalculatorState& state, Currency currency) {
  state.marks[kFocusEuro] = currency == Currency::kEuro ? 1 : 0;
  state.marks[kFocusLire] = currency == Currency::kLire ? 1 : 0;
}
// The index into marks of a currency's box.
inline std::int16_t currencyMark(Currency currency) {
  return currency == Currency::kEuro ? kFocusEuro : kFocusLire;
}

}  // namespace velmorantis
