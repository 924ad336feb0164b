/*
 * Turns typed text into a count of whole units: an amount into cents or lire, a rate into
 * hundredths of a percent. Both parsers trim the blanks, check the characters and then the
 * structure, and leave through refused at the first check that fails. Only digits that passed
 * these checks reach digitsValue, which tests nothing itself. The limits on length come before the
 * conversion, which keeps the 64-bit arithmetic from overflowing.
 */
#include "calc/amount_syntax.hpp"

namespace velmorantis {

namespace {

// More whole digits than any amount the computation can take.
constexpr std::size_t kMostWholeDigits = 13;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// what: "importo non valido" or "aliquota non valida".
ParsedNumber refused(std::string_view text, std::string_view what, std::string_view reason) {
  ParsedNumber parsed;
  parsed.error = std::string(what) + " \"" + std::string(text) + "\": " + std::string(reason);
  return parsed;
}

// The whole part: digits, or groups of three after thousands points.
// Empty when it is not one; digits otherwise.
bool wholeDigits(std::string_view part, std::string& digits) {
  digits.clear();
  std::size_t group = 0;
  bool grouped = false;
  for (char c : part) {
    if (c == '.') {
      // The first group has one to three digits, every later one three.
      if (group == 0 || (grouped ? group != 3 : group > 3)) return false;
      grouped = true;
      group = 0;
      continue;
    }
    digits += c;
    ++group;
  }
  // The last group has no point after it to trigger the check above, so it is checked here:
  // "1.220" passes, "1.22" and a trailing point do not.
  return group != 0 && (!grouped || group == 3);
}

}  // namespace

// Expects decimal digits only and at most 18 of them, which always fit 64 bits; empty text gives
// 0.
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

ParsedNumber parseAmount(std::string_view text, Currency currency) {
  const bool euro = currency == Currency::kEuro;
  constexpr std::string_view kWhat = "importo non valido";
  const std::string_view number = trimmed(text);
  if (number.empty()) return refused(number, kWhat, "manca l'importo");
  std::size_t commas = 0;
  std::size_t points = 0;
  for (char c : number) {
    if (c == ',') {
      ++commas;
    } else if (c == '.') {
      ++points;
    } else if (!isDigit(c)) {
      return refused(number, kWhat,
                     std::string("carattere non ammesso '") + c +
                         "' (solo cifre, punti delle migliaia e una virgola)");
    }
  }
  if (commas > 1) return refused(number, kWhat, "piu' di una virgola");

  std::string_view whole = number;
  std::string_view decimals;
  const std::size_t comma = number.find(',');
  const std::size_t lastPoint = number.rfind('.');
  if (comma != std::string_view::npos) {
    if (lastPoint != std::string_view::npos && lastPoint > comma) {
      return refused(number, kWhat, "un punto dopo la virgola");
    }
    whole = number.substr(0, comma);
    decimals = number.substr(comma + 1);
    if (decimals.empty()) return refused(number, kWhat, "mancano i decimali dopo la virgola");
  } else if (points == 1 && number.size() - lastPoint - 1 <= 2 && lastPoint + 1 < number.size()) {
    // "1220.5": a decimal point, as a calculator writes it.
    whole = number.substr(0, lastPoint);
    // Only a single point with one or two digits after it gets here: "1220.5" splits into 1220 and
    // 5. "1.220" has three digits after the point and stays a grouped whole number, and "1220." is
    // left whole for wholeDigits to refuse.
    decimals = number.substr(lastPoint + 1);
  }
  std::string digits;
  if (whole.empty()) return refused(number, kWhat, "mancano le cifre prima dei decimali");
  if (!wholeDigits(whole, digits)) {
    return refused(number, kWhat, "punti delle migliaia fuori posto (gruppi di tre cifre)");
  }
  if (!euro && !decimals.empty()) return refused(number, kWhat, "le Lire non hanno decimali");
  // This has to precede the resize to two characters below, which would silently cut a third
  // decimal.
  if (decimals.size() > 2) return refused(number, kWhat, "al massimo due decimali");
  while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  // Counted after the leading zeros are gone, so zeros typed in front do not use up the limit.
  // With 13 digits the count in cents stays below 10^15.
  if (digits.size() > kMostWholeDigits) return refused(number, kWhat, "troppe cifre");

  ParsedNumber parsed;
  parsed.ok = true;
  parsed.units = digitsValue(digits);
  if (euro) {
    std::string cents(decimals);
    // Padding goes on the right, because one decimal means tenths: "1220,5" gives "50" and 122050
    // units, and no decimals give "00".
    cents.resize(2, '0');
    parsed.units = parsed.units * 100 + digitsValue(cents);
  }
  return parsed;
}

ParsedNumber parseRate(std::string_view text) {
  constexpr std::string_view kWhat = "aliquota non valida";
  std::string_view rate = trimmed(text);
  if (rate.empty()) return refused(rate, kWhat, "manca l'aliquota");
  // Trimmed again because blanks may stand before the sign, as in "22 %". A lone "%" leaves empty
  // text, which the check for missing whole digits refuses.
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
  // Two whole digits at most, after leading zeros, cap the rate at 99,99, that is 9999 hundredths.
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
