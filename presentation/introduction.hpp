// The introduction: the title in block letters that change colour in seven
// passes, then, after a key, the help text; a second key ends it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

inline constexpr int kArtWidth = 47;
inline constexpr int kArtHeight = 25;
inline constexpr int kArtPasses = 7;

const std::array<std::string_view, kArtHeight>& artLines();

// Colour of an art block on pass k at screen row and art position.
int artColour(int pass, int row, int position);

// The screen's steps, for a front end that runs its pauses and key waits
// on its own clock: one colour pass of the art (1 to 7), the help text.
void showArtPass(TextConsole& console, int pass);
void showHelpText(TextConsole& console);

// Frame and banner 2, the seven passes with a short pause after each, a
// key, the help text and banner 3, a key.
void showIntroduction(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
