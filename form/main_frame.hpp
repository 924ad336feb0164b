// The large frame around the form and the introduction: a title box
// (rows 1 to 5), the tall frame with rolled corners (rows 6 to 34) and the
// bottom box the banners are drawn over (rows 35 to 41).
#pragma once

#include <string_view>

#include "console/text_console.hpp"
#include "form/frame_lines.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

inline constexpr std::string_view kFrameIndent = "     ";
inline constexpr std::string_view kFrameTitle = "I . V . A .    V E L M O R A N T I S";
inline constexpr PcColour kFrameTitleColour = kLightGrey;
// The title stands in the middle row of the title box.
inline constexpr int kFrameTitleRow = 3;
inline constexpr int kFrameTitleColumn = 22;

// Writes the indent and the line at the cursor, then ends the line.
void writeFrameLine(const CalculatorState& state, TextConsole& console, std::string_view line);

// Clears the screen and draws the frame in white with the title in light
// grey; leaves light grey and the cursor at row 4, column 1.
void drawMainFrame(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
