#include "console/key_decoder.hpp"

#include "console/key_codes.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velmorantis {
namespace {

constexpr std::int64_t kMs = 1'000'000;

KeyCode ext(char code) { return extendedKey(code); }
const KeyCode kEsc{kEscKey};

std::vector<KeyCode> drain(KeyQueue& queue) { return {queue.begin(), queue.end()}; }

// Feeds the chunks a few milliseconds apart, then lets a long quiet settle
// whatever is still pending.
std::vector<KeyCode> decode(const std::vector<std::string>& chunks, std::int64_t gapNs = 5 * kMs) {
  KeyDecoder decoder;
  KeyQueue keys;
  std::int64_t now = 1000 * kMs;
  for (const std::string& chunk : chunks) {
    decodeBytes(decoder, chunk, now, keys);
    now += gapNs;
  }
  decodeQuiet(decoder, now + 2000 * kMs, keys);
  return drain(keys);
}

struct Case {
  std::string bytes;
  std::vector<KeyCode> keys;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"\x1b[A", {ext(scan::kUp)}},
      {"\x1b[B", {ext(scan::kDown)}},
      {"\x1b[C", {ext(scan::kRight)}},
      {"\x1b[D", {ext(scan::kLeft)}},
      {"\x1bOA", {ext(scan::kUp)}},
      {"\x1bOB", {ext(scan::kDown)}},
      {"\x1b[1;5A", {ext(scan::kUp)}},
      {"\x1b[1;2B", {ext(scan::kDown)}},
      {"\x1bOp", {"0"}},
      {"\x1bOy", {"9"}},
      {"\x1bOM", {"\r"}},
      {"\r", {"\r"}},
      {"\n", {"\r"}},
      {"\r\n", {"\r"}},
      {"\r\r", {"\r", "\r"}},
      {"0123456789", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {" ", {" "}},
      {"\x1b", {kEsc}},
      {"\x1b\x1b", {kEsc, kEsc}},
      {"\x1b\x1b[A", {kEsc, ext(scan::kUp)}},
      {"a\x1b[Ab", {"a", ext(scan::kUp), "b"}},
      {"\x1b[15~", {ext(scan::function(5))}},  // F5
      {"\x1b[3~", {ext(scan::kDelete)}},       // Delete
      {"\x1bOP", {ext(scan::function(1))}},    // F1
      // A bracketed paste is one key that holds its text, whatever is in it.
      {"\x1b[200~5\x1b[201~", {pasteKey("5")}},
      {"\x1b[200~1.220,50 \xe2\x82\xac\x1b[201~9", {pasteKey("1.220,50 \xe2\x82\xac"), "9"}},
      {"\x1b[200~\x1b[A\x1b\r3\x1b[20\x1b[201~", {pasteKey("\x1b[A\x1b\r3\x1b[20")}},
      {"\x1b[200~\x1b[201~", {pasteKey("")}},
      {"\x1b[200~" + std::string(100, '7') + "\x1b[201~\r",
       {pasteKey(std::string(100, '7')), "\r"}},
      {"\x1b[<0;10;20M", {}},  // mouse report
      {"\x1b[M !!7", {"7"}},   // legacy mouse report and its three bytes
      {"\x1b[?1;2c", {}},      // a terminal's answer
      // Answers about the terminal's colours, however late: no digit of them is a key.
      {"\x1b]11;rgb:0000/0000/0000\x1b\\7", {"7"}},
      {"\x1b]4;12;rgb:5c5c/5c5c/ffff\a\r", {"\r"}},
      {"\x1b]10;rgb:e5e5/e5e5/e5e5\x1b[A", {ext(scan::kUp)}},  // cut short by a key
      // Ended by a lone ESC, as rxvt-unicode does, before the next answer.
      {"\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b[?1;2c5", {"5"}},
      {"\x1b[" + std::string(100, '1') + "A8", {"8"}},  // over-long: cut off, resynchronised
      {"\x1bx", {}},                                    // Alt-x is no Esc
      {"\xc3\xa0", {"\xc3\xa0"}},                       // one UTF-8 character, one key
      {"\xe2\x82\xac", {"\xe2\x82\xac"}},
      {"\xff"
       "1",
       {"1"}},
      {"\xc3(", {"("}},
      {"\xc0\xaf", {}},      // overlong form
      {"\xed\xa0\x80", {}},  // surrogate
      {std::string("\0", 1), {}},
  };
  return table;
}

