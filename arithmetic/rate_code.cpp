/*
 * Turns the text of a rate into one signed integer and back into its name. Parsing tries the
 * exempt word, the table of codes and the forms of zero, then leaves the rest to parseRate. Both
 * directions count on the table's order, since index i is stored as -1 - i.
 */
#include "arithmetic/rate_code.hpp"

#include "arithmetic/derivation.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// N2.2 stands at index 3 and so is -4; an entry inserted before it would change that number.
constexpr std::string_view kNatureCodes[] = {
    "N1", "N2", "N2.1", "N2.2", "N3",   "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6", "N4",
    "N5", "N6", "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8", "N6.9", "N7",
};
// The last of the 24 codes sorts at 24, the lowest rate at 101.
static_assert(rateCodeOrder(-static_cast<int>(std::size(kNatureCodes))) < rateCodeOrder(1));

constexpr std::string_view kExemptWord = "esente";

}  // namespace

std::span<const std::string_view> natureCodes() { return kNatureCodes; }

namespace {

bool sameLetters(std::string_view text, std::string_view word) {
  // Without this test "n2" would match N2.1 by its first two letters.
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != asciiLower(word[i])) return false;
  }
  return true;
}

}  // namespace

ParsedNumber parseRateCode(std::string_view text) {
  const std::string_view rate = trimmed(text);
  ParsedNumber parsed;
  parsed.ok = true;
  parsed.units = kExemptRate;
  // A word or a code begins with a letter; a rate, the field of nearly
  // every record, goes straight to the numbers.
  if (!rate.empty() && !isAsciiDigit(rate.front())) {
    if (sameLetters(rate, kExemptWord)) return parsed;
    for (std::size_t i = 0; i < std::size(kNatureCodes); ++i) {
      if (sameLetters(rate, kNatureCodes[i])) {
        parsed.units = -1 - static_cast<std::int64_t>(i);
        return parsed;
      }
    }
  }
  // "0", "0,00", "0 %": exempt, where a rate would be refused.
  std::string_view number = rate;
  if (!number.empty() && number.back() == '%')
    number = trimmed(number.substr(0, number.size() - 1));
  // "0,00" is nothing but zeros and marks; "0,5" has a 5 and goes on to parseRate.
  if (!number.empty() && number.front() == '0' &&
      number.find_first_not_of("0.,") == std::string_view::npos)
    return parsed;
  parsed = parseRate(rate);
  if (!parsed.ok) parsed.error += " (oppure 0, esente o un codice natura da N1 a N7)";
  return parsed;
}

std::string rateCodeName(int rate, DecimalMark mark) {
  if (rate == kExemptRate) return std::string(kExemptWord);
  // Undoes -1 - i: -4 gives index 3. A rate below -24 would fall outside the table.
  if (rate < 0) return std::string(kNatureCodes[static_cast<std::size_t>(-1 - rate)]);
  std::string name = rateText(rate);
  if (mark == DecimalMark::kPoint) {
    for (char& c : name) c = c == ',' ? '.' : c;
  }
  return name;
}

}  // namespace velmorantis
