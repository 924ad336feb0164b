// Box-drawing lines as data: a left piece, a glyph repeated a number of
// times, and a right piece. The main frame and the banners are made of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace velmorantis {

struct FrameLine {
  std::string_view left;
  std::string_view fill;  // one glyph
  int count;
  std::string_view right;

  constexpr std::size_t width() const {
    return glyphCount(left) + static_cast<std::size_t>(count) * glyphCount(fill) +
           glyphCount(right);
  }
  std::string text() const {
    std::string line(left);
    for (int i = 0; i < count; ++i) line += fill;
    line += right;
    return line;
  }
};

// The small box with rolled corners: its top, its two-row ends and its bottom.
inline constexpr FrameLine kBoxTop{"┌┐┌", "─", 64, "┐┌┐"};
inline constexpr FrameLine kBoxUpperEnd{"└┼┘", " ", 64, "└┼┘"};
// The inner rows are 71 characters: the last two blanks also clear column 76.
inline constexpr FrameLine kBoxSide{" │", " ", 66, "│  "};
inline constexpr FrameLine kBoxLowerEnd{"┌┼┐", " ", 64, "┌┼┐"};
inline constexpr FrameLine kBoxBottom{"└┘└", "─", 64, "┘└┘"};

static_assert(kBoxTop.width() == 70 && kBoxUpperEnd.width() == 70 && kBoxSide.width() == 71 &&
              kBoxLowerEnd.width() == 70 && kBoxBottom.width() == 70);

}  // namespace velmorantis
