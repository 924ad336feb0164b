// The order of a summary's groups: by their keys as a person reads them,
// runs of digits as numbers, so that invoice 9 comes before invoice 10.
#pragma once

#include <string_view>

namespace velmorantis {

// Negative, zero or positive as a comes before, with or after b. Runs of
// digits compare by their value, other bytes by their code; keys equal so
// (they differ only in leading zeros) by their bytes, so the order is
// total and never depends on which key came first.
int compareKeys(std::string_view a, std::string_view b);

struct KeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return compareKeys(a, b) < 0; }
};

}  // namespace velmorantis
