// Figures with as many decimals as a check needs. Each percentage of a
// cascade adds ten decimals and a quantity eight more: a line's expected
// price outgrows ExactDecimal's eight at its first step, and a check that
// rounded there would multiply the error by the quantity.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "arithmetic/exact_decimal.hpp"

namespace velmorantis {

// ±magnitude / 10^decimals, exactly. The room is fixed, so that a line
// costs no allocation: some 380 digits, a cascade of thirty percentages
// on the largest figures the format allows.
struct LongDecimal {
  static constexpr std::size_t kLimbs = 40;
  std::array<std::uint32_t, kLimbs> limbs{};  // the magnitude, least significant first
  std::size_t used = 0;                       // limbs in use; 0 for zero
  bool negative = false;
  int decimals = kExactDecimals;
};

LongDecimal longDecimal(ExactDecimal a);

// a × factor × 10^-(8 + extraDecimals): the factor is an ExactDecimal's
// count, so a percentage p becomes (100 ± p) with extraDecimals 2. False,
// with a left as it was, when the result has no room.
bool multiplyBy(LongDecimal& a, ExactDecimal factor, int extraDecimals);
// a + b, false (a as it was) when it has no room.
bool add(LongDecimal& a, ExactDecimal b);

// Whether |a − b| ≤ tolerance, compared exactly.
bool within(const LongDecimal& a, ExactDecimal b, ExactDecimal tolerance);

// Rounded half away from zero to whole hundredths; empty when it does not
// fit an ExactDecimal.
std::optional<ExactDecimal> roundedToCents(const LongDecimal& a);

// The program's Italian writing of a rounded half away from zero to eight
// decimals, every integer digit shown: "73.983,845004".
std::string italianText(const LongDecimal& a);

}  // namespace velmorantis
