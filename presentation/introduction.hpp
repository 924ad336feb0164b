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

// The title in block letters: I.V.A. above the product's name.
inline constexpr std::array<std::string_view, kArtHeight> kArtLines = {
    "    ██    █    █      ██                       ",
    "    ██    █    █     ████                      ",
    "    ██    ██  ██    ██  ██                     ",
    "    ██     █  █     ██  ██                     ",
    "    ██     ████     ██████                     ",
    "    ██ ██   ██   ██ ██  ██ ██                  ",
    "    ██ ██   ██   ██ ██  ██ ██                  ",
    "                                               ",
    "                                               ",
    "    ██   ██ ███████ ██      ██   ██  █████     ",
    "    ██   ██ ██      ██      ███ ███ ██   ██    ",
    "    ██   ██ ██      ██      ███████ ██   ██    ",
    "    ██   ██ ██████  ██      ██ █ ██ ██   ██    ",
    "     ██ ██  ██      ██      ██   ██ ██   ██    ",
    "      ███   ██      ██      ██   ██ ██   ██    ",
    "       █    ███████ ███████ ██   ██  █████     ",
    "                                               ",
    "                                               ",
    "██████    ███   ██   ██ ███████ ███████  ██████",
    "██   ██  ██ ██  ███  ██ ███████   ███   ██     ",
    "██   ██ ██   ██ ████ ██   ███     ███   ██     ",
    "██████  ██   ██ ██ ████   ███     ███    █████ ",
    "██ ██   ███████ ██  ███   ███     ███        ██",
    "██  ██  ██   ██ ██   ██   ███     ███        ██",
    "██   ██ ██   ██ ██   ██   ███   ███████ ██████ ",
};

// Colour of an art block on pass k at screen row and art position.
int artColour(int pass, int row, int position);

void showIntroduction(CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
