// A column whose figures read the point both ways, as a thousands point
// ("12.500") in one record and as a decimal point ("122.00") in another,
// holds two conventions, and one of its readings is a thousandfold wrong:
// said once, at the first record that shows it, unless --decimale chose.
#pragma once

#include <string>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "cli/list_io.hpp"

namespace velmorantis {

struct PointCheck {
  // A bit for each way of reading the point not seen yet (1 << PointUse);
  // none once reported, or when --decimale chose.
  unsigned unseen = 0;
  long thousandsLine = 0;  // the first record that read a thousands point
  long decimalLine = 0;    // the first that read a decimal point
  std::string thousandsText{};
  std::string decimalText{};

  static PointCheck watching(bool active) {
    return {.unseen = active ? (1u << static_cast<unsigned>(PointUse::kThousands)) |
                                   (1u << static_cast<unsigned>(PointUse::kDecimal))
                             : 0u};
  }

  // Notes how the figure at line read its point; reports (once) when the
  // other way was seen before. Inline, one test, for every line of a list.
  void see(ListIo& io, long line, std::string_view text, PointUse point) {
    if ((unseen & (1u << static_cast<unsigned>(point))) != 0) note(io, line, text, point);
  }

 private:
  void note(ListIo& io, long line, std::string_view text, PointUse point);
};

}  // namespace velmorantis
