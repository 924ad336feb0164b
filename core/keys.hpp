// The keys the handlers name.
#pragma once

#include <string_view>

namespace velmorantis {

inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscKey = "\x1b";
inline constexpr std::string_view kSpaceKey = " ";

inline bool isDigitKey(std::string_view key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}
// Enter and Esc both end an entry and confirm it.
inline bool endsEntry(std::string_view key) { return key == kEnterKey || key == kEscKey; }

}  // namespace velmorantis
