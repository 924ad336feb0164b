// Exact decimal figures: eight decimals, and room for eleven integer
// digits and for the exact product of two such figures, so that a check
// of an invoice never rests on binary floating point.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace velmorantis {

// The count of hundred-millionths: a product of two figures of 19
// digits needs 38, which 64 bits cannot hold.
__extension__ using WideInteger = __int128;

struct ExactDecimal {
  WideInteger scaled = 0;  // the figure times kDecimalScale
  friend constexpr auto operator<=>(ExactDecimal, ExactDecimal) = default;
};

inline constexpr int kExactDecimals = 8;
inline constexpr WideInteger kDecimalScale = 100'000'000;

constexpr ExactDecimal operator+(ExactDecimal a, ExactDecimal b) { return {a.scaled + b.scaled}; }
constexpr ExactDecimal operator-(ExactDecimal a, ExactDecimal b) { return {a.scaled - b.scaled}; }
constexpr ExactDecimal operator-(ExactDecimal a) { return {-a.scaled}; }
constexpr ExactDecimal absolute(ExactDecimal a) { return {a.scaled < 0 ? -a.scaled : a.scaled}; }

// A whole number of hundredths: exactDecimalCents(1) is 0.01.
constexpr ExactDecimal exactDecimalCents(long long cents) {
  return {static_cast<WideInteger>(cents) * (kDecimalScale / 100)};
}

// A figure as written in a data file: an optional "-", one to eleven
// digits, and optionally "." with one to eight decimals; nothing else.
struct ReadDecimal {
  ExactDecimal value;
  int integerDigits = 0;
  int decimals = 0;  // as written, trailing zeros counted
  bool negative = false;
};
std::optional<ReadDecimal> readDecimal(std::string_view text);

// a × b rounded half away from zero to eight decimals; empty when the
// result has more than 28 integer digits.
std::optional<ExactDecimal> multiplied(ExactDecimal a, ExactDecimal b);
// a × percent / 100, rounded the same way.
std::optional<ExactDecimal> percentOf(ExactDecimal a, ExactDecimal percent);
// Rounded half away from zero to whole hundredths: 1400.035 → 1400.04,
// 1400.0349 → 1400.03, -0.005 → -0.01, so that a credit note rounds as
// the invoice it reverses.
ExactDecimal roundedToCents(ExactDecimal a);

// The program's Italian writing: "1.234,5", grouped by three with "."
// and the decimals after ",", at least two of them and no trailing zeros
// beyond: "0,00", "-12,30", "0,00333333".
std::string italianText(ExactDecimal a);
// The writing of a data file: "1234.50", at least two decimals, no
// trailing zeros beyond.
std::string plainText(ExactDecimal a);

}  // namespace velmorantis
