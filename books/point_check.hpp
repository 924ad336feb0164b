// A column whose figures read the point both ways, as a thousands point
// ("12.500") in one record and as a decimal point ("122.00") in another,
// holds two conventions, and one of its readings is a thousandfold wrong.
// Unless the decimal mark was chosen, the first record that reads a point
// fixes the column's way, and a record that reads it the other way is bad:
// nothing is computed on a guess.
#pragma once

#include <string>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"

namespace velmorantis {

struct PointCheck {
  bool active = false;             // the decimal mark not chosen
  PointUse way = PointUse::kNone;  // how the column's first point read
  long wayLine = 0;                // the record that read it
  std::string wayText{};           // and its figure
  std::string_view choice{};       // how the mark is chosen, as the message says it

  static PointCheck watching(bool active, std::string_view choice) {
    return {.active = active, .choice = choice};
  }

  // Whether the figure at line reads its point as the column does; false,
  // with why, when it reads it the other way. Inline, one test, for every
  // line of a list.
  bool fits(long line, std::string_view text, PointUse point, std::string& why) {
    if (agrees(point)) return true;
    return note(line, text, point, why);
  }

  // Whether fits is true without a word: the figure reads its point as the
  // column does, or has none, or the mark was chosen.
  bool agrees(PointUse point) const { return !active || point == PointUse::kNone || point == way; }

 private:
  bool note(long line, std::string_view text, PointUse point, std::string& why);
};

}  // namespace velmorantis
