#include "arithmetic/amount_syntax.hpp"

#include <optional>

#include "arithmetic/amount_text.hpp"
#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

// Inside a figure, a blank that separates thousands stands as this byte,
// which no text carries: it groups like a point, but is never a decimal point.
constexpr char kBlankSeparator = '\x01';

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// Whole digits past this many cannot be an amount that is read.
constexpr std::size_t kMostWholeDigits = 14;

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

// What is wrong with the figure itself, once signs, marks and blanks are
// set aside.
enum class Fault : std::uint8_t {
  kNone,
  kNotPlain,  // a character other than a digit, a point or a comma: for the full reading
  kTwoMarks,
  kGroupAfterMark,
  kNoDecimals,
  kMisplacedBlank,
  kNoWholeDigits,
  kGrouping,
  kLireDecimals,
  kTooManyDecimals,
  kTooManyDigits,
};

struct Figure {
  Fault fault = Fault::kNone;
  std::int64_t units = 0;
  PointUse point = PointUse::kNone;
};

// The figure's grammar, the one both ways into parseAmount share: digits,
// the two separators and, from the full reading (withBlanks), blanks
// between digits as kBlankSeparator. One pass finds the decimal part, one
// reads the whole part with its groups.
Figure readFigure(std::string_view plain, bool euro, DecimalMark mark, bool withBlanks) {
  const char decimal = decimalChar(mark);
  const char group = mark == DecimalMark::kComma ? '.' : ',';
  constexpr std::size_t kNone = std::string_view::npos;
  if (plain.empty()) return {Fault::kNotPlain};
  std::size_t marks = 0;
  std::size_t markAt = kNone;
  std::size_t groups = 0;
  std::size_t lastGroup = kNone;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    if (isAsciiDigit(c) || (withBlanks && c == kBlankSeparator)) continue;
    if (c == decimal) {
      if (marks++ == 0) markAt = i;
    } else if (c == group) {
      ++groups;
      lastGroup = i;
    } else {
      return {Fault::kNotPlain};
    }
  }
  if (marks > 1) return {Fault::kTwoMarks};
  std::string_view whole = plain;
  std::string_view decimals;
  PointUse point = PointUse::kNone;
  if (markAt != kNone) {
    if (lastGroup != kNone && lastGroup > markAt) return {Fault::kGroupAfterMark};
    decimals = plain.substr(markAt + 1);
    whole = plain.substr(0, markAt);
    if (decimals.empty()) return {Fault::kNoDecimals};
    if (decimals.find(kBlankSeparator) != kNone) return {Fault::kMisplacedBlank};
    if (mark == DecimalMark::kPoint) point = PointUse::kDecimal;
  } else if (mark == DecimalMark::kComma && groups == 1 && lastGroup + 1 < plain.size() &&
             plain.size() - lastGroup - 1 <= 2 && plain.find(kBlankSeparator, lastGroup) == kNone) {
    // "1220.5": a decimal point, as a calculator writes it.
    decimals = plain.substr(lastGroup + 1);
    whole = plain.substr(0, lastGroup);
    point = PointUse::kDecimal;
  }
  if (whole.empty()) return {Fault::kNoWholeDigits};

  // The first group has one to three digits, every later one three.
  std::int64_t value = 0;
  std::size_t significant = 0;  // whole digits after the leading zeros
  std::size_t run = 0;          // digits since the last separator
  bool grouped = false;
  for (char c : whole) {
    if (c == group || c == kBlankSeparator) {
      if (run == 0 || (grouped ? run != 3 : run > 3)) return {Fault::kGrouping};
      grouped = true;
      if (c == '.') point = PointUse::kThousands;
      run = 0;
      continue;
    }
    ++run;
    if (significant <= kMostWholeDigits) {
      value = value * 10 + (c - '0');
      if (value != 0) ++significant;
    }
  }
  if (run == 0 || (grouped && run != 3)) return {Fault::kGrouping};
  if (!euro && !decimals.empty()) return {Fault::kLireDecimals};
  // A point-decimal export may write a third decimal, always a zero.
  if (decimals.size() > 2 &&
      (mark == DecimalMark::kComma || decimals.find_first_not_of('0', 2) != kNone))
    return {Fault::kTooManyDecimals};
  if (significant > kMostWholeDigits) return {Fault::kTooManyDigits};
  std::int64_t units = value;
  if (euro) {
    const std::int64_t tenths = decimals.empty() ? 0 : decimals[0] - '0';
    const std::int64_t hundredths = decimals.size() < 2 ? 0 : decimals[1] - '0';
    units = value * 100 + tenths * 10 + hundredths;
  }
  if (units > kMostAmountUnits) return {Fault::kTooManyDigits};
  return {Fault::kNone, units, point};
}

// Why a figure is not one, with the names of its separators.
std::string faultReason(Fault fault, Currency currency, DecimalMark mark) {
  const bool comma = mark == DecimalMark::kComma;
  switch (fault) {
    case Fault::kNone:
    case Fault::kNotPlain: return {};
    case Fault::kTwoMarks: return comma ? "piu' di una virgola" : "piu' di un punto";
    case Fault::kGroupAfterMark:
      return comma ? "un punto dopo la virgola" : "una virgola dopo il punto";
    case Fault::kNoDecimals:
      return comma ? "mancano i decimali dopo la virgola" : "mancano i decimali dopo il punto";
    case Fault::kMisplacedBlank:
      return "uno spazio fuori posto (separa le migliaia, tra due cifre)";
    case Fault::kNoWholeDigits: return "mancano le cifre prima dei decimali";
    case Fault::kGrouping:
      return std::string(comma ? "punti" : "virgole") +
             " delle migliaia fuori posto (gruppi di tre cifre)";
    case Fault::kLireDecimals: return "le Lire non hanno decimali";
    case Fault::kTooManyDecimals: return "al massimo due decimali";
    case Fault::kTooManyDigits:
      return "troppe cifre (al piu' " + amountWithCurrency(kMostAmountUnits, currency) + ")";
  }
  return {};
}

