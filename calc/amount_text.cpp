#include "calc/amount_text.hpp"

#include <array>
#include <string_view>

namespace velmorantis {

namespace {

constexpr std::size_t kSlotCount = 41;  // slots 1..40; slot 0 unused

// The full text of each currency, left to right: a digit is the slot
// number counted from the right, any other character a separator.
constexpr std::array<int, 14> kEuroLayout = {11, 10, 9, -'.', 8, 7, 6, -'.', 5, 4, 3, -',', 2, 1};
constexpr std::array<int, 14> kLireLayout = {11, 10, -'.', 9, 8, 7, -'.', 6, 5, 4, -'.', 3, 2, 1};

}  // namespace

std::string formatAmount(const CalculatorState& state, std::string_view digits) {
  return formatAmount(digits, state.marks[0] == 1);
}

std::string formatAmount(std::string_view digits, bool euro) {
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

}  // namespace velmorantis
