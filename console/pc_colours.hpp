// The 16 PC colours by their numbers, the one name of each: what
// setColour takes and a cell keeps. Only the foreground is ever chosen;
// the background is black. The upper eight are the bright shades of the
// lower eight, in the same order.
#pragma once

namespace velmorantis {

enum PcColour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};
inline constexpr int kPcColourCount = 16;
// From a colour of the lower eight to its bright shade.
inline constexpr int kBrightShade = kDarkGrey - kBlack;

}  // namespace velmorantis
