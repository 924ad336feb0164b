/*
 * Draws the three banners over the same seven rows and keeps them turning while the program waits
 * for a key. waitKey polls through keyWaitPass, whose ticks call rotateBanner once enough polls
 * have passed, and that moves state.bannerIndex on and draws the next one. Banner 3 is followed by
 * a short pause, made by rotateBanner or, after a direct call of drawNextBanner, left to the
 * caller.
 */
#include "presentation/banners.hpp"

#include <array>

#include "build_settings.hpp"
#include "form/frame_lines.hpp"
#include "form/main_frame.hpp"
#include "presentation/presentation_layout.hpp"

namespace velmorantis {

namespace {

constexpr PcColour kFreewareColour = kWhite;
constexpr PcColour kFreewareTextColour = kYellow;
constexpr PcColour kAdSpaceColour = kLightGreen;
constexpr PcColour kVisitColour = kYellow;

constexpr std::string_view kFreewareText = "Un programma freeware di ";
constexpr FrameLine kBlockUpper{"└┼┘ ", "█", 62, " └┼┘"};
constexpr FrameLine kBlockLower{"┌┼┐ ", "█", 62, " ┌┼┐"};
constexpr std::string_view kBlockedLeft = " │  ██";
constexpr std::string_view kBlockedRight = "██  │  ";
constexpr std::string_view kAdSpaceTitle =
    " │  ██          S P A Z I O   P U B B L I C I T A R I O         ██  │  ";
constexpr std::string_view kAdSpaceForSale =
    " │  ██                    I N  V E N D I T A                    ██  │  ";
constexpr std::string_view kVisitUpperLeft = " │  ██ ┌───────────┐";
constexpr std::string_view kVisitUpperRight = "┌───────────┐ ██  │  ";
constexpr std::string_view kVisitMiddle =
    " │  ██ │ VISITACI! │  L'ALBEA A PORTATA DI MOUSE  │ VISITACI! │ ██  │  ";
constexpr std::string_view kVisitLowerLeft = " │  ██ └───────────┘";
constexpr std::string_view kVisitLowerRight = "└───────────┘ ██  │  ";
// Widths between the fixed ends, filled by centred. A longer text is not cut there and would push
// the right-hand border out.
constexpr std::size_t kAdSpaceField = 58;
constexpr std::size_t kVisitField = 30;

static_assert(kBlockUpper.width() == 70 && kBlockLower.width() == 70);
// Counted in glyphs, since a box character takes several bytes in UTF-8. These lines have one
// glyph more than the block lines, a blank at the right end, so the borders still meet.
static_assert(glyphCount(kAdSpaceTitle) == 71 && glyphCount(kAdSpaceForSale) == 71 &&
              glyphCount(kVisitMiddle) == 71);
static_assert(glyphCount(kBlockedLeft) + kAdSpaceField + glyphCount(kBlockedRight) == 71);
// Ends of 20 and 21 glyphs around a field of 30 make 71.
static_assert(glyphCount(kVisitUpperLeft) + kVisitField + glyphCount(kVisitUpperRight) == 71);
static_assert(glyphCount(kVisitLowerLeft) + kVisitField + glyphCount(kVisitLowerRight) == 71);

// Draws seven lines from row 35 in one colour.
void drawBannerLines(const CalculatorState& state, TextConsole& console, int colour,
                     const std::array<std::string, 7>& lines) {
  // The cursor is placed only once, so the later rows depend on where writeFrameLine leaves it.
  moveTo(console, kBannerTop, 1);
  setColour(console, colour);
  for (const std::string& line : lines) writeFrameLine(state, console, line);
}

}  // namespace

std::string centred(std::string_view text, std::size_t width) {
  const std::size_t length = glyphCount(text);
  if (length >= width) return std::string(text);
  // The division rounds down, so 5 glyphs in 10 columns get 2 blanks on the left and 3 on the
  // right.
  const std::size_t left = (width - length) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(width - length - left, ' ');
}

void drawFreewareBanner(const CalculatorState& state, TextConsole& console) {
  const std::string side = kBoxSide.text();
  drawBannerLines(state, console, kFreewareColour,
                  {kBoxTop.text(), kBoxUpperEnd.text(), side, side, side, kBoxLowerEnd.text(),
                   kBoxBottom.text()});
  // Written after the box, whose lines would otherwise be drawn over it.
  moveTo(console, kFreewareRow, kFreewareColumn);
  setColour(console, kFreewareTextColour);
  write(console, kFreewareText);
  writeLine(console, settings::kDownloadShort);
}

void drawAdSpaceBanner(const CalculatorState& state, TextConsole& console) {
  // The seven lines that follow are drawn over this banner from the same top row.
  drawFreewareBanner(state, console);
  drawBannerLines(
      state, console, kAdSpaceColour,
      {kBoxTop.text(), kBlockUpper.text(), std::string(kAdSpaceTitle), std::string(kAdSpaceForSale),
       std::string(kBlockedLeft) + centred(settings::kEmailAddress, kAdSpaceField) +
           std::string(kBlockedRight),
       kBlockLower.text(), kBoxBottom.text()});
}

void drawVisitBanner(CalculatorState& state, TextConsole& console) {
  drawVisitBannerLines(state, console);
  shortPause(state, console);
}

void drawVisitBannerLines(const CalculatorState& state, TextConsole& console) {
  drawFreewareBanner(state, console);
  drawBannerLines(state, console, kVisitColour,
                  {kBoxTop.text(), kBlockUpper.text(),
                   std::string(kVisitUpperLeft) + centred(settings::kWebShort, kVisitField) +
                       std::string(kVisitUpperRight),
                   std::string(kVisitMiddle),
                   std::string(kVisitLowerLeft) + centred(settings::kEmailAddress, kVisitField) +
                       std::string(kVisitLowerRight),
                   kBlockLower.text(), kBoxBottom.text()});
}

void rotateBanner(CalculatorState& state, TextConsole& console) {
  if (drawNextBanner(state, console)) shortPause(state, console);
}

bool drawNextBanner(CalculatorState& state, TextConsole& console) {
  // Past 3 the index returns to 1, so a state that begins at 0 shows banner 1 first.
  state.bannerIndex += 1;
  if (state.bannerIndex > 3) state.bannerIndex = 1;
  if (state.bannerIndex == 1) drawFreewareBanner(state, console);
  if (state.bannerIndex == 2) drawAdSpaceBanner(state, console);
  if (state.bannerIndex == 3) drawVisitBannerLines(state, console);
  return state.bannerIndex == 3;
}

void waitKey(CalculatorState& state, TextConsole& console) {
  // The work is in the condition, which runs at least once. pollCount is not reset here, so the
  // polls of one wait still count towards the next banner in a later one.
  while (!keyWaitPass(state, console)) {
  }
}

void shortPause(CalculatorState& state, TextConsole& console) {
  const double start = secondsSinceMidnight(console);
  // The deadline may pass 86400 and is not wrapped, as clockBefore adds a day to readings past
  // midnight: from 86399.95 it is 86400.05, and a reading of 0.02 counts as 86400.02, still
  // waiting.
  state.waitUntil = start + 0.1;
  while (clockBefore(start, secondsSinceMidnight(console), state.waitUntil)) {
  }
}

}  // namespace velmorantis
