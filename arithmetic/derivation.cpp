#include "arithmetic/derivation.hpp"

#include <cmath>
#include <limits>

namespace velmorantis {

std::optional<std::int32_t> wholeUnits(double x, Currency currency) {
  // The range is checked on the rounded double, before any conversion.
  const double units = nearestEven(x * unitsPerAmount(currency));
  if (!(units >= std::numeric_limits<std::int32_t>::min() &&
        units <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(units);
}

namespace {

// x in whole units, nearest with ties to even, when the count is at most
// most: the form's own rounding over a wider range.
std::optional<std::int64_t> unitsWithin(double x, Currency currency, std::int64_t most) {
  const double units = nearestEven(x * unitsPerAmount(currency));
  if (!(units >= -static_cast<double>(most) - 1 && units <= static_cast<double>(most)))
    return std::nullopt;
  return static_cast<std::int64_t>(units);
}

}  // namespace

std::int64_t unitCount(double x, Currency currency) {
  const double units = nearestEven(x * unitsPerAmount(currency));
  // Amounts here are at most about 2^32 units; the clamp only keeps a
  // conversion of anything larger defined.
  constexpr double kLimit = 9.0e15;
  if (!(units >= 0)) return 0;
  if (units > kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(units);
}

namespace {

// n / d to the nearest integer, halves away from zero; n >= 0, d > 0 and
// 2n within range (the callers stay below 2^58).
std::int64_t roundedQuotient(std::int64_t n, std::int64_t d) { return (2 * n + d) / (2 * d); }

constexpr std::int64_t kHundredthsPerWhole = 10000;  // 100 % in hundredths of a percent

// The exact split of the given amount, taken from and put back into the
// doubles the form's record holds; false when a part passes the range.
bool applyExactSplit(Derivation& d, double rate, Currency currency, const UnitRange& range) {
  const double hundredths = std::nearbyint(rate * kHundredthsPerWhole);
  if (!(hundredths >= 1 && hundredths < kHundredthsPerWhole)) return false;
  const std::optional<UnitAmounts> units = splitExactUnits(
      d.knownAmount, unitCount(d.knownValue, currency), static_cast<int>(hundredths), range);
  if (!units) return false;
  d.units = *units;
  const double scale = unitsPerAmount(currency);
  d.amounts = {.total = static_cast<double>(units->total) / scale,
               .vat = static_cast<double>(units->vat) / scale,
               .taxable = static_cast<double>(units->taxable) / scale};
  return true;
}

}  // namespace

std::optional<UnitAmounts> splitExactUnits(KnownAmount known, std::int64_t units, int hundredths,
                                           const UnitRange& range) {
  // Past this no part can stay in range, and the products below stay far
  // from the 64-bit limit.
  constexpr std::int64_t kLargestGiven = 100'000'000'000'000;
  if (units < 0 || units > kLargestGiven || hundredths < 1) return std::nullopt;
  const std::int64_t r = hundredths;
  UnitAmounts split;
  switch (known) {
    case KnownAmount::kTotal:
      split.total = units;
      split.taxable = roundedQuotient(units * kHundredthsPerWhole, kHundredthsPerWhole + r);
      split.vat = units - split.taxable;
      break;
    case KnownAmount::kVat:
      split.vat = units;
      split.taxable = roundedQuotient(units * kHundredthsPerWhole, r);
      split.total = split.taxable + split.vat;
      break;
    case KnownAmount::kTaxable:
    case KnownAmount::kNone:
      split.taxable = units;
      split.vat = roundedQuotient(units * r, kHundredthsPerWhole);
      split.total = split.taxable + split.vat;
      break;
  }
  if (split.taxable > range.mostPart || split.vat > range.mostPart || split.total > range.mostTotal)
    return std::nullopt;
  return split;
}

namespace {

// The derivation itself, inlined into both callers: deriveMany's loop
// relies on it, since only there can the processor overlap one amount's
// divisions with the next one's. The compiler's own choice is not enough.
[[gnu::always_inline]] inline Derivation derive(const Amounts& given, double rate,
                                                Currency currency, SplitMethod method,
                                                const UnitRange& range) {
  Derivation d;
  Amounts& a = d.amounts;
  a = given;
  if (a.total + a.vat + a.taxable == 0) return d;

  if (a.total > 0) {
    d.knownAmount = KnownAmount::kTotal;
    d.knownValue = a.total;
    a.taxable = a.total / (1 + rate);
    a.vat = a.taxable * rate;
  } else if (a.vat > 0 && rate > 0) {
    d.knownAmount = KnownAmount::kVat;
    d.knownValue = a.vat;
    a.taxable = a.vat / rate;
    a.total = a.vat + a.taxable;
  } else if (a.taxable > 0) {
    d.knownAmount = KnownAmount::kTaxable;
    d.knownValue = a.taxable;
    a.vat = a.taxable * rate;
    a.total = a.vat + a.taxable;
  }

  if (a.total * a.vat * a.taxable == 0) {
    d.outcome = Derivation::kZero;
    return d;
  }

  if (method == SplitMethod::kExactUnits) {
    const Amounts unrounded = a;
    if (!applyExactSplit(d, rate, currency, range)) {
      d.amounts = unrounded;
      d.outcome = Derivation::kOutOfRange;
      return d;
    }
    a.total = d.knownAmount == KnownAmount::kTotal ? d.knownValue : a.total;
    a.vat = d.knownAmount == KnownAmount::kVat ? d.knownValue : a.vat;
    a.taxable = d.knownAmount == KnownAmount::kTaxable ? d.knownValue : a.taxable;
    d.outcome = Derivation::kDone;
    return d;
  }

  // Parts past the range cannot be held in whole units: refused like a
  // zero amount, with the amounts as the derivation left them.
  const Amounts unrounded = a;
  const double scale = unitsPerAmount(currency);
  const std::optional<std::int64_t> taxable = unitsWithin(a.taxable, currency, range.mostPart);
  const std::optional<std::int64_t> vat =
      taxable ? unitsWithin(static_cast<double>(*taxable) / scale * rate, currency, range.mostPart)
              : std::nullopt;
  if (!vat) {
    d.outcome = Derivation::kOutOfRange;
    return d;
  }
  a.taxable = static_cast<double>(*taxable) / scale;
  a.vat = static_cast<double>(*vat) / scale;

  // The given amount goes back as it was; the sum closes on the other side.
  // The counts of units close it too: the amounts are whole units far
  // within a double's precision, so these are the counts they show.
  const std::int64_t known = unitCount(d.knownValue, currency);
  switch (d.knownAmount) {
    case KnownAmount::kTotal:
      a.total = d.knownValue;
      a.taxable = a.total - a.vat;
      d.units = {.total = known, .vat = *vat, .taxable = known - *vat};
      break;
    case KnownAmount::kVat:
      a.vat = d.knownValue;
      a.total = a.taxable + a.vat;
      d.units = {.total = *taxable + known, .vat = known, .taxable = *taxable};
      break;
    case KnownAmount::kTaxable:
      a.taxable = d.knownValue;
      a.total = a.taxable + a.vat;
      d.units = {.total = known + *vat, .vat = *vat, .taxable = known};
      break;
    case KnownAmount::kNone:
      a.total = a.taxable + a.vat;
      d.units = {.total = *taxable + *vat, .vat = *vat, .taxable = *taxable};
      break;
  }
  if (d.units.total > range.mostTotal) {
    d.amounts = unrounded;
    d.outcome = Derivation::kOutOfRange;
    return d;
  }
  d.outcome = Derivation::kDone;
  return d;
}

}  // namespace

Derivation deriveAmounts(const Amounts& given, double rate, Currency currency, SplitMethod method,
                         const UnitRange& range) {
  return derive(given, rate, currency, method, range);
}

void deriveMany(std::span<const std::int64_t> units, KnownAmount known, double rate,
                Currency currency, SplitMethod method, const UnitRange& range,
                std::span<Derivation> out) {
  for (std::size_t i = 0; i < units.size() && i < out.size(); ++i) {
    const double given = amountOfUnits(units[i], currency);
    Amounts amounts;
    if (known == KnownAmount::kTotal) amounts.total = given;
    if (known == KnownAmount::kVat) amounts.vat = given;
    if (known == KnownAmount::kTaxable) amounts.taxable = given;
    out[i] = derive(amounts, rate, currency, method, range);
  }
}

namespace {

// The whole percent, then the mark and two decimals.
std::string percentText(int hundredths, char mark) {
  return std::to_string(hundredths / 100) + mark + std::to_string(hundredths % 100 / 10) +
         std::to_string(hundredths % 10);
}

}  // namespace

std::string rateLabel(int hundredths) {
  const std::string label = percentText(hundredths, '.') + "%";
  return std::string(6 - label.size(), ' ') + label;
}

std::string rateText(int hundredths) {
  return hundredths % 100 == 0 ? std::to_string(hundredths / 100) : percentText(hundredths, ',');
}

}  // namespace velmorantis
