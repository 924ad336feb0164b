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
// x brought to whole units and back to currency units; empty out of range.
std::optional<double> roundToUnit(double x, Currency currency);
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
// The label of a rate beside its box: "20.00%", " 4.00%".
std::string rateLabel(int hundredths);
// A rate as the command line writes it: "22", "4,50".
std::string rateText(int hundredths);

}  // namespace velmorantis
