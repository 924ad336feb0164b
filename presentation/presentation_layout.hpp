// Where the presentation screens draw: each row and column named once.
#pragma once

namespace velmorantis {

// The banners fill the frame's bottom box, rows 35 to 41; the freeware
// line stands in its middle row.
inline constexpr int kBannerTop = 35;
inline constexpr int kFreewareRow = 38;
inline constexpr int kFreewareColumn = 14;

// The speed line, at the top left over the logo.
inline constexpr int kSpeedRow = 1;
inline constexpr int kSpeedColumn = 1;

// The logo's first row; each line is centred by its own length.
inline constexpr int kLogoTop = 10;

// The area of the art and of the help text: line n is row n + 7, position
// j column j + 17, inside the frame's large box.
inline constexpr int kAreaTop = 8;
inline constexpr int kAreaLeft = 18;

}  // namespace velmorantis
