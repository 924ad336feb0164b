// The form's fixed texts, written once when the form is drawn: the labels
// beside the boxes, the summary lines with their zero figures, the headings
// over the groups, and the entry lines before anything is typed.
#pragma once

#include "console/text_console.hpp"
#include "state/calculator_state.hpp"

namespace velmorantis {

inline constexpr PcColour kHeadingColour = kLightRed;

// The labels in white, the headings over them again in light red, then
// the empty entry lines and the summary lines' letters in the currency in
// force; leaves white.
void drawFormLabels(const CalculatorState& state, TextConsole& console);

}  // namespace velmorantis
