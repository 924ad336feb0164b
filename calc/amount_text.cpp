#include "calc/amount_text.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace velmorantis {

namespace {

// The digit slots a text is composed from: 1..40, counted from the
// right; slot 0 is never used, and no caller passes more than 40 digits.
constexpr std::size_t kSlotCount = 41;

// The full text of each currency, left to right: a digit is the slot
// number counted from the right, any other character a separator.
constexpr std::array<int, kAmountTextWidth> kEuroLayout = {11,   10, 9, -'.', 8,    7, 6,
                                                           -'.', 5,  4, 3,    -',', 2, 1};
constexpr std::array<int, kAmountTextWidth> kLireLayout = {11, 10, -'.', 9,    8, 7, -'.',
                                                           6,  5,  4,    -'.', 3, 2, 1};

// The digits of a count of units, without sign.
std::string_view magnitudeDigits(std::int64_t units, std::array<char, 24>& buffer) {
  // Taken unsigned, so that the most negative count has a magnitude too.
  const std::uint64_t magnitude =
      units < 0 ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
  const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude).ptr;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

}  // namespace

std::string formatAmount(std::string_view digits, Currency currency) {
  const bool euro = currency == Currency::kEuro;
  // Leading zeros go until three digits remain in Euro and one in Lire.
  const std::size_t keep = euro ? 3 : 1;
  while (digits.size() > keep && digits.front() == '0') digits.remove_prefix(1);

  std::string number(digits);
  if (euro && !number.empty() && number.size() < 3) number.insert(0, 3 - number.size(), '0');

  std::array<char, kSlotCount> slots{};  // '\0' = empty
  for (std::size_t k = 1; k <= number.size() && k < kSlotCount; ++k) {
    slots[k] = number[number.size() - k];
  }

  std::string text;
  for (int piece : euro ? kEuroLayout : kLireLayout) {
    if (piece < 0) {
      text += static_cast<char>(-piece);
    } else if (slots[static_cast<std::size_t>(piece)] != '\0') {
      text += slots[static_cast<std::size_t>(piece)];
    }
  }

  // Separators of the groups without digits piled up at the left.
  const std::string_view leading = euro ? "..," : "...";
  for (std::size_t k = 3; k >= 1; --k) {
    if (text.compare(0, k, leading.substr(0, k)) == 0) text.erase(0, k);
  }

  text.insert(0, kAmountTextWidth, ' ');
  return text.substr(text.size() - kAmountTextWidth);
}

std::string amountText(std::int64_t units, Currency currency) {
  std::array<char, 24> buffer{};
  std::string text = formatAmount(magnitudeDigits(units, buffer), currency);
  if (units < 0) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) text[first - 1] = '-';
  }
  return text;
}

char* putPlainUnits(char* at, std::int64_t units, Currency currency) {
  // Two digits at a time from the right, straight into place once the
  // length is known: a list writes three of these for each of its lines.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (units < 0) *at++ = '-';
  std::uint64_t magnitude =
      units < 0 ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
  const bool euro = currency == Currency::kEuro;
  // Decimal digits from the binary length: log10(2) is about 1233 / 4096,
  // and one comparison settles the estimate.
  static constexpr std::uint64_t kPowers[] = {1ULL,
                                              10ULL,
                                              100ULL,
                                              1000ULL,
                                              10000ULL,
                                              100000ULL,
                                              1000000ULL,
                                              10000000ULL,
                                              100000000ULL,
                                              1000000000ULL,
                                              10000000000ULL,
                                              100000000000ULL,
                                              1000000000000ULL,
                                              10000000000000ULL,
                                              100000000000000ULL,
                                              1000000000000000ULL,
                                              10000000000000000ULL,
                                              100000000000000000ULL,
                                              1000000000000000000ULL,
                                              10000000000000000000ULL};
  const auto estimate = static_cast<std::size_t>(std::bit_width(magnitude) * 1233 >> 12);
  std::size_t digits = estimate + (magnitude >= kPowers[estimate] ? 1 : 0);
  if (digits == 0) digits = 1;
  if (euro && digits < 3) digits = 3;  // "0,05"
  char* end = at + digits + (euro ? 1 : 0);
  char* first = end;
  const auto pair = [&](std::uint64_t two) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * two, 2);
  };
  if (euro) {
    pair(magnitude % 100);
    *--first = ',';
    magnitude /= 100;
  }
  while (magnitude >= 100) {
    pair(magnitude % 100);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    pair(magnitude);
  } else if (first > at) {
    *--first = static_cast<char>('0' + magnitude);
  }
  return end;
}

void appendPlainUnits(std::string& out, std::int64_t units, Currency currency) {
  char text[kMostPlainUnits];
  out.append(text, static_cast<std::size_t>(putPlainUnits(text, units, currency) - text));
}

}  // namespace velmorantis
