/*
 * Checks the UTF-8 decoder at the edges of its ranges and the encoder by round trip. A table gives
 * frontUtf8 byte strings with the status, length and code point expected, and a sweep then tries
 * single high bytes. The second test runs whole texts through decodeUtf8, which advances by the
 * lengths the first test pins down, and feeds appendUtf8's output back into it.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorantis {
namespace {

TEST(Utf8, JudgesTheFrontOfTheBytesByTheUnicodeRules) {
  using S = Utf8Sequence;
  struct Row {
    const char* name;
    std::string bytes;
    S::Status status;
    // For an invalid row this is how far decodeUtf8 skips: E2 94 41 gives 2, so the 41 is judged
    // afresh as a letter.
    std::size_t length;
    // Compared for valid rows only; the others carry 0 as filler.
    char32_t codePoint;
  };
  // A hex escape takes in every hex digit that follows, so a literal is split before an A that
  // must stay a byte of its own.
  const Row rows[] = {
      {"ASCII", "A", S::kValid, 1, U'A'},
      {"NUL", std::string(1, '\0'), S::kValid, 1, 0},
      {"largest 1 byte", "\x7F", S::kValid, 1, 0x7F},
      {"smallest 2 bytes", "\xC2\x80", S::kValid, 2, 0x80},
      {"largest 2 bytes", "\xDF\xBF", S::kValid, 2, 0x7FF},
      {"smallest 3 bytes", "\xE0\xA0\x80", S::kValid, 3, 0x800},
      {"box drawing", "\xE2\x94\x80", S::kValid, 3, 0x2500},
      {"last before surrogates", "\xED\x9F\xBF", S::kValid, 3, 0xD7FF},
      {"first after surrogates", "\xEE\x80\x80", S::kValid, 3, 0xE000},
      {"largest 3 bytes", "\xEF\xBF\xBF", S::kValid, 3, 0xFFFF},
      {"smallest 4 bytes", "\xF0\x90\x80\x80", S::kValid, 4, 0x10000},
      {"largest code point", "\xF4\x8F\xBF\xBF", S::kValid, 4, 0x10FFFF},
      {"overlong 2 bytes C0", "\xC0\x80", S::kInvalid, 1, 0},
      {"overlong 2 bytes C1", "\xC1\xBF", S::kInvalid, 1, 0},
      {"overlong 3 bytes", "\xE0\x9F\xBF", S::kInvalid, 1, 0},
      {"overlong 4 bytes", "\xF0\x8F\xBF\xBF", S::kInvalid, 1, 0},
      {"first surrogate", "\xED\xA0\x80", S::kInvalid, 1, 0},
      {"last surrogate", "\xED\xBF\xBF", S::kInvalid, 1, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", S::kInvalid, 1, 0},
      {"lone continuation", "\x80", S::kInvalid, 1, 0},
      {"last continuation", "\xBF", S::kInvalid, 1, 0},
      {"F5 lead", "\xF5\x80\x80\x80", S::kInvalid, 1, 0},
      {"F8 lead", "\xF8\x88\x80\x80\x80", S::kInvalid, 1, 0},
      {"FE lead", "\xFE", S::kInvalid, 1, 0},
      {"FF lead", "\xFF", S::kInvalid, 1, 0},
      {"2 bytes cut after 1", "\xC3", S::kIncomplete, 1, 0},
      {"3 bytes cut after 2", "\xE2\x94", S::kIncomplete, 2, 0},
      {"4 bytes cut after 3", "\xF0\x9F\x98", S::kIncomplete, 3, 0},
      {"ASCII where a continuation belongs",
       "\xE2"
       "A",
       S::kInvalid, 1, 0},
      {"bad third byte",
       "\xE2\x94"
       "A",
       S::kInvalid, 2, 0},
      {"bad fourth byte",
       "\xF0\x9F\x98"
       "A",
       S::kInvalid, 3, 0},
      {"a new lead where a continuation belongs", "\xC3\xC3\xA0", S::kInvalid, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Utf8Sequence sequence = frontUtf8(row.bytes);
    EXPECT_EQ(sequence.status, row.status);
    EXPECT_EQ(sequence.length, row.length);
    if (row.status == S::kValid) {
      EXPECT_EQ(sequence.codePoint, row.codePoint);
    }
  }
  // Every byte from 80 on, alone: the beginning of a longer character, or
  // a byte that can never begin one.
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    // C1 alone is invalid, while C2 alone is incomplete; both report length 1.
    const bool neverLead = lead < 0xC2 || lead > 0xF4;
    const Utf8Sequence alone = frontUtf8(std::string(1, static_cast<char>(lead)));
    EXPECT_EQ(alone.status, neverLead ? S::kInvalid : S::kIncomplete) << std::hex << lead;
    EXPECT_EQ(alone.length, 1u);
  }
}

TEST(Utf8, TextsDecodeWithOneReplacementForEachBadSequenceAndRoundTrip) {
  // E2 94 stops at the b and yields one U+FFFD, not two, and the b survives. F0 9F runs into the
  // end of the text and also yields one.
  EXPECT_EQ(decodeUtf8("a\xE2\x94"
                       "b\xFF"
                       "c\xF0\x9F"),
            U"a\uFFFDb\uFFFDc\uFFFD");
  // These glyphs take two, three and four bytes, so each multibyte branch of appendUtf8 runs.
  const std::u32string glyphs = U"─│┌┐└┘┬┴┼═█àé\U0010FFFF";
  std::string encoded;
  for (char32_t glyph : glyphs) appendUtf8(encoded, glyph);
  EXPECT_EQ(decodeUtf8(encoded), glyphs);
}

}  // namespace
}  // namespace velmorantis
