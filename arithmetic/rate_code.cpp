#include "arithmetic/rate_code.hpp"

#include "arithmetic/derivation.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kNatureCodes[] = {
    "N1", "N2", "N2.1", "N2.2", "N3",   "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6", "N4",
    "N5", "N6", "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8", "N6.9", "N7",
};
static_assert(rateCodeOrder(-static_cast<int>(std::size(kNatureCodes))) < rateCodeOrder(1));

constexpr std::string_view kExemptWord = "esente";

}  // namespace

std::span<const std::string_view> natureCodes() { return kNatureCodes; }

ParsedNumber parseRateCode(std::string_view text) {
  const std::string_view rate = trimmed(text);
  const std::string lowered = asciiLowered(rate);
  ParsedNumber parsed;
  parsed.ok = true;
  parsed.units = kExemptRate;
  if (lowered == kExemptWord) return parsed;
  for (std::size_t i = 0; i < std::size(kNatureCodes); ++i) {
    if (lowered == asciiLowered(kNatureCodes[i])) {
      parsed.units = -1 - static_cast<std::int64_t>(i);
      return parsed;
    }
  }
  // "0", "0,00", "0 %": exempt, where a rate would be refused.
  std::string_view number = rate;
  if (!number.empty() && number.back() == '%')
    number = trimmed(number.substr(0, number.size() - 1));
  if (!number.empty() && number.find_first_not_of("0.,") == std::string_view::npos &&
      number.find('0') != std::string_view::npos)
    return parsed;
  parsed = parseRate(rate);
  if (!parsed.ok) parsed.error += " (oppure 0, esente o un codice natura da N1 a N7)";
  return parsed;
}

std::string rateCodeName(int rate, DecimalMark mark) {
  if (rate == kExemptRate) return std::string(kExemptWord);
  if (rate < 0) return std::string(kNatureCodes[static_cast<std::size_t>(-1 - rate)]);
  std::string name = rateText(rate);
  if (mark == DecimalMark::kPoint) {
    for (char& c : name) c = c == ',' ? '.' : c;
  }
  return name;
}

}  // namespace velmorantis
