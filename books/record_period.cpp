/*
 * Turns the date text of a record into a calendar date, and that date into a period's key or
 * number. readDate first tries two ten-character shapes by fixed places, then leaves everything
 * else, and the wording of refusals, to a scan in which number and take move one shared position
 * along the text. periodKey and periodNumber expect a date with a real month, as readDate returns.
 */
#include "books/record_period.hpp"

#include <algorithm>
#include <initializer_list>

#include "arithmetic/amount_syntax.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kMonthNames[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                            "maggio",    "giugno",   "luglio",   "agosto",
                                            "settembre", "ottobre",  "novembre", "dicembre"};

constexpr std::string_view kShapes =
    "si scrive AAAA-MM-GG, GG/MM/AAAA, GG-MM-AAAA o GG.MM.AAAA, con l'ora dopo uno spazio o una T";

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12 already, as it indexes the table.
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// Reads digits at at, at least fewest and at most most of them; -1 when
// there are fewer.
int number(std::string_view text, std::size_t& at, std::size_t fewest, std::size_t most) {
  std::size_t end = at;
  while (end < text.size() && end - at < most && isAsciiDigit(text[end])) ++end;
  // The position stays put on failure; it moves only past digits that were accepted.
  if (end - at < fewest) return -1;
  // No caller asks for more than nine digits, so the value fits an int.
  const auto value = static_cast<int>(digitsValue(text.substr(at, end - at)));
  at = end;
  return value;
}

bool take(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// HH:MM, HH:MM:SS or HH:MM:SS.fff, then Z, +HH, +HHMM or +HH:MM (or -),
// all of text.
bool isTime(std::string_view text) {
  std::size_t at = 0;
  const int hours = number(text, at, 1, 2);
  if (hours < 0 || hours > 23 || !take(text, at, ':')) return false;
  const int minutes = number(text, at, 2, 2);
  if (minutes < 0 || minutes > 59) return false;
  if (take(text, at, ':')) {
    const int seconds = number(text, at, 2, 2);
    if (seconds < 0 || seconds > 60) return false;  // 60: a leap second
    if (take(text, at, '.') || take(text, at, ',')) {
      // A tenth decimal is left unread, and the check that all the text was used then refuses the
      // time.
      if (number(text, at, 1, 9) < 0) return false;
    }
  }
  if (take(text, at, 'Z')) return at == text.size();
  if (take(text, at, '+') || take(text, at, '-')) {
    const int offset = number(text, at, 2, 2);
    if (offset < 0 || offset > 23) return false;
    take(text, at, ':');
    if (at < text.size() && number(text, at, 2, 2) < 0) return false;
  }
  return at == text.size();
}

}  // namespace

