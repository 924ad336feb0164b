// What the handlers ask of a key.
#pragma once

#include <string_view>

#include "console/key_codes.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

inline bool isDigitKey(std::string_view key) { return key.size() == 1 && isAsciiDigit(key[0]); }
// Enter and Esc both end an entry and confirm it.
inline bool endsEntry(std::string_view key) { return key == kEnterKey || key == kEscKey; }

}  // namespace velmorantis
