// An amount brought to whole units and back, as the rounding rule is
// stated: the program itself keeps the count (wholeUnits).
#pragma once

#include <cstdint>
#include <optional>

#include "arithmetic/derivation.hpp"

namespace velmorantis::support {

// x brought to whole units and back to currency units; empty out of range.
inline std::optional<double> roundToUnit(double x, Currency currency) {
  const std::optional<std::int32_t> units = wholeUnits(x, currency);
  if (!units) return std::nullopt;
  return amountOfUnits(*units, currency);
}

}  // namespace velmorantis::support
