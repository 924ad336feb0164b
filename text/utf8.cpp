#include "text/utf8.hpp"

namespace velmorantis {

namespace {

struct Lead {
  std::size_t length;       // 0: never a lead byte
  unsigned char low, high;  // range of the second byte; later ones are 80..BF
};

// The ranges of well-formed sequences, by their first byte.
Lead leadOf(unsigned char c) {
  if (c < 0x80) return {1, 0, 0};
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};  // below A0 would be overlong
  if (c == 0xED) return {3, 0x80, 0x9F};  // A0 and up would be surrogates
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};  // below 90 would be overlong
  if (c == 0xF4) return {4, 0x80, 0x8F};  // 90 and up would pass U+10FFFF
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};  // continuation bytes, C0, C1 and F5..FF
}

}  // namespace

Utf8Sequence frontUtf8(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  const Lead lead = leadOf(first);
  if (lead.length == 0) return {Utf8Sequence::kInvalid, 1, 0};
  if (lead.length == 1) return {Utf8Sequence::kValid, 1, first};
  char32_t code = first & (0xFFu >> (lead.length + 1));
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i >= bytes.size()) return {Utf8Sequence::kIncomplete, i, 0};
    const auto next = static_cast<unsigned char>(bytes[i]);
    const unsigned char low = i == 1 ? lead.low : 0x80;
    const unsigned char high = i == 1 ? lead.high : 0xBF;
    if (next < low || next > high) return {Utf8Sequence::kInvalid, i, 0};
    code = (code << 6) | (next & 0x3Fu);
  }
  return {Utf8Sequence::kValid, lead.length, code};
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = frontUtf8(text);
    out += sequence.status == Utf8Sequence::kValid ? sequence.codePoint : U'\uFFFD';
    text.remove_prefix(sequence.length);
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace velmorantis