TEST(KeyCodes, AreThePcScanCodes) {
  // The handlers and the decoder use the names; what they stand for is the
  // keyboard's own numbering, checked here once against the numbers.
  const std::pair<char, int> codes[] = {
      {scan::kUp, 72},     {scan::kDown, 80},     {scan::kLeft, 75},       {scan::kRight, 77},
      {scan::kHome, 71},   {scan::kEnd, 79},      {scan::kInsert, 82},     {scan::kDelete, 83},
      {scan::kPageUp, 73}, {scan::kPageDown, 81}, {scan::function(1), 59}, {scan::function(10), 68},
      {scan::kF11, 0x85},  {scan::kF12, 0x86},
  };
  for (const auto& [name, number] : codes) {
    EXPECT_EQ(static_cast<unsigned char>(name), number);
  }
  EXPECT_EQ(kEnterKey, "\r");
  EXPECT_EQ(kEscKey, "\x1b");
}

TEST(KeyDecoder, DecodesEveryCaseWholeAndSplitAtEveryPoint) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(decode({c.bytes}), c.keys);
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE(split);
      EXPECT_EQ(decode({c.bytes.substr(0, split), c.bytes.substr(split)}), c.keys);
    }
    // One byte per read, each 30 ms after the other: within both deadlines.
    std::vector<std::string> bytes;
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(decode(bytes, 30 * kMs), c.keys);
  }
}

TEST(KeyDecoder, ALoneEscWaitsForItsQuietTime) {
  KeyDecoder decoder;
  KeyQueue keys;
  decodeBytes(decoder, "\x1b", 0, keys);
  EXPECT_EQ(decoderDeadline(decoder), kEscQuietNs);
  decodeQuiet(decoder, 39 * kMs, keys);
  EXPECT_TRUE(keys.empty());
  decodeQuiet(decoder, 40 * kMs, keys);
  EXPECT_EQ(drain(keys), std::vector<KeyCode>{kEsc});
  EXPECT_EQ(decoderDeadline(decoder), INT64_MAX);
}

// Reads and looks that found nothing, with the time of each: what the
// program saw, in order.
struct Look {
  std::int64_t atMs;
  std::string bytes;  // empty: a look that found nothing
};

TEST(KeyDecoder, OnlyALookThatFoundNothingSettlesWhatIsPending) {
  struct Row {
    const char* what;
    std::vector<Look> looks;
    std::vector<KeyCode> keys;
  };
  const Row rows[] = {
      // A busy program looked again only after 0.8 s: what was waiting then
      // is the rest of the arrow, not a lone Esc and two letters.
      {"arrow read late", {{0, "\x1b"}, {800, "[A"}}, {ext(scan::kUp)}},
      {"arrow read late, then quiet", {{0, "\x1b"}, {800, "[A"}, {900, ""}}, {ext(scan::kUp)}},
      {"SS3 arrow read late", {{0, "\x1bO"}, {600, "A"}}, {ext(scan::kUp)}},
      {"quiet too soon", {{0, "\x1b"}, {39, ""}, {45, "[B"}}, {ext(scan::kDown)}},
      {"a lone Esc", {{0, "\x1b"}, {40, ""}}, {kEsc}},
      {"Esc, quiet, then letters", {{0, "\x1b"}, {50, ""}, {60, "[A"}}, {kEsc, "[", "A"}},
      {"a begun sequence waits longer", {{0, "\x1b["}, {400, ""}, {450, "A"}}, {ext(scan::kUp)}},
      {"past its gap it is dropped", {{0, "\x1bO"}, {600, ""}, {610, "A"}}, {"A"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    KeyDecoder decoder;
    KeyQueue keys;
    for (const Look& look : row.looks) {
      if (look.bytes.empty()) {
        decodeQuiet(decoder, look.atMs * kMs, keys);
      } else {
        decodeBytes(decoder, look.bytes, look.atMs * kMs, keys);
      }
    }
    EXPECT_EQ(drain(keys), row.keys);
  }
}

// Every key is a character, an extended code or one whole UTF-8 character.
bool wellFormed(const KeyCode& key) {
  if (isPasteKey(key)) return pastedText(key).size() <= kMostPasted;
  if (key.size() == 1) return key[0] != '\0';
  if (key.size() == 2 && key[0] == '\0') return true;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  return length == key.size();
}

TEST(KeyDecoder, GarbageNeverYieldsMalformedKeys) {
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder decoder;
    KeyQueue keys;
    std::int64_t now = 0;
    for (int chunk = 0; chunk < 8; ++chunk) {
      std::string bytes;
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) {
        // Lean on the bytes that start and shape sequences.
        const unsigned pick = random() % 4;
        bytes += pick == 0   ? '\x1b'
                 : pick == 1 ? "[O;1~M"[random() % 6]
                             : static_cast<char>(random());
      }
      decodeBytes(decoder, bytes, now, keys);
      now += static_cast<std::int64_t>(random() % 100) * kMs;
    }
    decodeQuiet(decoder, now + 2000 * kMs, keys);
    for (const KeyCode& key : keys) ASSERT_TRUE(wellFormed(key)) << ::testing::PrintToString(key);
    ASSERT_TRUE(decoder.pending.empty());
  }
}

}  // namespace
}  // namespace velmorantis
