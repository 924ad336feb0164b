// The text of an amount held as whole units: the form's 14 characters,
// and the plain figure a spreadsheet reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/currency.hpp"

namespace velmorantis {

// Every amount of the form is shown in this many characters.
inline constexpr std::size_t kAmountTextWidth = 14;
inline constexpr std::string_view kEuroZeroText = "000.000.000,00";
inline constexpr std::string_view kLireZeroText = "00.000.000.000";

// The text of a cleared amount.
constexpr std::string_view zeroText(Currency currency) {
  return currency == Currency::kEuro ? kEuroZeroText : kLireZeroText;
}

// Groups the digits (units: cents in Euro, lire in Lire) by three with "."
// and, in Euro, sets off the last two with ","; right-aligned in 14
// characters, at most the last 11 digits shown. Takes 0 to 40 decimal
// digits.
std::string formatAmount(std::string_view digits, Currency currency);

// A signed count of units in the same 14 characters; a credit note's
// minus stands before its first digit.
std::string amountText(std::int64_t units, Currency currency);

// The same count for a spreadsheet: "1220,00" in Euro, "1220" in Lire, a
// leading minus for a credit note, no thousands separators.
void appendPlainUnits(std::string& out, std::int64_t units, Currency currency);
// The same written at at, which has room for kMostPlainUnits characters;
// the end of what was written.
inline constexpr std::size_t kMostPlainUnits = 24;
char* putPlainUnits(char* at, std::int64_t units, Currency currency);

}  // namespace velmorantis
