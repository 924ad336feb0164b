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

std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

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
      // Every "ESC [ n ~" key, and numbers that name none (16 and 22 were
      // skipped by VT220 keyboards; 201 ends a paste that never began).
      {"\x1b[1~", {ext(scan::kHome)}},
      {"\x1b[2~", {ext(scan::kInsert)}},
      {"\x1b[3~", {ext(scan::kDelete)}},
      {"\x1b[4~", {ext(scan::kEnd)}},
      {"\x1b[5~", {ext(scan::kPageUp)}},
      {"\x1b[6~", {ext(scan::kPageDown)}},
      {"\x1b[7~", {ext(scan::kHome)}},
      {"\x1b[8~", {ext(scan::kEnd)}},
      {"\x1b[11~", {ext(scan::function(1))}},
      {"\x1b[12~", {ext(scan::function(2))}},
      {"\x1b[13~", {ext(scan::function(3))}},
      {"\x1b[14~", {ext(scan::function(4))}},
      {"\x1b[15~", {ext(scan::function(5))}},
      {"\x1b[17~", {ext(scan::function(6))}},
      {"\x1b[18~", {ext(scan::function(7))}},
      {"\x1b[19~", {ext(scan::function(8))}},
      {"\x1b[20~", {ext(scan::function(9))}},
      {"\x1b[21~", {ext(scan::function(10))}},
      {"\x1b[23~", {ext(scan::kF11)}},
      {"\x1b[24~", {ext(scan::kF12)}},
      {"\x1b[3;5~", {ext(scan::kDelete)}},  // with a modifier
      {"\x1b[~", {}},
      {"\x1b[0~", {}},
      {"\x1b[9~", {}},
      {"\x1b[10~", {}},
      {"\x1b[16~", {}},
      {"\x1b[22~", {}},
      {"\x1b[25~", {}},
      {"\x1b[32~", {}},
      {"\x1b[201~", {}},
      {"\x1b[1000002~", {}},
      {"\x1bOP", {ext(scan::function(1))}},  // F1
      // A bracketed paste is one key that holds its text, whatever is in it.
      {"\x1b[200~5\x1b[201~", {pasteKey("5")}},
      {"\x1b[200~1.220,50 \xe2\x82\xac\x1b[201~9", {pasteKey("1.220,50 \xe2\x82\xac"), "9"}},
      {"\x1b[200~\x1b[A\x1b\r3\x1b[20\x1b[201~", {pasteKey("\x1b[A\x1b\r3\x1b[20")}},
      {"\x1b[200~\x1b[201~", {pasteKey("")}},
      // At most 64 bytes are kept: a longer paste is NUL, the mark, NUL.
      {"\x1b[200~" + std::string(63, '7') + "\x1b[201~",
       {std::string("\0\xFF", 2) + std::string(63, '7')}},
      {"\x1b[200~" + std::string(64, '7') + "\x1b[201~",
       {std::string("\0\xFF", 2) + std::string(64, '7')}},
      {"\x1b[200~" + std::string(65, '7') + "\x1b[201~", {std::string("\0\xFF\0", 3)}},
      {"\x1b[200~" + std::string(100, '7') + "\x1b[201~\r", {std::string("\0\xFF\0", 3), "\r"}},
      {"\x1b[<0;10;20M", {}},  // mouse report
      {"\x1b[M !!7", {"7"}},   // legacy mouse report and its three bytes
      {"\x1b[?1;2c", {}},      // a terminal's answer
      // Answers about the terminal's colours, however late: no digit of them is a key.
      {"\x1b]11;rgb:0000/0000/0000\x1b\\7", {"7"}},
      {"\x1b]4;12;rgb:5c5c/5c5c/ffff\a\r", {"\r"}},
      // Ended by a lone ESC, as rxvt-unicode does, before the next answer.
      {"\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b[?1;2c5", {"5"}},
      // Longer than any key's sequence: Alt-[, then what was typed.
      {"\x1b[" + std::string(70, '1') + "A8",
       [] {
         std::vector<KeyCode> typed(70, "1");
         typed.insert(typed.end(), {"A", "8"});
         return typed;
       }()},
      {"\x1bO1", {"1"}},           // Alt-O, then a digit
      {"\x1b]12", {"1", "2"}},     // Alt-], then digits no answer begins with
      {"\x1b[1\r", {"1", "\r"}},   // Alt-[, a digit and Enter
      {"\x1bx", {}},               // Alt-x is no Esc
      {"\xc3\xa0", {"\xc3\xa0"}},  // one UTF-8 character, one key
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
      {"a begun sequence waits its gap", {{0, "\x1b["}, {99, ""}, {150, "A"}}, {ext(scan::kUp)}},
      {"past it, Alt-[ and a letter", {{0, "\x1b["}, {100, ""}, {150, "A"}}, {"A"}},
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

