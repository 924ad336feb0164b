#include "form/main_frame.hpp"

#include <array>

#include "text/utf8.hpp"

namespace velmorantis {

namespace {

struct FrameRows {
  int rows;  // how many consecutive rows repeat the line
  FrameLine line;
};

constexpr FrameLine kCornerTop{"┌──────┐┌", "─", 52, "┐┌──────┐"};
constexpr FrameLine kCornerUpper{"│ ┌──┐ ││", " ", 52, "││ ┌──┐ │"};
constexpr FrameLine kCornerMiddle{"│ │  │ ││", " ", 52, "││ │  │ │"};
constexpr FrameLine kCornerLower{"│ └──┘ ││", " ", 52, "││ └──┘ │"};
constexpr FrameLine kCornerFoot{"└──────┼┘", " ", 52, "└┼──────┘"};
constexpr FrameLine kCapTop{"┌─────┐│", " ", 54, "│┌─────┐"};
constexpr FrameLine kCapTopTeeth{"└┬┬┬┬┬┘│", " ", 54, "│└┬┬┬┬┬┘"};
constexpr FrameLine kBundle{" │││││ │", " ", 54, "│ │││││ "};
constexpr FrameLine kCapFootTeeth{"┌┴┴┴┴┴┐│", " ", 54, "│┌┴┴┴┴┴┐"};
constexpr FrameLine kCapFoot{"└─────┘│", " ", 54, "│└─────┘"};
constexpr FrameLine kCornerHead{"┌──────┼┐", " ", 52, "┌┼──────┐"};
constexpr FrameLine kCornerBottom{"└──────┘└", "─", 52, "┘└──────┘"};

// Rows 13 to 27 are the fifteen kBundle rows; a part added or removed moves everything under it,
// while the form's rows are fixed numbers.
constexpr std::array<FrameRows, 25> kFrame = {{
    {1, kBoxTop},       {1, kBoxUpperEnd},  {1, kBoxSide},
    {1, kBoxLowerEnd},  {1, kBoxBottom},  // 1-5
    {1, kCornerTop},    {1, kCornerUpper},  {1, kCornerMiddle},
    {1, kCornerLower},  {1, kCornerFoot},  // 6-10
    {1, kCapTop},       {1, kCapTopTeeth},  {15, kBundle},
    {1, kCapFootTeeth}, {1, kCapFoot},  // 11-29
    {1, kCornerHead},   {1, kCornerUpper},  {1, kCornerMiddle},
    {1, kCornerLower},  {1, kCornerBottom},  // 30-34
    {1, kBoxTop},       {1, kBoxUpperEnd},  {3, kBoxSide},
    {1, kBoxLowerEnd},  {1, kBoxBottom},  // 35-41
}};

constexpr int frameRowCount() {
  int rows = 0;
  for (const FrameRows& part : kFrame) rows += part.rows;
  return rows;
}
// Five rows for the title box, 29 for the tall frame and 7 for the bottom box.
static_assert(frameRowCount() == 41);
// After the five blanks of the indent, 70 characters end at column 75 and 71 at column 76.
static_assert([] {
  for (const FrameRows& part : kFrame) {
    if (part.line.width() != 70 && part.line.width() != 71) return false;
  }
  return true;
}());
static_assert(glyphCount(kFrameTitle) == 36);

}  // namespace

void writeFrameLine(const CalculatorState& state, TextConsole& console, std::string_view line) {
  write(console, state.frameIndent);
  writeLine(console, line);
}

void drawMainFrame(CalculatorState& state, TextConsole& console) {
  clearScreen(console);
  setColour(console, kWhite);
  // Set before the loop because writeFrameLine takes the indent from the state.
  state.frameIndent = kFrameIndent;
  for (const FrameRows& part : kFrame) {
    // Built once per part, not once per row.
    const std::string text = part.line.text();
    for (int i = 0; i < part.rows; ++i) writeFrameLine(state, console, text);
  }
  moveTo(console, kFrameTitleRow, kFrameTitleColumn);
  setColour(console, kFrameTitleColour);
  writeLine(console, kFrameTitle);
}

}  // namespace velmorantis
