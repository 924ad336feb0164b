// Exports as Windows writes them: UTF-16 by its mark and Windows-1252 by
// choice, decoded on the way in and encoded back on the way out, through
// the codec alone and through the list and register modes.
#include "text/text_encoding.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/command_run.hpp"

namespace velmorantis {
namespace {

// Takes the units one by one without checking pairs, so a test can also build half a character
// that stands alone. U+FEFF becomes FF FE, the little-endian mark.
std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The high byte goes first, so U+FEFF becomes FE FF and the codec takes the input as big-endian.
std::string utf16be(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

// One text field serves both outcomes, so a table row can state either the decoded text or the
// exact refusal.
struct Decoded {
  bool ok;
  std::string text;  // the UTF-8, or the refusal
};

// The input decoded whole, or fed a byte at a time when split.
Decoded decoded(const std::string& input, TextEncoding given, bool split) {
  TextCodec codec;
  codec.given = given;
  std::string utf8;
  std::string why;
  if (!split) {
    if (!decodeInput(codec, input, true, utf8, why)) return {false, why};
    return {true, utf8};
  }
  for (std::size_t i = 0; i < input.size(); ++i) {
    // last stays false even for the final byte, so an unfinished mark or character has to wait in
    // carry from one call to the next.
    if (!decodeInput(codec, input.substr(i, 1), false, utf8, why)) return {false, why};
  }
  // The empty last call makes the codec settle what it still holds: a lone 0xFF comes out
  // unchanged as UTF-8, while half a UTF-16 character is refused.
  if (!decodeInput(codec, {}, true, utf8, why)) return {false, why};
  return {true, utf8};
}

// Each row is decoded whole and a byte at a time against one expected result, so neither the text
// nor the line and byte of a refusal may depend on where the input was cut.
TEST(TextEncoding, EachEncodingDecodesToUtf8OrIsRefusedWhereItStopsBeingValid) {
  constexpr auto kUtf8 = TextEncoding::kUtf8;
  constexpr auto k1252 = TextEncoding::kWindows1252;
  constexpr auto kUtf16 = TextEncoding::kUtf16Le;
  struct Row {
    const char* name;
    std::string input;
    TextEncoding given;
    Decoded result;
  };
  const Row rows[] = {
      {"UTF-8 passes as it is, bad bytes too",
       "\xE2\x82\xAC 1\n\xFF",
       kUtf8,
       {true, "\xE2\x82\xAC 1\n\xFF"}},
      {"Windows-1252: the Euro mark and accents",
       "\x80 1,00;Caff\xE8\r\n",
       k1252,
       {true, "€ 1,00;Caffè\r\n"}},
      {"Windows-1252: every byte of 0x80 to 0x9F it has",
       "\x8A\x91\x92\x96\x97\x9F",
       k1252,
       {true, "Š‘’–—Ÿ"}},
      {"Windows-1252: a byte it has no character for",
       "a\nb\n\x81",
       k1252,
       {false,
        "non e' Windows-1252 valido alla riga 3, byte 5: il byte 0x81, che Windows-1252 non "
        "assegna a nessun carattere"}},
      {"UTF-16 LE by its mark, whatever was chosen",
       utf16le(u"\uFEFF€ 1\r\n"),
       k1252,
       {true, "\xEF\xBB\xBF€ 1\r\n"}},
      {"UTF-16 BE by its mark",
       utf16be(u"\uFEFFa\tb\n"),
       kUtf8,
       {true,
        "\xEF\xBB\xBF"
        "a\tb\n"}},
      {"UTF-16 without a mark where chosen", utf16le(u"Caffè"), kUtf16, {true, "Caffè"}},
      {"UTF-16: a character outside the BMP",
       utf16le(u"\uFEFF\U0001F600"),
       kUtf8,
       {true, "\xEF\xBB\xBF\U0001F600"}},
      {"a UTF-8 mark wins over the choice", "\xEF\xBB\xBF\x80", k1252, {true, "\xEF\xBB\xBF\x80"}},
      {"UTF-16: a first half alone",
       utf16le(u"\uFEFFa\nb") + utf16le(u"\xD83D") + utf16le(u"c"),
       kUtf8,
       {false,
        "non e' UTF-16 valido alla riga 2, byte 9: la prima meta' di un carattere senza la "
        "seconda"}},
      {"UTF-16: a second half alone",
       utf16le(u"\uFEFF") + utf16le(u"\xDE00"),
       kUtf8,
       {false,
        "non e' UTF-16 valido alla riga 1, byte 3: la seconda meta' di un carattere senza la "
        "prima"}},
      {"UTF-16: an odd byte at the end",
       utf16le(u"\uFEFFab") + "c",
       kUtf8,
       {false,
        "non e' UTF-16 valido alla riga 1, byte 7: il file finisce a meta' di un carattere"}},
      {"UTF-16: a first half at the very end",
       utf16le(u"\uFEFF\xD83D"),
       kUtf8,
       {false,
        "non e' UTF-16 valido alla riga 1, byte 3: il file finisce a meta' di un carattere"}},
      {"too short for a mark", "\xFF", kUtf8, {true, "\xFF"}},
  };
  for (const Row& row : rows) {
    for (const bool split : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (split ? ", a byte at a time" : ", whole"));
      const Decoded got = decoded(row.input, row.given, split);
      EXPECT_EQ(got.ok, row.result.ok);
      EXPECT_EQ(got.text, row.result.text);
    }
  }
}

// What was decoded goes back byte for byte, the mark first where the
// input had one even if the output does not begin with it.
TEST(TextEncoding, WhatWasDecodedIsEncodedBackByteForByte) {
  std::string every1252;
  // Starts at 1 because the decoder refuses a zero byte as well; the five values left out are
  // those with a 0 in kWindows1252High.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
      every1252 += static_cast<char>(byte);
  }
  struct Row {
    const char* name;
    std::string input;
    TextEncoding given;
  };
  const Row rows[] = {
      {"every character of Windows-1252", every1252, TextEncoding::kWindows1252},
      {"UTF-16 LE with its mark", utf16le(u"\uFEFFdata\timporto\r\nCaffè\t€ 1\U0001F600\r\n"),
       TextEncoding::kUtf8},
      {"UTF-16 BE with its mark", utf16be(u"\uFEFFa;b\n"), TextEncoding::kUtf8},
      {"UTF-16 without a mark", utf16le(u"a;b\r\n"), TextEncoding::kUtf16Le},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextCodec codec;
    codec.given = row.given;
    std::string utf8;
    std::string why;
    // An assertion that stops the test, since encoding back depends on the encoding and mark that
    // decoding left in the codec.
    ASSERT_TRUE(decodeInput(codec, row.input, true, utf8, why)) << why;
    std::string back;
    // Two calls on one codec check that the mark is written only once. The cut at 5 falls between
    // characters in each row: after five ASCII characters, or after the mark's three bytes and two
    // ASCII characters. In the row without a mark nothing is left, so the second call gets an
    // empty text.
    encodeOutput(codec, utf8.substr(0, 5), back);
    encodeOutput(codec, utf8.substr(5), back);
    EXPECT_EQ(back, row.input);
  }
  TextCodec codec;
  std::string utf8;
  std::string why;
  ASSERT_TRUE(decodeInput(codec, utf16le(u"\uFEFF1\r\n"), true, utf8, why));
  std::string out;
  // In the rows above the mark came through as part of the text; here encodeOutput has to add it
  // from what the codec remembers.
  encodeOutput(codec, "importo;totale\r\n", out);  // a list's output has no mark of its own
  EXPECT_EQ(out, utf16le(u"\uFEFFimporto;totale\r\n"));
}

TEST(TextEncoding, AWholeTextInUtf16IsUtf8AfterwardsAndAnyOtherIsLeftAlone) {
  std::string text = utf16le(u"\uFEFF--lire\r\n");
  std::string why;
  EXPECT_TRUE(utf16Text(text, why));
  EXPECT_EQ(text, "\xEF\xBB\xBF--lire\r\n");
  // Without a UTF-16 mark the function returns before decoding, so the text must come back
  // unchanged.
  text = "--lire\n";
  EXPECT_TRUE(utf16Text(text, why));
  EXPECT_EQ(text, "--lire\n");
  // The bytes are FF FE 00 DC: the lone second half follows the two bytes of the mark, hence byte
  // 3.
  text = utf16le(u"\uFEFF") + utf16le(u"\xDC00");
  EXPECT_FALSE(utf16Text(text, why));
  EXPECT_EQ(why,
            "non e' UTF-16 valido alla riga 1, byte 3: la seconda meta' di un carattere senza la "
            "prima");
}

using support::Printed;

// Runs whole command lines and compares status, output and messages, so the codec is tested
// together with the modes that use it. The output is compared as raw bytes in the input's
// encoding, the messages as UTF-8.
TEST(TextEncoding, ListsAndRegistersAreWrittenBackInTheirOwnEncoding) {
  const std::vector<std::string> tabs = {
      "--totale",           "-",        "--colonna",    "importo",
      "--colonna-aliquota", "aliquota", "--separatore", "tab"};
  const std::vector<std::string> semicolons = {
      "--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota"};
  std::vector<std::string> cp1252 = semicolons;
  // Windows-1252 has no mark to be known by, so it must be chosen by option; the UTF-16 rows go
  // without the option because their mark decides.
  cp1252.insert(cp1252.end(), {"--codifica", "cp1252"});
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    Printed printed;
  };
  const Row rows[] = {
      {"Excel's Unicode text: UTF-16 with tabs and CRLF",
       tabs,
       utf16le(u"\uFEFFdata\timporto\taliquota\r\n2026-12-01\t€ 122,00\t22\r\n"
               u"2026-12-02\tCaffè\t10\r\n"),
       {1,
        utf16le(
            u"\uFEFFdata\timporto\taliquota\timponibile\tiva\ttotale\r\n"
            u"2026-12-01\t€ 122,00\t22\t100,00\t22,00\t122,00\r\n2026-12-02\tCaffè\t10\t\t\t\r\n"),
        "riga 3: importo non valido \"Caffè\": carattere non ammesso 'C' (solo cifre, punti delle "
        "migliaia e una virgola)\n"}},
      {"Excel's CSV: Windows-1252, the fields byte for byte",
       cp1252,
       "importo;aliquota;nota\r\n\x80 122,00;22;Caff\xE8\r\n",
       {0,
        "importo;aliquota;nota;imponibile;iva;totale\r\n\x80 "
        "122,00;22;Caff\xE8;100,00;22,00;122,00\r\n",
        ""}},
      {"a list in UTF-16: its rows too, with the mark, ending as a list's do",
       {"--totale", "-", "--aliquota", "22"},
       utf16le(u"\uFEFF€ 122\r\n"),
       {0, utf16le(u"\uFEFFimporto;imponibile;iva;totale\n€ 122;100,00;22,00;122,00\n"), ""}},
      {"a register not valid UTF-16: refused at its line and byte",
       tabs,
       utf16le(u"\uFEFFimporto\taliquota\r\n122\t22\r\n") + utf16le(u"\xD800"),
       {1,
        utf16le(u"\uFEFFimporto\taliquota\timponibile\tiva\ttotale\r\n122\t22\t100,00\t22,00\t122,"
                u"00\r\n"),
        "velmorantis: l'ingresso non e' UTF-16 valido alla riga 3, byte 55: il file finisce a "
        "meta' di un carattere\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Printed printed = support::runCommandLine(row.arguments, row.input);
    EXPECT_EQ(printed.status, row.printed.status);
    EXPECT_EQ(printed.out, row.printed.out);
    EXPECT_EQ(printed.err, row.printed.err);
  }
}

}  // namespace
}  // namespace velmorantis
