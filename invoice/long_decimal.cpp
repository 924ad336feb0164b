/*
 * Does exact arithmetic on decimal figures held as a sign, a count in 32-bit limbs and a number of
 * decimals. A figure starts from an ExactDecimal, grows through multiplyBy and add, and is then
 * compared by within or rounded by roundedToCents or italianText. The helpers that add or compare
 * look only at signs and limbs, so both figures must first be brought to the same decimals.
 * multiplyBy and add leave the caller's figure untouched on failure: one checks the room before
 * writing, the other works on a copy.
 */
#include "invoice/long_decimal.hpp"

#include <algorithm>

namespace velmorantis {

namespace {

__extension__ using UnsignedWide = unsigned __int128;
using Limbs = std::array<std::uint32_t, LongDecimal::kLimbs>;

constexpr std::uint32_t kBillion = 1'000'000'000;
// The most decimals a figure may carry: an ExactDecimal brought to that
// many still fits the room, so that every comparison can align the two.
constexpr int kMostDecimals = 340;

// Keeps the form compareMagnitudes relies on: the top limb in use is not zero, and zero itself has
// no limbs and no minus.
void trim(LongDecimal& a) {
  while (a.used > 0 && a.limbs[a.used - 1] == 0) --a.used;
  if (a.used == 0) a.negative = false;
}

// a's magnitude times factor; false when it has no room.
bool multiplySmall(LongDecimal& a, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < a.used; ++k) {
    const std::uint64_t product = std::uint64_t{a.limbs[k]} * factor + carry;
    a.limbs[k] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) {
    if (a.used == LongDecimal::kLimbs) return false;
    a.limbs[a.used++] = static_cast<std::uint32_t>(carry);
  }
  return true;
}

// a's magnitude divided by divisor; the remainder.
std::uint32_t divideSmall(LongDecimal& a, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t k = a.used; k-- > 0;) {
    const std::uint64_t part = (remainder << 32) | a.limbs[k];
    a.limbs[k] = static_cast<std::uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  // Clears the sign of a quotient of zero, which is why roundedTo and italianText note the sign
  // beforehand.
  trim(a);
  return static_cast<std::uint32_t>(remainder);
}

// a times 10^count, its decimals raised as much; false when it has no room.
bool scaledUp(LongDecimal& a, int count) {
  // Nine digits at a time, since 10^9 is the largest power of ten a limb holds: a count of 20
  // multiplies by 10^9, 10^9 and 10^2. Setting a.decimals is left to the caller.
  for (; count > 0; count -= 9) {
    std::uint32_t power = 1;
    for (int k = 0; k < std::min(count, 9); ++k) power *= 10;
    if (!multiplySmall(a, power)) return false;
  }
  return true;
}

int compareMagnitudes(const LongDecimal& a, const LongDecimal& b) {
  if (a.used != b.used) return a.used < b.used ? -1 : 1;
  for (std::size_t k = a.used; k-- > 0;) {
    if (a.limbs[k] != b.limbs[k]) return a.limbs[k] < b.limbs[k] ? -1 : 1;
  }
  return 0;
}

// a + b for two figures of the same decimals; false when it has no room.
bool addAligned(LongDecimal& a, const LongDecimal& b) {
  if (a.negative == b.negative) {
    std::uint64_t carry = 0;
    const std::size_t most = std::max(a.used, b.used);
    for (std::size_t k = 0; k < most; ++k) {
      const std::uint64_t sum =
          std::uint64_t{k < a.used ? a.limbs[k] : 0} + (k < b.used ? b.limbs[k] : 0) + carry;
      a.limbs[k] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    a.used = most;
    if (carry != 0) {
      if (a.used == LongDecimal::kLimbs) return false;
      a.limbs[a.used++] = 1;
    }
    return true;
  }
  // Opposite signs: the smaller magnitude taken from the larger.
  const bool aLarger = compareMagnitudes(a, b) >= 0;
  // One of these is a itself, so the result is built apart and copied in after the loop.
  const LongDecimal& larger = aLarger ? a : b;
  const LongDecimal& smaller = aLarger ? b : a;
  Limbs result{};
  std::int64_t borrow = 0;
  for (std::size_t k = 0; k < larger.used; ++k) {
    std::int64_t difference =
        std::int64_t{larger.limbs[k]} - (k < smaller.used ? smaller.limbs[k] : 0) - borrow;
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += std::int64_t{1} << 32;
    result[k] = static_cast<std::uint32_t>(difference);
  }
  a.negative = larger.negative;
  a.used = larger.used;
  a.limbs = result;
  trim(a);
  return true;
}

// b with a's decimals (never fewer than eight).
LongDecimal alignedTo(ExactDecimal b, const LongDecimal& a) {
  // b has at most 128 bits and 10^332, the largest factor, takes 1103: together 1231 of the 1280
  // bits there are, so scaledUp cannot fail here.
  LongDecimal aligned = longDecimal(b);
  // kMostDecimals leaves the room this needs.
  scaledUp(aligned, a.decimals - kExactDecimals);
  aligned.decimals = a.decimals;
  return aligned;
}

// a rounded half away from zero to the given decimals (no more than it has).
LongDecimal roundedTo(LongDecimal a, int decimals) {
  int dropped = a.decimals - decimals;
  if (dropped <= 0) return a;
  const bool negative = a.negative;
  // Drops all but the last unwanted digit by truncation, as that digit alone decides the rounding:
  // 1,23456789 to two decimals loses five digits, leaving 1234, and the 4 then leaves 123.
  for (; dropped > 1; dropped -= std::min(dropped - 1, 9)) {
    std::uint32_t power = 1;
    for (int k = 0; k < std::min(dropped - 1, 9); ++k) power *= 10;
    divideSmall(a, power);
  }
  const std::uint32_t digit = divideSmall(a, 10);
  if (digit >= 5) {
    LongDecimal one;
    one.limbs[0] = 1;
    one.used = 1;
    // With equal signs addAligned grows the magnitude, so the rounding goes away from zero even
    // when a has just become zero: -0,006 becomes -0,01.
    one.negative = a.negative = negative;
    addAligned(a, one);  // a has just lost a digit's room
  }
  a.negative = negative && a.used > 0;
  a.decimals = decimals;
  return a;
}

}  // namespace

LongDecimal longDecimal(ExactDecimal a) {
  LongDecimal result;
  result.negative = a.scaled < 0;
  // Complement plus one in unsigned arithmetic gives the magnitude of the most negative count too,
  // whose plain negation would overflow.
  UnsignedWide magnitude =
      a.scaled < 0 ? ~static_cast<UnsignedWide>(a.scaled) + 1 : static_cast<UnsignedWide>(a.scaled);
  while (magnitude != 0) {
    result.limbs[result.used++] = static_cast<std::uint32_t>(magnitude);
    magnitude >>= 32;
  }
  return result;
}

bool multiplyBy(LongDecimal& a, ExactDecimal factor, int extraDecimals) {
  // The decimals add up: 100 less 10 percent is a count of 10^10 times one of 9 x 10^9, with 8 + 8
  // + 2 decimals, so 9 x 10^19 over 10^18, which is 90.
  const int decimals = a.decimals + kExactDecimals + extraDecimals;
  if (decimals > kMostDecimals) return false;
  const LongDecimal b = longDecimal(factor);
  std::array<std::uint32_t, LongDecimal::kLimbs + 4> product{};
  for (std::size_t i = 0; i < a.used; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.used; ++j) {
      // The largest product of two limbs plus two full limbs is exactly 2^64 - 1, so the sum fits.
      const std::uint64_t part = std::uint64_t{a.limbs[i]} * b.limbs[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(part);
      carry = part >> 32;
    }
    product[i + b.used] = static_cast<std::uint32_t>(carry);
  }
  std::size_t used = a.used == 0 || b.used == 0 ? 0 : a.used + b.used;
  while (used > 0 && product[used - 1] == 0) --used;
  if (used > LongDecimal::kLimbs) return false;
  std::copy_n(product.begin(), LongDecimal::kLimbs, a.limbs.begin());
  a.used = used;
  a.negative = a.negative != b.negative;
  a.decimals = decimals;
  trim(a);
  return true;
}

bool add(LongDecimal& a, ExactDecimal b) {
  LongDecimal sum = a;
  if (!addAligned(sum, alignedTo(b, a))) return false;
  a = sum;
  return true;
}

bool within(const LongDecimal& a, ExactDecimal b, ExactDecimal tolerance) {
  LongDecimal difference = a;
  // A difference with no room is far past any tolerance.
  if (!addAligned(difference, alignedTo(-b, a))) return false;
  return compareMagnitudes(difference, alignedTo(absolute(tolerance), a)) <= 0;
}

std::optional<ExactDecimal> roundedToCents(const LongDecimal& a) {
  LongDecimal cents = roundedTo(a, 2);
  // Turns cents into a count of eight decimals, 1235 into 1235000000 for 12,35; a figure beyond
  // three limbs is refused.
  if (!scaledUp(cents, kExactDecimals - 2) || cents.used > 3) return std::nullopt;
  UnsignedWide magnitude = 0;
  for (std::size_t k = cents.used; k-- > 0;) magnitude = (magnitude << 32) | cents.limbs[k];
  if (magnitude >> 126 != 0) return std::nullopt;
  const auto value = static_cast<WideInteger>(magnitude);
  return ExactDecimal{cents.negative ? -value : value};
}

std::string italianText(const LongDecimal& a) {
  LongDecimal rest = roundedTo(a, kExactDecimals);
  const bool negative = rest.negative;
  if (rest.used <= 3) {  // an ExactDecimal's count: written as every other figure is
    UnsignedWide magnitude = 0;
    for (std::size_t k = rest.used; k-- > 0;) magnitude = (magnitude << 32) | rest.limbs[k];
    const auto count = static_cast<WideInteger>(magnitude);
    return italianText(ExactDecimal{negative ? -count : count});
  }
  std::string digits;  // least significant first
  do {
    std::uint32_t part = divideSmall(rest, kBillion);
    // All nine digits are written, zeros too, because a lower part's leading zeros stand inside
    // the figure; the loop below strips those of the top part.
    for (int k = 0; k < 9; ++k) {
      digits += static_cast<char>('0' + part % 10);
      part /= 10;
    }
  } while (rest.used > 0);
  while (digits.size() > static_cast<std::size_t>(kExactDecimals) + 1 && digits.back() == '0') {
    digits.pop_back();
  }
  const std::string ordered(digits.rbegin(), digits.rend());
  const std::size_t point = ordered.size() - kExactDecimals;
  std::string decimals = ordered.substr(point);
  const std::size_t last = decimals.find_last_not_of('0');
  // At least two decimals stay: 50000000 gives 50, and 84500400 gives 845004.
  decimals.resize(std::max<std::size_t>(2, last == std::string::npos ? 0 : last + 1));
  std::string text = negative ? "-" : "";
  for (std::size_t k = 0; k < point; ++k) {
    // A point goes in where the integer digits left are a multiple of three: 73983 gets one at k =
    // 2.
    if (k > 0 && (point - k) % 3 == 0) text += '.';
    text += ordered[k];
  }
  return text + "," + decimals;
}

}  // namespace velmorantis
