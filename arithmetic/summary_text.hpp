// The answer of a calculation as text: the three summary lines exactly as
// the form shows them, and one step from an amount's text to its answer
// or to the reason there is none.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/derivation.hpp"

namespace velmorantis {

// A summary line: its label in 12 characters, the currency letter, ". ",
// then the 14-character amount; the form shows it from column 37 to 65.
inline constexpr std::size_t kSummaryLabelWidth = 12;
inline constexpr std::size_t kSummaryAmountOffset = kSummaryLabelWidth + 3;
inline constexpr std::size_t kSummaryLineWidth = kSummaryAmountOffset + 14;

// Taxable amount, VAT and total, in the order the form shows them.
std::array<std::string, 3> summaryLines(const UnitAmounts& amounts, Currency currency);

// Why a derivation was refused, in Italian; empty when it was not.
std::string refusalReason(const Derivation& derivation, Currency currency,
                          const UnitRange& range = kLineRange);

// What one amount comes to, as the command line computes it: up to
// kLineRange, split by the method.
struct Calculation {
  enum Outcome {
    kDone,
    kBadText,  // the text is no amount
    kNothing,  // the amount is zero: refused alone, zero figures in a list
    kRefused,  // an amount the computation refuses (a zero part, out of range)
  } outcome = kBadText;
  UnitAmounts units;
  std::string message;               // Italian: what is wrong with the text, or why it was refused
  PointUse point = PointUse::kNone;  // what the text's point was read as
};

// The figures of a given amount in whole units with a rate code
// (rate_code.hpp): an exempt row's taxable amount is its total, its VAT
// nothing. A credit note's three figures are the negatives of its
// amount's without the minus.
Calculation calculateUnits(std::int64_t units, KnownAmount known, int rate, Currency currency,
                           SplitMethod method);
// The same from the amount's text, read with the decimal mark.
Calculation calculate(std::string_view text, KnownAmount known, int rate, Currency currency,
                      SplitMethod method = SplitMethod::kForm,
                      DecimalMark mark = DecimalMark::kComma);

}  // namespace velmorantis
