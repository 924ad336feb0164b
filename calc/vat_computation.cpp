#include "calc/vat_computation.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "calc/amount_text.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kSummaryField = "\\            \\";
constexpr int kSummaryColumn = 52;

double unitsPerAmount(bool euro) { return euro ? 100.0 : 1.0; }

}  // namespace

std::optional<std::int32_t> wholeUnits(double x, bool euro) {
  // nearbyint rounds in the default mode, to nearest with ties to even; the
  // range is checked on the rounded double, before any conversion.
  const double units = std::nearbyint(x * unitsPerAmount(euro));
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
  if (!(units >= 0)) return 0;
  if (units > kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(units);
}

void computeAmounts(CalculatorState& state, TextConsole& console) {
  if (state.total + state.vat + state.taxable == 0) return;

  if (state.total > 0) {
    state.knownAmount = "T";
    state.knownValue = state.total;
    state.taxable = state.total / (1 + state.rate);
    state.vat = state.taxable * state.rate;
  } else if (state.vat > 0 && state.rate > 0) {
    state.knownAmount = "V";
    state.knownValue = state.vat;
    state.taxable = state.vat / state.rate;
    state.total = state.vat + state.taxable;
  } else if (state.taxable > 0) {
    state.knownAmount = "I";
    state.knownValue = state.taxable;
    state.vat = state.taxable * state.rate;
    state.total = state.vat + state.taxable;
  }

  if (state.total * state.vat * state.taxable == 0) {
    beep(console);
    return;
  }

  // Parts past 2147483647 units cannot be held in whole units: refuse them
  // like a zero amount, with the state as the derivation left it.
  const bool euro = state.marks[0] == 1;
  const std::optional<double> taxable = roundToUnit(state.taxable, euro);
  const std::optional<double> vat =
      taxable ? roundToUnit(*taxable * state.rate, euro) : std::nullopt;
  if (!vat) {
    beep(console);
    return;
  }
  state.taxable = *taxable;
  state.vat = *vat;

  if (state.knownAmount == "T") state.total = state.knownValue;
  if (state.knownAmount == "V") state.vat = state.knownValue;
  if (state.knownAmount == "I") state.taxable = state.knownValue;

  if (state.knownAmount == "T") {
    state.taxable = state.total - state.vat;
  } else {
    state.total = state.taxable + state.vat;
  }

  setColour(console, kWhite);
  const struct {
    double amount;
    int row;
  } lines[] = {{state.taxable, 10}, {state.vat, 12}, {state.total, 15}};
  for (const auto& line : lines) {
    const std::string digits = std::to_string(unitCount(line.amount, euro));
    moveTo(console, line.row, kSummaryColumn);
    writeFormatted(console, kSummaryField, {formatAmount(state, digits)});
  }
}

}  // namespace velmorantis
