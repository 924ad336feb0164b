#include "arithmetic/exact_decimal.hpp"

#include <algorithm>

namespace velmorantis {

namespace {

__extension__ using UnsignedWide = unsigned __int128;

// The largest magnitude a figure may have: 28 integer digits, enough for
// any sum of an invoice's eleven-digit figures, and far from the limit of
// 128 bits so that a sum of a few of them cannot overflow.
constexpr WideInteger kMostScaled = static_cast<WideInteger>(10'000'000'000'000'000ULL) *
                                    static_cast<WideInteger>(100'000'000'000ULL) * kDecimalScale;

UnsignedWide magnitudeOf(WideInteger a) {
  return a < 0 ? ~static_cast<UnsignedWide>(a) + 1 : static_cast<UnsignedWide>(a);
}

// magnitude / divisor rounded half away from zero, with the sign given.
std::optional<ExactDecimal> roundedQuotient(UnsignedWide magnitude, UnsignedWide divisor,
                                            bool negative) {
  UnsignedWide quotient = magnitude / divisor;
  if (magnitude % divisor * 2 >= divisor) ++quotient;
  if (quotient > static_cast<UnsignedWide>(kMostScaled)) return std::nullopt;
  const auto value = static_cast<WideInteger>(quotient);
  return ExactDecimal{negative ? -value : value};
}

// The exact product of two figures' counts, divided by divisor with
// rounding; empty when the product would not fit in 128 bits.
std::optional<ExactDecimal> productOver(ExactDecimal a, ExactDecimal b, UnsignedWide divisor) {
  const UnsignedWide x = magnitudeOf(a.scaled);
  const UnsignedWide y = magnitudeOf(b.scaled);
  if (x != 0 && y > ~static_cast<UnsignedWide>(0) / x) return std::nullopt;
  return roundedQuotient(x * y, divisor, (a.scaled < 0) != (b.scaled < 0));
}

// The digits of a magnitude's whole part and its eight decimals.
void splitDigits(ExactDecimal a, std::string& whole, std::string& decimals) {
  UnsignedWide magnitude = magnitudeOf(a.scaled);
  auto fraction =
      static_cast<unsigned long long>(magnitude % static_cast<UnsignedWide>(kDecimalScale));
  magnitude /= static_cast<UnsignedWide>(kDecimalScale);
  whole.clear();
  do {
    whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  decimals.assign(kExactDecimals, '0');
  for (int k = kExactDecimals - 1; k >= 0; --k) {
    decimals[static_cast<std::size_t>(k)] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  const std::size_t last = decimals.find_last_not_of('0');
  decimals.resize(std::max<std::size_t>(2, last == std::string::npos ? 0 : last + 1));
}

}  // namespace

std::optional<ReadDecimal> readDecimal(std::string_view text) {
  ReadDecimal read;
  if (!text.empty() && text.front() == '-') {
    read.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 11 || !digits(whole) || !digits(fraction) ||
      fraction.size() > static_cast<std::size_t>(kExactDecimals) ||
      (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  WideInteger value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  for (int k = 0; k < kExactDecimals; ++k) {
    const auto index = static_cast<std::size_t>(k);
    value = value * 10 + (index < fraction.size() ? fraction[index] - '0' : 0);
  }
  read.value.scaled = read.negative ? -value : value;
  read.integerDigits = static_cast<int>(whole.size());
  read.decimals = static_cast<int>(fraction.size());
  return read;
}

std::optional<ExactDecimal> multiplied(ExactDecimal a, ExactDecimal b) {
  return productOver(a, b, static_cast<UnsignedWide>(kDecimalScale));
}

std::optional<ExactDecimal> percentOf(ExactDecimal a, ExactDecimal percent) {
  return productOver(a, percent, static_cast<UnsignedWide>(kDecimalScale) * 100);
}

ExactDecimal roundedToCents(ExactDecimal a) {
  constexpr auto kCent = static_cast<UnsignedWide>(kDecimalScale / 100);
  // The quotient of a figure that fits always fits again.
  const ExactDecimal cents = *roundedQuotient(magnitudeOf(a.scaled), kCent, a.scaled < 0);
  return {cents.scaled * static_cast<WideInteger>(kCent)};
}

std::string italianText(ExactDecimal a) {
  std::string whole;
  std::string decimals;
  splitDigits(a, whole, decimals);
  std::string text = a.scaled < 0 ? "-" : "";
  for (std::size_t k = 0; k < whole.size(); ++k) {
    if (k > 0 && (whole.size() - k) % 3 == 0) text += '.';
    text += whole[k];
  }
  return text + "," + decimals;
}

std::string plainText(ExactDecimal a) {
  std::string whole;
  std::string decimals;
  splitDigits(a, whole, decimals);
  return (a.scaled < 0 ? "-" : "") + whole + "." + decimals;
}

}  // namespace velmorantis
