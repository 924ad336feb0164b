// UTF-8 to code points and back: the program's texts are UTF-8, the grid
// holds one code point per cell.
#pragma once

#include <string>
#include <string_view>

namespace velmorantis {

// Invalid bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace velmorantis
