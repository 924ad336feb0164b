#include "arithmetic/amount_syntax.hpp"

#include <optional>

namespace velmorantis {

namespace {

// More whole digits than any amount the computation can take.
constexpr std::size_t kMostWholeDigits = 13;

// Inside a figure, a blank that separates thousands stands as this byte,
// which no text carries: it groups like a point, but is never a decimal point.
constexpr char kBlankSeparator = '\x01';

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// The marks a pasted figure may carry, longest first where one begins
// another; letters compare without case.
struct CurrencyMark {
  std::string_view text;
  Currency currency;
};
constexpr CurrencyMark kMarks[] = {
    {"\xE2\x82\xAC", Currency::kEuro},  // €
    {"euro", Currency::kEuro},         {"eur", Currency::kEuro},  {"e.", Currency::kEuro},
    {"lire", Currency::kLire},         {"lit.", Currency::kLire}, {"l.", Currency::kLire},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// what: "importo non valido" or "aliquota non valida".
ParsedNumber refused(std::string_view text, std::string_view what, std::string_view reason) {
  ParsedNumber parsed;
  parsed.error = std::string(what) + " \"" + std::string(text) + "\": " + std::string(reason);
  return parsed;
}

// The bytes of one character at the front: a UTF-8 lead byte with the
// continuation bytes that follow it, or a single byte.
std::string_view frontCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t n = 1;
  while (n < length && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return text.substr(0, n == length ? n : 1);
}

// The length of a blank (space, tab, no-break or narrow no-break space) at
// the front, or 0.
std::size_t blankAt(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == ' ' || text[0] == '\t') return 1;
  for (std::string_view blank : {kNoBreakSpace, kNarrowNoBreakSpace}) {
    if (text.substr(0, blank.size()) == blank) return blank.size();
  }
  return 0;
}

std::string_view withoutBlanks(std::string_view text) {
  while (std::size_t n = blankAt(text)) text.remove_prefix(n);
  for (;;) {
    std::size_t n = 0;
    for (std::size_t size : {std::size_t{1}, kNoBreakSpace.size(), kNarrowNoBreakSpace.size()}) {
      if (size <= text.size() && blankAt(text.substr(text.size() - size)) == size) n = size;
    }
    if (n == 0) return text;
    text.remove_suffix(n);
  }
}

bool sameLetters(std::string_view text, std::string_view mark) {
  if (text.size() != mark.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != mark[i]) return false;
  }
  return true;
}

// A mark at the front (or, with atEnd, at the back): removed, and its
// currency returned.
std::optional<Currency> takeMark(std::string_view& text, bool atEnd) {
  for (const CurrencyMark& mark : kMarks) {
    if (text.size() < mark.text.size()) continue;
    const std::string_view part =
        atEnd ? text.substr(text.size() - mark.text.size()) : text.substr(0, mark.text.size());
    if (!sameLetters(part, mark.text)) continue;
    text = atEnd ? text.substr(0, text.size() - mark.text.size()) : text.substr(mark.text.size());
    text = withoutBlanks(text);
    return mark.currency;
  }
  return std::nullopt;
}

bool takeSign(std::string_view& text) {
  for (std::string_view minus : {std::string_view("-"), kMinusSign}) {
    if (text.substr(0, minus.size()) == minus) {
      text = withoutBlanks(text.substr(minus.size()));
      return true;
    }
  }
  return false;
}

// The whole part: digits, or groups of three after thousands separators.
// Empty when it is not one; digits otherwise.
bool wholeDigits(std::string_view part, std::string& digits) {
  digits.clear();
  std::size_t group = 0;
  bool grouped = false;
  for (char c : part) {
    if (c == '.' || c == kBlankSeparator) {
      // The first group has one to three digits, every later one three.
      if (group == 0 || (grouped ? group != 3 : group > 3)) return false;
      grouped = true;
      group = 0;
      continue;
    }
    digits += c;
    ++group;
  }
  return group != 0 && (!grouped || group == 3);
}

}  // namespace

