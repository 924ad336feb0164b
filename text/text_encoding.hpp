// The encodings exports come in, turned into UTF-8 on the way in and back
// on the way out: UTF-16 (Excel's "Unicode text", known by its byte-order
// mark) and Windows-1252 (Excel's CSV on a Western Windows, where "€" is
// the byte 0x80). The program works in UTF-8 between the two; a file that
// is not valid in its encoding is refused where it stops being so, never
// guessed at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorantis {

enum class TextEncoding : std::uint8_t { kUtf8, kWindows1252, kUtf16Le, kUtf16Be };

// One input and the output written from it.
struct TextCodec {
  TextEncoding given = TextEncoding::kUtf8;  // for an input without a mark
  TextEncoding input = TextEncoding::kUtf8;  // the input's, once its start was seen
  bool decided = false;                      // its start has been seen
  bool marked = false;                       // it began with a UTF-16 mark
  bool markWritten = false;                  // the output has begun with it
  std::string carry;                         // the bytes of a character a block cut off
  std::uint64_t at = 0;                      // bytes of the input before carry
  long line = 1;                             // the input's line at carry
};

// Whether the codec changes any byte: UTF-8 passes through untouched.
bool transcodes(const TextCodec& codec);

// Appends bytes of the input, decoded, to utf8; last: the input ends
// after them. At the input's start its byte-order mark chooses UTF-8 or
// UTF-16 over codec.given. False, with why ("riga 3, byte 57: ..."), at
// the first character not valid in the encoding; nothing of it is
// appended.
bool decodeInput(TextCodec& codec, std::string_view bytes, bool last, std::string& utf8,
                 std::string& why);

// Appends UTF-8 text of the output to out in the input's encoding; a
// UTF-16 input's mark goes before the output's first character.
void encodeOutput(TextCodec& codec, std::string_view utf8, std::string& out);

// A whole text in UTF-16 by its byte-order mark as UTF-8, in place; any
// other text is left as it is. False, with why, when it is not valid.
bool utf16Text(std::string& text, std::string& why);

}  // namespace velmorantis
