#include "books/group_order.hpp"

#include <algorithm>

#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// A run of digits compares as the first digit does against other bytes.
constexpr unsigned char kDigitCode = '0';

int byCode(unsigned char a, unsigned char b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::string_view digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isAsciiDigit(text[end])) ++end;
  return text.substr(at, end - at);
}

// Two runs of digits by their value, however long.
int byValue(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

namespace {

// The order of two keys from the first byte where they differ, when that
// byte settles it: keys of a register in their order, one after the
// other, mostly differ in one digit of a number of as many. 0 when it
// does not.
int byFirstDifference(std::string_view a, std::string_view b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at < shorter && a[at] == b[at]) ++at;
  if (at == shorter) return 0;
  const bool digitA = isAsciiDigit(a[at]);
  const bool digitB = isAsciiDigit(b[at]);
  // Two other bytes: any run of digits before them ended alike.
  if (!digitA && !digitB)
    return byCode(static_cast<unsigned char>(a[at]), static_cast<unsigned char>(b[at]));
  if (!digitA || !digitB) return 0;
  // Two digits of one run, whose digits before them, the same in both,
  // hold one that is not zero: the longer run is the larger number, and
  // of two as long the digit here decides.
  std::size_t from = at;
  bool nonZero = false;
  while (from > 0 && isAsciiDigit(a[from - 1])) {
    --from;
    nonZero = nonZero || a[from] != '0';
  }
  if (!nonZero) return 0;
  const std::size_t runA = digitsAt(a, at).size();
  const std::size_t runB = digitsAt(b, at).size();
  if (runA != runB) return runA < runB ? -1 : 1;
  return byCode(static_cast<unsigned char>(a[at]), static_cast<unsigned char>(b[at]));
}

}  // namespace

int compareKeys(std::string_view a, std::string_view b) {
  if (const int order = byFirstDifference(a, b); order != 0) return order;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = isAsciiDigit(a[i]);
    const bool digitB = isAsciiDigit(b[j]);
    if (digitA && digitB) {
      const std::string_view runA = digitsAt(a, i);
      const std::string_view runB = digitsAt(b, j);
      if (const int order = byValue(runA, runB); order != 0) return order;
      i += runA.size();
      j += runB.size();
      continue;
    }
    const auto codeA = digitA ? kDigitCode : static_cast<unsigned char>(a[i]);
    const auto codeB = digitB ? kDigitCode : static_cast<unsigned char>(b[j]);
    if (const int order = byCode(codeA, codeB); order != 0) return order;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

KeyPrefix keyPrefix(std::string_view key) {
  unsigned char form[16] = {};
  std::size_t size = 0;
  const auto put = [&](unsigned char byte) {
    if (size < sizeof form) form[size++] = byte;
  };
  for (std::size_t i = 0; i < key.size() && size < sizeof form;) {
    if (!isAsciiDigit(key[i])) {
      put(static_cast<unsigned char>(key[i++]));
      continue;
    }
    std::string_view run = digitsAt(key, i);
    i += run.size();
    run.remove_prefix(std::min(run.find_first_not_of('0'), run.size()));
    put(kDigitCode);
    // A length below 255 in one byte, a longer one after 255 in eight,
    // high first: shorter runs, smaller numbers, first.
    if (run.size() < 255) {
      put(static_cast<unsigned char>(run.size()));
    } else {
      put(255);
      for (int shift = 56; shift >= 0; shift -= 8)
        put(static_cast<unsigned char>(static_cast<std::uint64_t>(run.size()) >> shift));
    }
    for (char digit : run) put(static_cast<unsigned char>(digit));
  }
  KeyPrefix prefix;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix.high = prefix.high << 8 | form[i];
    prefix.low = prefix.low << 8 | form[8 + i];
  }
  return prefix;
}

}  // namespace velmorantis