// What a program that looks at the terminal every few milliseconds gets
// when the bytes come at the given times: each key with the time it came
// out. lookMs 0: the program looked only once everything had come.
struct Event {
  std::int64_t atMs;
  std::string bytes;
  std::vector<KeyCode> keys;  // what these bytes must give
};
struct Out {
  std::int64_t atMs;
  KeyCode key;
};

std::vector<Out> run(const std::vector<Event>& events, std::int64_t lookMs = 5) {
  KeyDecoder decoder;
  KeyQueue keys;
  std::vector<Out> out;
  auto collect = [&](std::int64_t atMs) {
    for (const KeyCode& key : keys) out.push_back({atMs, key});
    keys.clear();
  };
  std::int64_t now = 0;
  for (const Event& event : events) {
    for (; lookMs > 0 && now < event.atMs; now += lookMs) {
      decodeQuiet(decoder, now * kMs, keys);
      collect(now);
    }
    now = std::max(now, event.atMs);
    decodeBytes(decoder, event.bytes, now * kMs, keys);
    collect(now);
  }
  for (const std::int64_t end = now + 3000; now <= end; now += lookMs > 0 ? lookMs : 3000) {
    decodeQuiet(decoder, now * kMs, keys);
    collect(now);
  }
  return out;
}

std::vector<KeyCode> keysOf(const std::vector<Out>& out) {
  std::vector<KeyCode> keys;
  for (const Out& o : out) keys.push_back(o.key);
  return keys;
}

// Every key of the events came out, in order, and none later than a
// second after its bytes.
void expectEveryKeyWithinASecond(const std::vector<Event>& events, const std::vector<Out>& out) {
  std::vector<KeyCode> expected;
  for (const Event& event : events) {
    expected.insert(expected.end(), event.keys.begin(), event.keys.end());
    std::size_t outBy = 0;
    while (outBy < out.size() && out[outBy].atMs <= event.atMs + 1000) ++outBy;
    EXPECT_GE(outBy, expected.size())
        << "keys of the bytes at " << event.atMs << " ms held too long";
  }
  EXPECT_EQ(keysOf(out), expected);
}