std::int64_t digitsValue(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

namespace {

// The figures a list holds by the million: digits, thousands points and a
// decimal comma or point, read in one pass without a copy. False when the
// text is anything else, or wrong: the full reading then decides, and
// words its message. It takes exactly what the full reading takes, with
// the same value (a test holds the two side by side).
bool plainAmount(std::string_view text, bool euro, std::int64_t& units) {
  // At most 18 characters: no run of digits can pass the 64-bit range.
  if (text.empty() || text.size() > 18) return false;
  std::int64_t whole = 0;
  std::size_t significant = 0;  // whole digits after the leading zeros
  std::size_t group = 0;        // digits since the last point
  std::size_t points = 0;
  std::size_t lastPoint = 0;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      whole = whole * 10 + (c - '0');
      if (whole != 0) ++significant;
      ++group;
      continue;
    }
    if (c == ',') break;
    if (c != '.') return false;
    // The first group has one to three digits, every later one three.
    if (group == 0 || (points > 0 ? group != 3 : group > 3)) return false;
    ++points;
    lastPoint = i;
    group = 0;
  }
  std::int64_t cents = 0;
  if (i < text.size()) {  // a comma: one or two decimals after it, nothing else
    const std::string_view decimals = text.substr(i + 1);
    if (group == 0 || (points > 0 && group != 3) || decimals.empty() || decimals.size() > 2 ||
        !euro)
      return false;
    for (char c : decimals) {
      if (c < '0' || c > '9') return false;
      cents = cents * 10 + (c - '0');
    }
    if (decimals.size() == 1) cents *= 10;
  } else if (points == 1 && group >= 1 && group <= 2) {
    // "1220.5": one point with one or two digits after it is a decimal point.
    if (!euro || lastPoint == 0) return false;
    std::int64_t tail = 0;
    for (std::size_t k = lastPoint + 1; k < text.size(); ++k) tail = tail * 10 + (text[k] - '0');
    cents = group == 1 ? tail * 10 : tail;
    for (std::size_t k = 0; k < group; ++k) whole /= 10;
    significant = significant > group ? significant - group : 0;
  } else if (group == 0 || (points > 0 && group != 3)) {
    return false;
  }
  if (significant > kMostWholeDigits) return false;
  units = euro ? whole * 100 + cents : whole;
  return true;
}

}  // namespace

bool parsePlainAmount(std::string_view text, Currency currency, std::int64_t& units) {
  return plainAmount(trimmed(text), currency == Currency::kEuro, units);
}

ParsedNumber parseAmount(std::string_view text, Currency currency) {
  ParsedNumber parsed;
  parsed.ok = plainAmount(trimmed(text), currency == Currency::kEuro, parsed.units);
  if (parsed.ok) return parsed;
  return parseAmountInFull(text, currency);
}

