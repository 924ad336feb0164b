// The arithmetic of the calculator: from one amount and the rate, the two
// others, in whole units of the currency, with taxable amount plus VAT
// equal to the total. Pure: the same for the form and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "arithmetic/currency.hpp"

namespace velmorantis {

// The amount a computation started from, held as the letter the form's
// record has always used for it.
enum class KnownAmount : char {
  kNone = '\0',
  kTotal = 'T',
  kVat = 'V',
  kTaxable = 'I',
};

// The largest taxable amount or VAT of the form, in whole units: they are
// held as signed 32-bit counts.
inline constexpr std::int64_t kMostUnits = 2147483647;

// How far a derivation may go, in whole units: the form's parts stop at
// kMostUnits (its total, their sum, below 2^32); the command line's three
// figures at 999.999.999.999,99 Euro or 99.999.999.999.999 Lire, whole
// units that a double still holds exactly with room for the division.
struct UnitRange {
  std::int64_t mostPart;
  std::int64_t mostTotal;
};
inline constexpr UnitRange kFormRange = {.mostPart = kMostUnits, .mostTotal = 2 * kMostUnits + 1};
inline constexpr UnitRange kLineRange = {.mostPart = kMostAmountUnits,
                                         .mostTotal = kMostAmountUnits};

// x in whole units (cents in Euro, lire in Lire), nearest with ties to the
// even integer; empty when the count is outside the signed 32-bit range.
std::optional<std::int32_t> wholeUnits(double x, Currency currency);
// The count of whole units shown for an amount; 64 bits, because a total
// (the sum of two 32-bit parts) may pass the 32-bit range.
std::int64_t unitCount(double x, Currency currency);

// Amounts in currency units (euros with cents as decimals, or lire). This
// and UnitAmounts hold the three in the form's order; build them with
// designated initialisers, so that a swap does not compile.
struct Amounts {
  double total = 0;
  double vat = 0;
  double taxable = 0;
};

// Amounts as counts of whole units, as they are shown.
struct UnitAmounts {
  std::int64_t total = 0;
  std::int64_t vat = 0;
  std::int64_t taxable = 0;
};

// What a derivation came to.
struct Derivation {
  enum Outcome {
    kDone,        // the three amounts in whole units, their sum closed
    kNothing,     // all three amounts zero: nothing to do, nothing to say
    kZero,        // one of them came out zero (a rate of 0): refused
    kOutOfRange,  // a figure beyond the range: refused
  } outcome = kNothing;
  // Done: the results. Refused: the amounts as the derivation left them
  // before rounding.
  Amounts amounts;
  UnitAmounts units;                             // done: the results as counts of whole units
  KnownAmount knownAmount = KnownAmount::kNone;  // none when no amount could be the given one
  double knownValue = 0;
};

// The two ways to split an amount into taxable amount and VAT.
enum class SplitMethod : std::uint8_t {
  // The form's: in doubles, ties to even; with the total given the VAT is
  // taken from the rounded taxable amount and the taxable amount closes
  // the sum.
  kForm,
  // A register's and a spreadsheet's: exact whole units, halves away from
  // zero; with the total given the taxable amount is rounded and the VAT
  // is the rest.
  kExactUnits,
};

// Takes the total when it is non-zero, else the VAT, else the taxable
// amount, as the given amount; derives the others with the rate and brings
// all three to whole units, the given one unchanged.
Derivation deriveAmounts(const Amounts& amounts, double rate, Currency currency,
                         SplitMethod method = SplitMethod::kForm,
                         const UnitRange& range = kFormRange);

// deriveAmounts for many amounts of one kind at once, given as counts of
// units (none negative): out[i] is what deriveAmounts gives for units[i]
// alone. One loop, which lets the processor overlap their arithmetic: a
// list derives its lines this way.
void deriveMany(std::span<const std::int64_t> units, KnownAmount known, double rate,
                Currency currency, SplitMethod method, const UnitRange& range,
                std::span<Derivation> out);

// The exact split in whole units (positive), with the rate in hundredths
// of a percent (1 to 9999); empty when a figure passes the range.
std::optional<UnitAmounts> splitExactUnits(KnownAmount known, std::int64_t units, int hundredths,
                                           const UnitRange& range = kFormRange);

// The rate a number of hundredths of a percent stands for, as the custom
// rate makes it: 2000 gives 0.20.
inline double rateOfHundredths(int hundredths) { return hundredths / 10000.0; }

// x to the nearest integer, ties to the even one, as nearbyint does in the
// default rounding mode, which the program never changes: below 2^52 the
// addition of 2^52 leaves no fraction, and the hardware's own rounding of
// that addition is the one wanted. Written out because a list runs it
// three times a line, and nearbyint is a library call.
inline double nearestEven(double x) {
  constexpr double kTwo52 = 4503599627370496.0;
  if (!(x < kTwo52 && x > -kTwo52)) return x;  // already whole, or not a number
  return x >= 0 ? (x + kTwo52) - kTwo52 : (x - kTwo52) + kTwo52;
}

// The units of a derivation that comes to kDone, the way a list takes
// nearly all of its lines: deriveAmounts of the given count of units
// (total, VAT or taxable amount) with the rate of hundredths, the same
// steps in the same doubles, without the record of amounts around them.
// False for whatever else deriveAmounts would come to, which the caller
// then asks of it.
inline bool quickDerive(std::int64_t units, KnownAmount known, int hundredths, Currency currency,
                        SplitMethod method, const UnitRange& range, UnitAmounts& out) {
  // Past 2^51 units the argument below for the given count fails.
  if (units <= 0 || units >= std::int64_t{1} << 51 || hundredths <= 0 || hundredths >= 10000)
    return false;
  const double rate = rateOfHundredths(hundredths);
  const double scale = unitsPerAmount(currency);
  const double given = amountOfUnits(units, currency);
  double total = 0;
  double vat = 0;
  double taxable = 0;
  switch (known) {
    case KnownAmount::kTotal:
      total = given;
      taxable = total / (1 + rate);
      vat = taxable * rate;
      break;
    case KnownAmount::kVat:
      vat = given;
      taxable = vat / rate;
      total = vat + taxable;
      break;
    case KnownAmount::kTaxable:
      taxable = given;
      vat = taxable * rate;
      total = vat + taxable;
      break;
    case KnownAmount::kNone: return false;
  }
  if (total * vat * taxable == 0) return false;
  // The given amount's own count: a count below 2^51 comes back whole from
  // its division by 100 and the product by 100 (a relative error of at
  // most 2^-52 either way stays under half a unit).
  const std::int64_t knownUnits = units;
  if (method == SplitMethod::kExactUnits) {
    // The register's way is in whole units already; its rate is these
    // hundredths (nearbyint(hundredths / 10000.0 * 10000) gives them back
    // for every code from 1 to 9999).
    const std::optional<UnitAmounts> split = splitExactUnits(known, knownUnits, hundredths, range);
    if (!split) return false;
    out = *split;
    return true;
  }
  const double most = static_cast<double>(range.mostPart);
  const double taxableUnits = nearestEven(taxable * scale);
  if (!(taxableUnits >= -most - 1 && taxableUnits <= most)) return false;
  const double vatUnits = nearestEven(taxableUnits / scale * rate * scale);
  if (!(vatUnits >= -most - 1 && vatUnits <= most)) return false;
  const auto t = static_cast<std::int64_t>(taxableUnits);
  const auto v = static_cast<std::int64_t>(vatUnits);
  switch (known) {
    case KnownAmount::kTotal:
      out = {.total = knownUnits, .vat = v, .taxable = knownUnits - v};
      break;
    case KnownAmount::kVat: out = {.total = t + knownUnits, .vat = knownUnits, .taxable = t}; break;
    default: out = {.total = knownUnits + v, .vat = v, .taxable = knownUnits}; break;
  }
  return out.total <= range.mostTotal;
}
// The label of a rate beside its box: "20.00%", " 4.00%".
std::string rateLabel(int hundredths);
// A rate as the command line writes it: "22", "4,50".
std::string rateText(int hundredths);

}  // namespace velmorantis
