// The answer of a calculation as text: the three summary lines exactly as
// the form shows them, and one step from an amount's text to its answer
// or to the reason there is none.
#pragma once

#include <array>
#include <string>
#include <string_view>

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
std::string refusalReason(const Derivation& derivation, Currency currency);

// One amount from its text to its answer, split by the method; a credit
// note's three figures are the negatives of its amount's without the minus.
struct Calculation {
  enum Outcome {
    kDone,
    kBadText,  // the text is no amount
    kRefused,  // an amount the computation refuses (zero, out of range)
  } outcome = kBadText;
  UnitAmounts units;
  std::string message;  // Italian: what is wrong with the text, or why it was refused
};
Calculation calculate(std::string_view text, KnownAmount known, int rateHundredths,
                      Currency currency, SplitMethod method = SplitMethod::kForm);

}  // namespace velmorantis
