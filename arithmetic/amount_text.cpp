#include "arithmetic/amount_text.hpp"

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

// The digits the form's text has room for.
constexpr std::size_t kShownDigits = 11;

// The digits of a count of units, without sign.
std::string_view magnitudeDigits(std::int64_t units, std::array<char, 24>& buffer) {
  const char* end =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude(units)).ptr;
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
  const std::string_view digits = magnitudeDigits(units, buffer);
  std::string text;
  if (digits.size() <= kShownDigits) {
    text = formatAmount(digits, currency);
  } else {
    // Past what the form shows: every digit, grouped the same way.
    const std::size_t decimals = currency == Currency::kEuro ? 2 : 0;
    const std::size_t whole = digits.size() - decimals;
    for (std::size_t i = 0; i < whole; ++i) {
      if (i > 0 && (whole - i) % 3 == 0) text += '.';
      text += digits[i];
    }
    if (decimals > 0) text += "," + std::string(digits.substr(whole));
    text.insert(0, 1, ' ');
  }
  if (units < 0) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) text[first - 1] = '-';
  }
  return text;
}

std::string amountWithCurrency(std::int64_t units, Currency currency) {
  const std::string text = amountText(units, currency);
  return text.substr(text.find_first_not_of(' ')) + " " + std::string(currencyName(currency));
}

void appendPlainUnits(std::string& out, std::int64_t units, Currency currency, char decimalMark) {
  char text[kMostPlainUnits];
  out.append(text,
             static_cast<std::size_t>(putPlainUnits(text, units, currency, decimalMark) - text));
}

}  // namespace velmorantis