std::optional<CalendarDate> readDate(std::string_view text, std::string& why) {
  // AAAA-MM-GG and GG/MM/AAAA as most exports write them, read at once.
  const auto digit = [&](std::size_t at) { return text[at] - '0'; };
  const auto digits = [&](std::initializer_list<std::size_t> places) {
    for (std::size_t at : places) {
      if (!isAsciiDigit(text[at])) return false;
    }
    return true;
  };
  if (text.size() == 10) {
    CalendarDate date;
    if (text[4] == '-' && text[7] == '-' && digits({0, 1, 2, 3, 5, 6, 8, 9})) {
      date = {.year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
              .month = digit(5) * 10 + digit(6),
              .day = digit(8) * 10 + digit(9)};
    } else if (text[2] == '/' && text[5] == '/' && digits({0, 1, 3, 4, 6, 7, 8, 9})) {
      date = {.year = digit(6) * 1000 + digit(7) * 100 + digit(8) * 10 + digit(9),
              .month = digit(3) * 10 + digit(4),
              .day = digit(0) * 10 + digit(1)};
    }
    // A date that fails here is not refused yet: "2026-02-30" goes on to the scan below, which
    // says that febbraio 2026 has 28 days. When neither shape matched, the year is still 0 and
    // fails too.
    if (date.year > 0 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
        date.day <= daysIn(date.year, date.month))
      return date;
  }
  const std::string_view given = trimmed(text);
  const auto refuse = [&](std::string_view reason) {
    why = "data non valida \"" + std::string(given) + "\": " + std::string(reason);
    return std::nullopt;
  };
  // The date ends where the time begins.
  const std::size_t cut = given.find_first_of(" \tT");
  const std::string_view day = given.substr(0, cut);
  if (cut != std::string_view::npos && !isTime(trimmed(given.substr(cut + 1))))
    return refuse("l'ora " + std::string(trimmed(given.substr(cut + 1))) + " non e' un'ora; " +
                  std::string(kShapes));
  CalendarDate date;
  std::size_t at = 0;
  // The digit test matters: "1-12-2026" also has a dash at place 4, but "1-12" is no year, so it
  // is read day first.
  if (day.size() >= 5 && day[4] == '-' && allDigits(day.substr(0, 4))) {
    date.year = number(day, at, 4, 4);
    take(day, at, '-');
    date.month = number(day, at, 1, 2);
    if (!take(day, at, '-')) return refuse(kShapes);
    date.day = number(day, at, 1, 2);
  } else {
    date.day = number(day, at, 1, 2);
    const char mark = at < day.size() ? day[at] : '\0';
    if (mark != '/' && mark != '-' && mark != '.') return refuse(kShapes);
    ++at;
    date.month = number(day, at, 1, 2);
    // The second mark must repeat the first, so "01/02-2026" is refused.
    if (!take(day, at, mark)) return refuse(kShapes);
    date.year = number(day, at, 4, 4);
  }
  // A -1 from any of the calls to number is caught here, before the calendar checks, as is text
  // left after the date.
  if (date.year < 0 || date.month < 0 || date.day < 0 || at != day.size()) return refuse(kShapes);
  if (date.year == 0) return refuse("l'anno 0 non c'e'");
  // The month is checked before the day, since both daysIn and the month's name are looked up by
  // it.
  if (date.month < 1 || date.month > 12)
    return refuse("il mese " + std::to_string(date.month) + " non c'e'");
  if (date.day < 1 || date.day > daysIn(date.year, date.month))
    return refuse(std::string(kMonthNames[date.month - 1]) + " " + std::to_string(date.year) +
                  " ha " + std::to_string(daysIn(date.year, date.month)) + " giorni");
  return date;
}

std::string periodKey(const CalendarDate& date, PeriodKind kind) {
  std::string key = std::to_string(date.year);
  // Year 987 becomes "0987", the four digits isPeriodKey asks for; the min keeps the unsigned
  // subtraction from wrapping for a longer year.
  key.insert(0, 4 - std::min<std::size_t>(4, key.size()), '0');
  switch (kind) {
    case PeriodKind::kMonth:
      key += date.month < 10 ? "-0" : "-";
      key += std::to_string(date.month);
      break;
    case PeriodKind::kQuarter:
      key += "-T";
      // Months 10 to 12 give 3 after the division, hence "T4".
      key += static_cast<char>('1' + (date.month - 1) / 3);
      break;
    case PeriodKind::kYear: break;
  }
  return key;
}

std::int64_t periodNumber(const CalendarDate& date, PeriodKind kind) {
  switch (kind) {
    // December 2026 gives 24323 and January 2027 gives 24324, so the count runs on across years.
    // Numbers of different kinds share one range and must not be mixed.
    case PeriodKind::kMonth: return std::int64_t{date.year} * 12 + date.month - 1;
    case PeriodKind::kQuarter: return std::int64_t{date.year} * 4 + (date.month - 1) / 3;
    case PeriodKind::kYear: return date.year;
  }
  return 0;
}

bool isPeriodKey(std::string_view key, PeriodKind kind) {
  // Year 0000 is refused here because readDate accepts no year 0.
  if (key.size() < 4 || !allDigits(key.substr(0, 4)) || key.substr(0, 4) == "0000") return false;
  const std::string_view rest = key.substr(4);
  switch (kind) {
    case PeriodKind::kMonth:
      // With the length fixed and both places digits, comparing as text orders the months as
      // numbers would: "-00" and "-13" fall outside.
      return rest.size() == 3 && rest[0] == '-' && allDigits(rest.substr(1)) && rest >= "-01" &&
             rest <= "-12";
    case PeriodKind::kQuarter:
      return rest.size() == 3 && rest.substr(0, 2) == "-T" && rest[2] >= '1' && rest[2] <= '4';
    case PeriodKind::kYear: return rest.empty();
  }
  return false;
}

}  // namespace velmorantis
