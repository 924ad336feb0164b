// The first screen: a picture of slashes in two shades of red.
#pragma once

#include <array>
#include <string>

#include "console/text_console.hpp"

namespace velmorantis {

// The 16 lines of the picture, 31 characters each, the maker's addresses in
// lines 2 and 15.
std::array<std::string, 16> logoLines();

// Draws the picture at rows 10 to 25, one character at a time; returns at
// once with light red and the cursor at row 26, column 1.
void showLogo(TextConsole& console);

}  // namespace velmorantis
