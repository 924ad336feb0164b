// The local names of the format's elements, numbered: a name read from a
// file is looked up once, with no allocation, and every table after that
// compares numbers rather than strings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "invoice/format_rules.hpp"

namespace velmorantis {

// The number of a name the format does not know.
inline constexpr std::uint16_t kUnknownName = 0xFFFF;

namespace element_names_detail {

constexpr std::size_t distinctCount() {
  std::size_t count = 0;
  for (std::size_t k = 0; k < kElementRules.size(); ++k) {
    bool earlier = false;
    for (std::size_t j = 0; j < k && !earlier; ++j)
      earlier = kElementRules[j].name == kElementRules[k].name;
    if (!earlier) ++count;
  }
  return count;
}

}  // namespace element_names_detail

// Every element name of the format's rules, once, in their first order.
inline constexpr auto kElementNames = [] {
  std::array<std::string_view, element_names_detail::distinctCount()> names{};
  std::size_t count = 0;
  for (const ElementRule& rule : kElementRules) {
    bool earlier = false;
    for (std::size_t j = 0; j < count && !earlier; ++j) earlier = names[j] == rule.name;
    if (!earlier) names[count++] = rule.name;
  }
  return names;
}();

// The number of a name of the rules, for the compiler: a name that is not
// one of them does not compile where a constant is wanted.
consteval std::uint16_t nameNumber(std::string_view name) {
  for (std::size_t k = 0; k < kElementNames.size(); ++k) {
    if (kElementNames[k] == name) return static_cast<std::uint16_t>(k);
  }
  throw "not an element name of the rules";
}

// The number of a name read from a file, kUnknownName for any other.
std::uint16_t elementNameNumber(std::string_view name);

}  // namespace velmorantis
