/*
 * Works out taxable amount, VAT and total from one of them, on doubles in currency units brought
 * to whole cents or lire. computeAmounts takes the amounts, rate and currency from the
 * CalculatorState, hands them to deriveAmounts, writes the result back and then draws the summary
 * or beeps. Rounding the taxable amount and the VAT is the step that can fail for size, so it
 * comes before the sum is closed.
 */
#include "calc/vat_computation.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "calc/amount_text.hpp"
#include "screen/form_layout.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kSummaryField = "\\            \\";

double unitsPerAmount(bool euro) { return euro ? 100.0 : 1.0; }

}  // namespace

std::optional<std::int32_t> wholeUnits(double x, bool euro) {
  // nearbyint rounds in the default mode, to nearest with ties to even; the
  // range is checked on the rounded double, before any conversion.
  const double units = std::nearbyint(x * unitsPerAmount(euro));
  // Written as a negated range test so that NaN, which fails these comparisons, is refused too.
  if (!(units >= std::numeric_limits<std::int32_t>::min() &&
        units <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(units);
}

std::optional<double> roundToUnit(double x, bool euro) {
  const std::optional<std::int32_t> units = wholeUnits(x, euro);
  if (!units) return std::nullopt;
  return static_cast<double>(*units) / unitsPerAmount(euro);
}

std::int64_t unitCount(double x, bool euro) {
  const double units = std::nearbyint(x * unitsPerAmount(euro));
  // Amounts here are at most about 2^32 units; the clamp only keeps a
  // conversion of anything larger defined.
  constexpr double kLimit = 9.0e15;
  // Negative amounts and NaN show as 0, so the digits made from the result never carry a minus.
  if (!(units >= 0)) return 0;
  if (units > kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(units);
}

Derivation deriveAmounts(const Amounts& given, double rate, bool euro) {
  Derivation d;
  Amounts& a = d.amounts;
  a = given;
  if (a.total + a.vat + a.taxable == 0) return d;

  if (a.total > 0) {
    d.knownAmount = "T";
    d.knownValue = a.total;
    a.taxable = a.total / (1 + rate);
    a.vat = a.taxable * rate;
  } else if (a.vat > 0 && rate > 0) {
    // The rate is tested because the next step divides by it; with a rate of 0 the taxable amount,
    // if there is one, is taken instead.
    d.knownAmount = "V";
    d.knownValue = a.vat;
    a.taxable = a.vat / rate;
    a.total = a.vat + a.taxable;
  } else if (a.taxable > 0) {
    d.knownAmount = "I";
    d.knownValue = a.taxable;
    a.vat = a.taxable * rate;
    a.total = a.vat + a.taxable;
  }

  if (a.total * a.vat * a.taxable == 0) {
    d.outcome = Derivation::kZero;
    return d;
  }

  // Parts past 2147483647 units cannot be held in whole units: refused like
  // a zero amount, with the amounts as the derivation left them.
  const std::optional<double> taxable = roundToUnit(a.taxable, euro);
  // The VAT comes from the rounded taxable amount, so the order of these two steps matters to the
  // last cent.
  const std::optional<double> vat = taxable ? roundToUnit(*taxable * rate, euro) : std::nullopt;
  if (!vat) {
    d.outcome = Derivation::kOutOfRange;
    return d;
  }
  a.taxable = *taxable;
  a.vat = *vat;

  if (d.knownAmount == "T") a.total = d.knownValue;
  if (d.knownAmount == "V") a.vat = d.knownValue;
  if (d.knownAmount == "I") a.taxable = d.knownValue;

  // The given amount stays as entered and a derived one closes the sum. Total 15,00 at 22%:
  // taxable 12,2951 rounds to 12,30, VAT 2,706 to 2,71, and the taxable amount becomes 15,00 -
  // 2,71 = 12,29.
  if (d.knownAmount == "T") {
    a.taxable = a.total - a.vat;
  } else {
    a.total = a.taxable + a.vat;
  }
  d.outcome = Derivation::kDone;
  return d;
}

void drawSummaryLines(TextConsole& console, const Amounts& amounts, bool euro) {
  setColour(console, kWhite);
  const double figures[] = {amounts.taxable, amounts.vat, amounts.total};
  for (std::size_t i = 0; i < kSummaryRows.size(); ++i) {
    const std::string digits = std::to_string(unitCount(figures[i], euro));
    moveTo(console, kSummaryRows[i], kSummaryColumn);
    writeFormatted(console, kSummaryField, {formatAmount(digits, euro)});
  }
}

void computeAmounts(CalculatorState& state, TextConsole& console) {
  const bool euro = state.marks[0] == 1;
  const Derivation d = deriveAmounts({state.total, state.vat, state.taxable}, state.rate, euro);
  if (d.outcome == Derivation::kNothing) return;
  state.total = d.amounts.total;
  state.vat = d.amounts.vat;
  state.taxable = d.amounts.taxable;
  if (!d.knownAmount.empty()) {
    state.knownAmount = d.knownAmount;
    state.knownValue = d.knownValue;
  }
  // On a refusal the state already holds the unrounded amounts, while the summary on screen stays
  // as it was.
  if (d.outcome != Derivation::kDone) {
    beep(console);
    return;
  }
  drawSummaryLines(console, d.amounts, euro);
}

}  // namespace velmorantis
