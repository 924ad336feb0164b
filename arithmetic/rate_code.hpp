// The rate of a calculation as a register gives it: a percentage, or an
// exempt row, by a word or by one of the nature codes an Italian
// e-invoice gives an operation without VAT (N1 to N7).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"

namespace velmorantis {

// A rate code: hundredths of a percent (1 to 9999) for a rate; 0 for an
// exempt row written "0" or "esente"; -1 - i for the nature code i of
// natureCodes().
inline constexpr int kExemptRate = 0;
constexpr bool isExempt(int rate) { return rate <= 0; }

// The nature codes, in the order of the summary: N1, N2, N2.1, ..., N7
// (N2, N3 and N6 are the older codes without a subdivision).
std::span<const std::string_view> natureCodes();

// A rate, "0", "esente" or a nature code in any case ("22", "4,5%",
// "n2.2"); units is the rate code.
ParsedNumber parseRateCode(std::string_view text);

// The name of a rate code in a summary: "esente", "N2.2", "22", "4,50"
// (with the point as the decimal mark, "4.50").
std::string rateCodeName(int rate, DecimalMark mark);

// Where a rate code stands among the rows of a summary: exempt rows
// first, then the nature codes in their order, then the rates upwards.
constexpr int rateCodeOrder(int rate) { return rate > 0 ? rate + 100 : -rate; }

}  // namespace velmorantis