std::vector<Event> typing(std::int64_t fromMs, std::int64_t everyMs, std::string_view digits) {
  std::vector<Event> events;
  for (char digit : digits) {
    events.push_back({fromMs, std::string(1, digit), {std::string(1, digit)}});
    fromMs += everyMs;
  }
  return events;
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(KeyDecoder, LateAnswersTypeNothingAndAltKeysLoseNothing) {
  struct Row {
    const char* what;
    std::vector<Event> events;
  };
  const Row rows[] = {
      {"a colour answer 0.7 s late, in two pieces, then 1 2 2",
       std::vector<Event>{{0, "\x1b]11;rgb:1234/", {}}, {700, "5678/9abc\x1b\\", {}}} +
           typing(900, 200, "122")},
      {"an answer's rest 5 s late",
       std::vector<Event>{{0, "\x1b]10;rgb:1234/5678/", {}}, {5000, "9abc\a", {}}} +
           typing(5200, 200, "7")},
      {"a late device attributes answer in two pieces",
       std::vector<Event>{{0, "\x1b[?", {}}, {300, "62;22c", {}}} + typing(500, 200, "1")},
      {"Alt-O, then 1 2 2 0 0 0",
       std::vector<Event>{{0, "\x1bO", {}}} + typing(150, 200, "122000")},
      {"Alt-], then 1 2 2 0 0 0 at 150 ms",
       std::vector<Event>{{0, "\x1b]", {}}} + typing(150, 150, "122000")},
      {"Alt-], then 1 2 2 0 0 0 at 300 ms",
       std::vector<Event>{{0, "\x1b]", {}}} + typing(300, 300, "122000")},
      {"Alt-], then 1 1 and nothing",
       std::vector<Event>{{0, "\x1b]", {}}} + typing(200, 200, "11")},
      {"Alt-[, then 70 fast digits, then digits a second apart",
       std::vector<Event>{{0, "\x1b[", {}}} + typing(5, 5, std::string(70, '3')) +
           typing(2000, 1000, "1220")},
      {"an answer cut short at start-up, then keys",
       std::vector<Event>{{0, "\x1b]10;rgb:1111/22", {}}} + typing(150, 250, "122000") +
           std::vector<Event>{{2000, "\r", {"\r"}}, {2300, "\x1b[B", {ext(scan::kDown)}}}},
      {"an answer cut short, then digits slowly and Esc",
       std::vector<Event>{{0, "\x1b[?64;1", {}}} + typing(500, 1500, "99") +
           std::vector<Event>{{4000, "\x1b", {kEsc}}}},
      {"an answer cut short by an arrow in its own read",
       std::vector<Event>{{0, "\x1b]10;rgb:e5e5/e5e5/e5e5", {}}, {30, "\x1b[A", {ext(scan::kUp)}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    expectEveryKeyWithinASecond(row.events, run(row.events));
  }
}

// The answers the program may get, whole or cut short (these end in a
// byte no key sends: a cut after a digit leaves digits that a later read
// shows exactly as typed digits).
const std::string kAnswers[] = {
    "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",
    "\x1b]11;rgb:0000/0000/0000\a",
    "\x1b]4;13;rgb:ffff/5555/ffff\x1b\\",
    "\x1b[?62;22c",
    "\x1b[?1;2c",
    "\x1b]11;rgb:1234/",
    "\x1b]4;7;rgb:aaaa/a",
    "\x1b[?64;",
};

struct TypedKey {
  std::string bytes;
  std::vector<KeyCode> keys;
};
const TypedKey kTypedKeys[] = {
    {"5", {"5"}},     {"0", {"0"}}, {"\x1b[A", {ext(scan::kUp)}}, {"\x1b[B", {ext(scan::kDown)}},
    {"\x1b]", {}},  // Alt-]
    {"\x1b[", {}},  // Alt-[
    {"\x1b", {kEsc}},
};

TEST(KeyDecoder, NoAnswerByteIsAKeyAndEveryKeyComesOut) {
  for (const std::string& answer : kAnswers) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    for (std::size_t split = 1; split <= answer.size(); ++split) {
      SCOPED_TRACE(split);
      for (const std::int64_t gapMs : {5, 700}) {
        // An ESC and then quiet is the Esc key, whoever sent it.
        if (split == 1 && gapMs > kEscQuietNs / kMs) continue;
        for (const TypedKey& before : kTypedKeys) {
          for (const TypedKey& after : kTypedKeys) {
            std::vector<Event> events = {
                {0, before.bytes, before.keys},
                {200, answer.substr(0, split), {}},
            };
            if (split < answer.size()) events.push_back({200 + gapMs, answer.substr(split), {}});
            events.push_back({400 + gapMs, after.bytes, after.keys});
            events.push_back({600 + gapMs, "7", {"7"}});
            expectEveryKeyWithinASecond(events, run(events));
            // A program that looked only at the end: the reads follow one
            // another with no quiet between (a last key would join the
            // Esc before it).
            events.pop_back();
            EXPECT_EQ(keysOf(run(events, 0)), before.keys + after.keys)
                << ::testing::PrintToString(before.bytes) << " "
                << ::testing::PrintToString(after.bytes);
          }
        }
      }
    }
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