ParsedNumber parseAmountInFull(std::string_view text, Currency currency) {
  const bool euro = currency == Currency::kEuro;
  constexpr std::string_view kWhat = "importo non valido";
  const std::string_view number = withoutBlanks(text);
  if (number.empty()) return refused(number, kWhat, "manca l'importo");

  // A sign and a currency mark, in either order, before the figure; a
  // mark after it.
  std::string_view figure = number;
  bool negative = takeSign(figure);
  std::optional<Currency> marked = takeMark(figure, false);
  if (!negative) negative = takeSign(figure);
  if (!marked) marked = takeMark(figure, true);
  if (marked && *marked != currency) {
    return refused(number, kWhat,
                   "e' in " + std::string(currencyName(*marked)) + ", ma il calcolo e' in " +
                       std::string(currencyName(currency)) + " (un importo non si converte)");
  }
  if (figure.empty()) return refused(number, kWhat, "manca l'importo");

  // Blanks between digits separate thousands, like points.
  std::string plain;
  std::size_t commas = 0;
  std::size_t points = 0;
  while (!figure.empty()) {
    const char c = figure[0];
    if (const std::size_t blank = blankAt(figure)) {
      const bool between = !plain.empty() && isDigit(plain.back()) && blank < figure.size() &&
                           isDigit(figure[blank]);
      if (!between) {
        return refused(number, kWhat, "uno spazio fuori posto (separa le migliaia, tra due cifre)");
      }
      plain += kBlankSeparator;
      figure.remove_prefix(blank);
      continue;
    }
    if (c == ',') {
      ++commas;
    } else if (c == '.') {
      ++points;
    } else if (!isDigit(c)) {
      return refused(number, kWhat,
                     "carattere non ammesso '" + std::string(frontCharacter(figure)) +
                         "' (solo cifre, punti delle migliaia e una virgola)");
    }
    plain += c;
    figure.remove_prefix(1);
  }
  if (commas > 1) return refused(number, kWhat, "piu' di una virgola");

  std::string_view whole = plain;
  std::string_view decimals;
  const std::size_t comma = whole.find(',');
  const std::size_t lastPoint = whole.rfind('.');
  if (comma != std::string_view::npos) {
    if (lastPoint != std::string_view::npos && lastPoint > comma) {
      return refused(number, kWhat, "un punto dopo la virgola");
    }
    decimals = whole.substr(comma + 1);
    whole = whole.substr(0, comma);
    if (decimals.empty()) return refused(number, kWhat, "mancano i decimali dopo la virgola");
    if (decimals.find(kBlankSeparator) != std::string_view::npos) {
      return refused(number, kWhat, "uno spazio fuori posto (separa le migliaia, tra due cifre)");
    }
  } else if (points == 1 && whole.size() - lastPoint - 1 <= 2 && lastPoint + 1 < whole.size() &&
             whole.find(kBlankSeparator, lastPoint) == std::string_view::npos) {
    // "1220.5": a decimal point, as a calculator writes it.
    decimals = whole.substr(lastPoint + 1);
    whole = whole.substr(0, lastPoint);
  }
  std::string digits;
  if (whole.empty()) return refused(number, kWhat, "mancano le cifre prima dei decimali");
  if (!wholeDigits(whole, digits)) {
    return refused(number, kWhat, "punti delle migliaia fuori posto (gruppi di tre cifre)");
  }
  if (!euro && !decimals.empty()) return refused(number, kWhat, "le Lire non hanno decimali");
  if (decimals.size() > 2) return refused(number, kWhat, "al massimo due decimali");
  while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  if (digits.size() > kMostWholeDigits) return refused(number, kWhat, "troppe cifre");

  ParsedNumber parsed;
  parsed.ok = true;
  parsed.units = digitsValue(digits);
  if (euro) {
    std::string cents(decimals);
    cents.resize(2, '0');
    parsed.units = parsed.units * 100 + digitsValue(cents);
  }
  if (negative) parsed.units = -parsed.units;
  return parsed;
}

ParsedNumber parseRate(std::string_view text) {
  constexpr std::string_view kWhat = "aliquota non valida";
  std::string_view rate = trimmed(text);
  if (rate.empty()) return refused(rate, kWhat, "manca l'aliquota");
  if (rate.back() == '%') rate = trimmed(rate.substr(0, rate.size() - 1));
  std::size_t separator = std::string_view::npos;
  for (std::size_t i = 0; i < rate.size(); ++i) {
    const char c = rate[i];
    if (isDigit(c)) continue;
    if ((c == '.' || c == ',') && separator == std::string_view::npos) {
      separator = i;
      continue;
    }
    return refused(rate, kWhat, "si scrive in cifre, con al piu' due decimali (22, 4,5, 10.00)");
  }
  const std::string_view whole = rate.substr(0, separator);
  const std::string_view decimals =
      separator == std::string_view::npos ? std::string_view() : rate.substr(separator + 1);
  if (whole.empty() || (separator != std::string_view::npos && decimals.empty())) {
    return refused(rate, kWhat, "si scrive in cifre, con al piu' due decimali (22, 4,5, 10.00)");
  }
  if (decimals.size() > 2) return refused(rate, kWhat, "al massimo due decimali");
  std::string_view percent = whole;
  while (percent.size() > 1 && percent.front() == '0') percent.remove_prefix(1);
  if (percent.size() > 2) return refused(rate, kWhat, "deve stare tra 0,01 e 99,99");
  std::string fraction(decimals);
  fraction.resize(2, '0');
  const std::int64_t hundredths = digitsValue(percent) * 100 + digitsValue(fraction);
  if (hundredths < 1) return refused(rate, kWhat, "deve stare tra 0,01 e 99,99");
  ParsedNumber parsed;
  parsed.ok = true;
  parsed.units = hundredths;
  return parsed;
}

}  // namespace velmorantis
