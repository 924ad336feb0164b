/*
 * Turns input in UTF-16 or Windows-1252 into UTF-8 block by block, and output back into the
 * input's encoding. decodeInput settles the encoding once, from the input's first bytes, then
 * hands each block to the decoder for it; a refusal takes its line and byte from the position kept
 * in the TextCodec. encodeOutput relies on the encoding and mark settled there, so the input's
 * start must be decoded before anything is encoded with the same codec. utf16Text runs the decoder
 * once over a whole text with a codec of its own.
 */
#include "text/text_encoding.hpp"

#include <array>

#include "text/utf8.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Windows-1252 from 0x80 to 0x9F, where it departs from Latin-1; 0 where
// it has no character. Every other byte is the code point of its value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178',
};

std::string_view nameOf(TextEncoding encoding) {
  return encoding == TextEncoding::kWindows1252 ? "Windows-1252" : "UTF-16";
}

// "non e' UTF-16 valido alla riga 3, byte 57: ..."; byte counts from 1.
std::string refusal(const TextCodec& codec, std::size_t offset, std::string_view what) {
  // codec.at counts the bytes before the current block and offset those within it: a, LF, b, LF,
  // 0x81 in a first block give 0 + 4 + 1, byte 5.
  return "non e' " + std::string(nameOf(codec.input)) + " valido alla riga " +
         std::to_string(codec.line) + ", byte " + std::to_string(codec.at + offset + 1) + ": " +
         std::string(what);
}

// Lines are counted on decoded characters, not raw bytes, so a UTF-16 unit such as U+010A, which
// merely contains the byte 0x0A, is no line end.
void put(TextCodec& codec, std::string& utf8, char32_t character) {
  appendUtf8(utf8, character);
  if (character == U'\n') ++codec.line;
}

bool decodeWindows1252(TextCodec& codec, std::string_view data, std::string& utf8,
                       std::string& why) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    char32_t character = byte;
    // 0x80 is entry 0, U+20AC; 0x81 is entry 1, which holds 0 and is refused below.
    if (byte >= 0x80 && byte < 0xA0) character = kWindows1252High[byte - 0x80];
    if (character == 0) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      why = refusal(codec, i,
                    std::string("il byte 0x") + kHex[byte >> 4] + kHex[byte & 15] +
                        ", che Windows-1252 non assegna a nessun carattere");
      return false;
    }
    put(codec, utf8, character);
  }
  codec.at += data.size();
  return true;
}

// The units two bytes at a time; a character cut at the end of the bytes
// waits in carry for the next ones, unless they are the last.
bool decodeUtf16(TextCodec& codec, std::string_view data, bool last, std::string& utf8,
                 std::string& why) {
  const bool little = codec.input == TextEncoding::kUtf16Le;
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(data[i]);
    const auto second = static_cast<unsigned char>(data[i + 1]);
    return static_cast<char32_t>(little ? first | second << 8 : first << 8 | second);
  };
  std::size_t i = 0;
  while (i + 2 <= data.size()) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xDC00 && unit < 0xE000) {
      why = refusal(codec, i, "la seconda meta' di un carattere senza la prima");
      return false;
    }
    if (unit < 0xD800 || unit >= 0xDC00) {
      put(codec, utf8, unit);
      i += 2;
      continue;
    }
    // The second half has not arrived yet: the loop stops before this unit, so its bytes go to
    // carry.
    if (i + 4 > data.size()) break;
    const char32_t low = unitAt(i + 2);
    if (low < 0xDC00 || low >= 0xE000) {
      why = refusal(codec, i, "la prima meta' di un carattere senza la seconda");
      return false;
    }
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    put(codec, utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    i += 4;
  }
  codec.at += i;
  codec.carry.assign(data.substr(i));
  if (last && !codec.carry.empty()) {
    // codec.at has just moved to the first byte left over, so offset 0 points at the cut
    // character: after 6 whole bytes it reports byte 7.
    why = refusal(codec, 0, "il file finisce a meta' di un carattere");
    return false;
  }
  return true;
}

void appendUtf16(std::string& out, char32_t unit, bool little) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  out += little ? low : high;
  out += little ? high : low;
}

