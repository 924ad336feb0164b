// Where the form stands on the screen, each row and column named once, and
// the three fixed rates as one table.
#pragma once

#include <array>
#include <string>

#include "core/calculator_state.hpp"

namespace velmorantis {

inline constexpr int kLabelColumn = 20;         // every label of the form starts here
inline constexpr int kBoxColumn = 22;           // "[" of a check box
inline constexpr int kEntryLineColumn = 39;     // "[" of an entry line
inline constexpr int kEntryLetterColumn = 41;   // currency letter of an entry line
inline constexpr int kSummaryLabelColumn = 37;  // "Imponibile", "I.V.A.", "Totale"
inline constexpr int kSummaryLetterColumn = 49;
inline constexpr int kSummaryColumn = 52;  // the 14 characters of a summary figure
inline constexpr int kSummaryEndColumn = kSummaryColumn + 13;

// The summary lines, in the order they are drawn.
inline constexpr int kTaxableRow = 10;
inline constexpr int kVatRow = 12;
inline constexpr int kTotalRow = 15;
inline constexpr std::array<int, 3> kSummaryRows = {kTaxableRow, kVatRow, kTotalRow};

// The entry lines of the total, the VAT and the taxable amount.
inline constexpr int kTotalEntryRow = 24;
inline constexpr int kVatEntryRow = 25;
inline constexpr int kTaxableEntryRow = 26;
inline constexpr std::array<int, 3> kEntryRows = {kTotalEntryRow, kVatEntryRow, kTaxableEntryRow};

// The custom rate's field, over the label "Altra%".
inline constexpr int kCustomRateRow = 20;
inline constexpr int kCustomRateColumn = 26;

// Row of each focus position's box or entry line.
inline constexpr std::array<int, kFocusCount> kRowOfFocus = {
    12, 13, 17, 18, 19, kCustomRateRow, kTotalEntryRow, kVatEntryRow, kTaxableEntryRow};

// The label of a rate beside its box: "20.00%", " 4.00%".
std::string rateLabel(int hundredths);
// The rate a number of hundredths of a percent stands for, as the custom
// rate makes it: 2000 gives 0.20.
inline double rateOfHundredths(int hundredths) { return hundredths / 10000.0; }

}  // namespace velmorantis