// what: "importo non valido" or "aliquota non valida".
ParsedNumber refused(std::string_view text, std::string_view what, std::string_view reason) {
  ParsedNumber parsed;
  parsed.error = std::string(what) + " \"" + std::string(text) + "\": " + std::string(reason);
  return parsed;
}

constexpr std::string_view kNoAmount = "importo non valido";

ParsedNumber parsedFigure(const Figure& figure, std::string_view number, Currency currency,
                          DecimalMark mark) {
  if (figure.fault != Fault::kNone)
    return refused(number, kNoAmount, faultReason(figure.fault, currency, mark));
  ParsedNumber parsed;
  parsed.ok = true;
  parsed.units = figure.units;
  parsed.point = figure.point;
  return parsed;
}

// The bytes of one character at the front: a whole UTF-8 sequence, or a
// single byte that begins none.
std::string_view frontCharacter(std::string_view text) {
  const Utf8Sequence sequence = frontUtf8(text);
  return text.substr(0, sequence.status == Utf8Sequence::kValid ? sequence.length : 1);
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
    if (asciiLower(text[i]) != mark[i]) return false;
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

// The sign of a figure, written once: "+" or a minus before it, a minus
// after it as a bank writes a debit, or parentheses around it.
struct Sign {
  bool written = false;
  bool negative = false;

  void takeFront(std::string_view& text) {
    if (written) return;
    for (std::string_view sign : {std::string_view("+"), std::string_view("-"), kMinusSign}) {
      if (text.substr(0, sign.size()) == sign) {
        take(sign != "+");
        text = withoutBlanks(text.substr(sign.size()));
        return;
      }
    }
  }
  void takeBack(std::string_view& text) {
    if (written) return;
    for (std::string_view minus : {std::string_view("-"), kMinusSign}) {
      if (text.size() >= minus.size() && text.substr(text.size() - minus.size()) == minus) {
        take(true);
        text = withoutBlanks(text.substr(0, text.size() - minus.size()));
        return;
      }
    }
  }
  void takeParentheses(std::string_view& text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return;
    take(true);
    text = withoutBlanks(text.substr(1, text.size() - 2));
  }
  void take(bool minus) {
    written = true;
    negative = minus;
  }
};

}  // namespace

std::int64_t digitsValue(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

ParsedNumber parseAmount(std::string_view text, Currency currency, DecimalMark mark) {
  const bool euro = currency == Currency::kEuro;
  // Digits and separators alone need no search for signs, marks and
  // blanks; the plainest of them, nearly every figure of a list, not even
  // the full reading of the figure.
  const std::string_view plainText = trimmed(text);
  Figure quick;
  if (plainFigure(plainText, euro, mark, quick.units, quick.point))
    return parsedFigure(quick, plainText, currency, mark);
  const Figure read = readFigure(plainText, euro, mark, false);
  if (read.fault != Fault::kNotPlain) return parsedFigure(read, plainText, currency, mark);

  const std::string_view number = withoutBlanks(text);
  if (number.empty()) return refused(number, kNoAmount, "manca l'importo");

  // A sign and a currency mark, in either order, before the figure; a
  // mark and a sign after it, in either order; or parentheses around it.
  std::string_view figure = number;
  Sign sign;
  sign.takeParentheses(figure);
  sign.takeFront(figure);
  std::optional<Currency> marked = takeMark(figure, false);
  sign.takeFront(figure);
  sign.takeBack(figure);
  if (!marked) marked = takeMark(figure, true);
  sign.takeBack(figure);
  if (marked && *marked != currency) {
    return refused(number, kNoAmount,
                   "e' in " + std::string(currencyName(*marked)) + ", ma il calcolo e' in " +
                       std::string(currencyName(currency)) + " (un importo non si converte)");
  }
  if (figure.empty()) return refused(number, kNoAmount, "manca l'importo");

  // Blanks between digits separate thousands, like points.
  std::string plain;
  while (!figure.empty()) {
    const char c = figure[0];
    if (const std::size_t blank = blankAt(figure)) {
      const bool between = !plain.empty() && isAsciiDigit(plain.back()) && blank < figure.size() &&
                           isAsciiDigit(figure[blank]);
      if (!between) {
        return refused(number, kNoAmount,
                       "uno spazio fuori posto (separa le migliaia, tra due cifre)");
      }
      plain += kBlankSeparator;
      figure.remove_prefix(blank);
      continue;
    }
    if (!isAsciiDigit(c) && c != ',' && c != '.') {
      return refused(
          number, kNoAmount,
          "carattere non ammesso '" + std::string(frontCharacter(figure)) +
              (mark == DecimalMark::kComma ? "' (solo cifre, punti delle migliaia e una virgola)"
                                           : "' (solo cifre, virgole delle migliaia e un punto)"));
    }
    plain += c;
    figure.remove_prefix(1);
  }
  ParsedNumber parsed = parsedFigure(readFigure(plain, euro, mark, true), number, currency, mark);
  parsed.sign = sign.written;
  if (sign.negative) parsed.units = -parsed.units;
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
    if (isAsciiDigit(c)) continue;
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
