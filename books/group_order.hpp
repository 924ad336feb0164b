// The order of a summary's groups: by their keys as a person reads them,
// runs of digits as numbers, so that invoice 9 comes before invoice 10.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace velmorantis {

// Negative, zero or positive as a comes before, with or after b. Runs of
// digits compare by their value, other bytes by their code; keys equal so
// (they differ only in leading zeros) by their bytes, so the order is
// total and never depends on which key came first.
int compareKeys(std::string_view a, std::string_view b);

// The first sixteen bytes of a key's form for sorting, as two words to
// compare as numbers, high first: a digit run as a '0' (where it stands
// against other bytes), its length without leading zeros and those
// digits; other bytes as they are; zeros past the end. Where two keys'
// prefixes differ they are in compareKeys's order; where they are the
// same, compareKeys has the last word. A sort of many keys compares these
// and seldom reads the keys.
struct KeyPrefix {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend auto operator<=>(const KeyPrefix&, const KeyPrefix&) = default;
};
KeyPrefix keyPrefix(std::string_view key);

struct KeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return compareKeys(a, b) < 0; }
};

}  // namespace velmorantis
