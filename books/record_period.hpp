// The period a record belongs to, from a date as exports write it: the
// key its group of a summary has ("2026-12", "2026-T4", "2026").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorantis {

enum class PeriodKind : unsigned char { kMonth, kQuarter, kYear };

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDate&) const = default;
};

// AAAA-MM-GG, GG/MM/AAAA, GG-MM-AAAA or GG.MM.AAAA (a day or month of one
// digit too), optionally followed by a time after a blank or "T"
// (HH:MM, HH:MM:SS, seconds with decimals, then Z or an offset); blanks
// around are ignored. Empty, with why in Italian, when the text is no date
// or the day is not in the calendar.
std::optional<CalendarDate> readDate(std::string_view text, std::string& why);

// The key of the period holding date: "2026-12", "2026-T4", "2026".
std::string periodKey(const CalendarDate& date, PeriodKind kind);

// The period's number, one more for each period that follows: a key
// quicker to compare than its text.
std::int64_t periodNumber(const CalendarDate& date, PeriodKind kind);

// Whether key is the key of a period of that kind, as periodKey writes it.
bool isPeriodKey(std::string_view key, PeriodKind kind);

}  // namespace velmorantis
