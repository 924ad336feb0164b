// Where the form stands on the screen: each row and column named once.
#pragma once

#include <array>

#include "state/calculator_state.hpp"

namespace velmorantis {

inline constexpr int kLabelColumn = 20;         // every label of the form starts here
inline constexpr int kBoxColumn = 22;           // "[" of a check box
inline constexpr int kEntryLineColumn = 39;     // "[" of an entry line
inline constexpr int kEntryLetterColumn = 41;   // currency letter of an entry line
inline constexpr int kSummaryLabelColumn = 37;  // "Imponibile", "I.V.A.", "Totale"
inline constexpr int kSummaryLetterColumn = 49;
inline constexpr int kSummaryColumn = 52;  // the 14 characters of a summary figure

// The summary lines, in the order they are drawn, and the rules under
// the second and the third.
inline constexpr int kTaxableRow = 10;
inline constexpr int kVatRow = 12;
inline constexpr int kVatRuleRow = 13;
inline constexpr int kTotalRow = 15;
inline constexpr int kTotalRuleRow = 16;
inline constexpr std::array<int, 3> kSummaryRows = {kTaxableRow, kVatRow, kTotalRow};

// The boxes: the currencies beside the summary, the rates under them.
inline constexpr int kEuroRow = 12;
inline constexpr int kLireRow = 13;
inline constexpr int kFirstRateRow = 17;
inline constexpr int kSecondRateRow = 18;
inline constexpr int kThirdRateRow = 19;
inline constexpr int kCustomRateRow = 20;
inline constexpr int kCustomRateColumn = 26;  // the custom rate's field, over "Altra%"

// The heading of the entries, and the entry lines of the total, the VAT
// and the taxable amount.
inline constexpr int kEntryHeadingRow = 22;
inline constexpr int kTotalEntryRow = 24;
inline constexpr int kVatEntryRow = 25;
inline constexpr int kTaxableEntryRow = 26;
inline constexpr std::array<int, 3> kEntryRows = {kTotalEntryRow, kVatEntryRow, kTaxableEntryRow};

// Row of each focus position's box or entry line.
inline constexpr std::array<int, kFocusCount> kRowOfFocus = {
    kEuroRow,       kLireRow,       kFirstRateRow, kSecondRateRow,  kThirdRateRow,
    kCustomRateRow, kTotalEntryRow, kVatEntryRow,  kTaxableEntryRow};

}  // namespace velmorantis