char windows1252Byte(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<char>(character);
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    // An entry's index gives its byte back: U+0178 at index 31 becomes 0x9F.
    if (kWindows1252High[i] != 0 && kWindows1252High[i] == character)
      return static_cast<char>(0x80 + i);
  }
  return '?';  // the output holds only what the input had, and ASCII
}

}  // namespace

// False until decodeInput has settled the encoding, because input starts out as UTF-8.
bool transcodes(const TextCodec& codec) { return codec.input != TextEncoding::kUtf8; }

bool decodeInput(TextCodec& codec, std::string_view bytes, bool last, std::string& utf8,
                 std::string& why) {
  std::string joined;
  std::string_view data = bytes;
  if (!codec.carry.empty()) {
    // Joined in a copy, because decodeUtf16 assigns to carry while data is still in use, so data
    // must not point into carry.
    joined = codec.carry + std::string(bytes);
    codec.carry.clear();
    data = joined;
  }
  if (!codec.decided) {
    // A mark is at most three bytes: the first read may bring fewer (a
    // line typed at a terminal) and is held only where they may begin one.
    const bool mayBeMark = kByteOrderMark.starts_with(data) || kUtf16LeMark.starts_with(data) ||
                           kUtf16BeMark.starts_with(data);
    // Once last is set there is nothing to wait for: a lone 0xFF is then decoded as codec.given
    // says.
    if (data.size() < kByteOrderMark.size() && mayBeMark && !last) {
      codec.carry.assign(data);
      return true;
    }
    codec.decided = true;
    codec.input = codec.given;
    // The mark stays in data and is decoded like any other character, so the UTF-8 then begins
    // with EF BB BF.
    if (data.starts_with(kByteOrderMark)) {
      codec.input = TextEncoding::kUtf8;
    } else if (data.starts_with(kUtf16LeMark)) {
      codec.input = TextEncoding::kUtf16Le;
      codec.marked = true;
    } else if (data.starts_with(kUtf16BeMark)) {
      codec.input = TextEncoding::kUtf16Be;
      codec.marked = true;
    }
  }
  switch (codec.input) {
    case TextEncoding::kUtf8:
      utf8.append(data);
      codec.at += data.size();
      return true;
    case TextEncoding::kWindows1252: return decodeWindows1252(codec, data, utf8, why);
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: return decodeUtf16(codec, data, last, utf8, why);
  }
  return true;
}

// Each call decodes its text on its own, so a block must not end inside a UTF-8 character.
void encodeOutput(TextCodec& codec, std::string_view utf8, std::string& out) {
  if (!transcodes(codec)) {
    out.append(utf8);
    return;
  }
  if (utf8.empty()) return;
  const bool utf16 = codec.input != TextEncoding::kWindows1252;
  const bool little = codec.input == TextEncoding::kUtf16Le;
  // A text that brings the mark itself has it encoded by the loop below; adding one here would
  // double it.
  if (codec.marked && !codec.markWritten && !utf8.starts_with(kByteOrderMark))
    appendUtf16(out, 0xFEFF, little);
  codec.markWritten = true;
  for (const char32_t character : decodeUtf8(utf8)) {
    if (!utf16) {
      out += windows1252Byte(character);
    } else if (character < 0x10000) {
      appendUtf16(out, character, little);
    } else {
      // The reverse of decodeUtf16's sum: 0x1F600 leaves 0xF600, which splits into 0xD83D and
      // 0xDE00.
      appendUtf16(out, 0xD800 + ((character - 0x10000) >> 10), little);
      appendUtf16(out, 0xDC00 + ((character - 0x10000) & 0x3FF), little);
    }
  }
}

bool utf16Text(std::string& text, std::string& why) {
  if (!text.starts_with(kUtf16LeMark) && !text.starts_with(kUtf16BeMark)) return true;
  TextCodec codec;
  std::string utf8;
  // Decoded into a separate string, so text keeps its old content when this fails.
  if (!decodeInput(codec, text, true, utf8, why)) return false;
  text = std::move(utf8);
  return true;
}

}  // namespace velmorantis
