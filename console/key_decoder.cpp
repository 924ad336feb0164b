#include "console/key_decoder.hpp"

#include <limits>

#include "console/escape_sequences.hpp"
#include "console/key_codes.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

constexpr char kEsc = kEscKey[0];
constexpr int kPasteStartNumber = 200;  // "ESC [ 200 ~"

// What parsing the front of the pending bytes found.
struct Parse {
  enum Kind { kIncomplete, kKey, kDrop, kPasteBegins, kAnswerBegins } kind;
  std::size_t length = 0;  // bytes consumed
  KeyCode key;
};

Parse incomplete() { return {Parse::kIncomplete, 0, {}}; }
Parse key(std::size_t length, KeyCode code) { return {Parse::kKey, length, std::move(code)}; }
Parse drop(std::size_t length) { return {Parse::kDrop, length, {}}; }
// "ESC x" that is no key of ours: Alt with a key. The ESC and the byte
// after it go; what follows was typed.
Parse altKey() { return drop(2); }

// How bytes that begin with ESC stand to the terminal's answers.
struct AnswerFit {
  enum Kind { kNo, kOpen, kDone } kind = kNo;
  std::size_t length = 0;  // kDone: the answer's bytes
  bool certain = false;    // kOpen: past the point where a key could send the same
};

constexpr std::size_t kLongestAnswerText = 64;

bool colourTextByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' ||
         c == ':' || c == '/' || c == '.';
}

// "ESC ] number ; colour" ended by BEL or ST: the answers to the questions
// the program asks (10, 11, 4 ; entry). Up to the ";" after the number the
// bytes are also Alt-] and digits.
AnswerFit fitColourAnswer(std::string_view bytes) {
  constexpr std::string_view kNumbers[] = {"10;", "11;", "4;"};
  const std::string_view after = bytes.substr(2);
  std::size_t at = 0;
  for (std::string_view number : kNumbers) {
    if (after.size() < number.size()) {
      if (number.substr(0, after.size()) == after) return {AnswerFit::kOpen, 0, false};
    } else if (after.substr(0, number.size()) == number) {
      at = 2 + number.size();
      if (number == "4;") {
        std::size_t digits = 0;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < 2) {
          ++at;
          ++digits;
        }
        if (at == bytes.size()) return {AnswerFit::kOpen, 0, true};
        if (digits == 0 || bytes[at] != ';') return {};
        ++at;
      }
      break;
    }
  }
  if (at == 0) return {};
  const std::size_t text = at;
  while (at < bytes.size() && colourTextByte(bytes[at])) {
    if (++at - text > kLongestAnswerText) return {};
  }
  if (at == bytes.size()) return {AnswerFit::kOpen, 0, true};
  if (bytes[at] == '\a') return {AnswerFit::kDone, at + 1, false};
  if (bytes[at] != kEsc) return {};
  if (at + 1 == bytes.size()) return {AnswerFit::kOpen, 0, true};
  // ST; or a lone ESC, as rxvt-unicode ends it, which another ESC follows
  // or the next sequence begins with.
  return {AnswerFit::kDone, at + ansi::terminatorLength(bytes.substr(at)), false};
}

// "ESC [ ? digits and ; c": the device attributes. No key sends "ESC [ ?".
AnswerFit fitAttributesAnswer(std::string_view bytes) {
  std::size_t at = ansi::kDeviceAttributesAnswer.size();
  while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) {
    if (++at > kLongestAnswerText) return {};
  }
  if (at == bytes.size()) return {AnswerFit::kOpen, 0, true};
  return bytes[at] == 'c' ? AnswerFit{AnswerFit::kDone, at + 1, false} : AnswerFit{};
}

AnswerFit fitAnswer(std::string_view bytes) {
  if (bytes.size() < 2) return {AnswerFit::kOpen, 0, false};
  if (bytes[1] == ']') return fitColourAnswer(bytes);
  if (bytes[1] != '[') return {};
  if (bytes.size() < 3) return {AnswerFit::kOpen, 0, false};
  return bytes[2] == '?' ? fitAttributesAnswer(bytes) : AnswerFit{};
}

Parse answerParse(std::string_view bytes) {
  const AnswerFit fit = fitAnswer(bytes);
  switch (fit.kind) {
    case AnswerFit::kNo: return altKey();
    case AnswerFit::kDone: return drop(fit.length);
    case AnswerFit::kOpen: break;
  }
  return fit.certain ? Parse{Parse::kAnswerBegins, bytes.size(), {}} : incomplete();
}

// The final byte of the cursor keys, after "ESC [" or "ESC O": the arrows,
// Home and End.
KeyCode cursorKey(char final) {
  switch (final) {
    case 'A': return extendedKey(scan::kUp);
    case 'B': return extendedKey(scan::kDown);
    case 'C': return extendedKey(scan::kRight);
    case 'D': return extendedKey(scan::kLeft);
    case 'H': return extendedKey(scan::kHome);
    case 'F': return extendedKey(scan::kEnd);
    default: return {};
  }
}

// "ESC [ n ~" keys: n, then the PC scan code.
constexpr struct {
  int number;
  char scanCode;
} kTildeKeys[] = {
    {1, scan::kHome},
    {7, scan::kHome},
    {2, scan::kInsert},
    {3, scan::kDelete},
    {4, scan::kEnd},
    {8, scan::kEnd},
    {5, scan::kPageUp},
    {6, scan::kPageDown},
    // F1 to F12; the numbers skip 16 and 22, as VT220 keyboards did.
    {11, scan::function(1)},
    {12, scan::function(2)},
    {13, scan::function(3)},
    {14, scan::function(4)},
    {15, scan::function(5)},
    {17, scan::function(6)},
    {18, scan::function(7)},
    {19, scan::function(8)},
    {20, scan::function(9)},
    {21, scan::function(10)},
    {23, scan::kF11},
    {24, scan::kF12},
};

// Keys of a CSI sequence by final byte; empty for those we do not name.
KeyCode csiKey(char final, int number) {
  if (final != '~') return cursorKey(final);
  for (const auto& tilde : kTildeKeys) {
    if (tilde.number == number) return extendedKey(tilde.scanCode);
  }
  return {};
}

Parse parseCsi(std::string_view bytes, bool keyGapPassed) {
  if (bytes.size() >= 3 && bytes[2] == '?') return answerParse(bytes);
  if (keyGapPassed && bytes.size() >= 3) return altKey();
  // ESC [ parameters (0x30-0x3F), intermediates (0x20-0x2F), final (0x40-0x7E).
  int number = 0;
  bool firstParameter = true;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) {
      // The legacy mouse report carries three raw bytes after "ESC [ M".
      if (c == 'M' && i == 2) {
        if (bytes.size() < 6) return incomplete();
        return drop(6);
      }
      if (c == '~' && number == kPasteStartNumber) return {Parse::kPasteBegins, i + 1, {}};
      KeyCode code = csiKey(static_cast<char>(c), number);
      return code.empty() ? drop(i + 1) : key(i + 1, std::move(code));
    }
    // Not a sequence after all: Alt-[, then what was typed.
    if (c < 0x20 || c > 0x3F) return altKey();
    // Only the first parameter names a key; the cap keeps a long run of
    // digits from overflowing, and no key number has more than two.
    if (c >= '0' && c <= '9' && firstParameter && number < 10000) number = number * 10 + (c - '0');
    if (c == ';') firstParameter = false;
  }
  return bytes.size() > kMaxSequence ? altKey() : incomplete();
}

Parse parseSs3(std::string_view bytes) {
  if (bytes.size() < 3) return incomplete();
  const char c = bytes[2];
  if (KeyCode cursor = cursorKey(c); !cursor.empty()) return key(3, std::move(cursor));
  switch (c) {
    case 'M': return key(3, std::string(kEnterKey));  // keypad Enter
    default:
      if (c >= 'P' && c <= 'S') return key(3, extendedKey(scan::function(1 + c - 'P')));  // F1..F4
      if (c >= 'p' && c <= 'y') return key(3, std::string(1, static_cast<char>('0' + c - 'p')));
      if (c >= 'j' && c <= 'o') return key(3, std::string(1, "*+,-./"[c - 'j']));
      // A byte that cannot end SS3 was typed after Alt-O.
      return altKey();
  }
}

Parse parseEscape(std::string_view bytes, bool keyGapPassed) {
  if (bytes.size() < 2) return incomplete();
  if (bytes[1] == '[') return parseCsi(bytes, keyGapPassed);
  if (bytes[1] == ']') return answerParse(bytes);
  if (bytes[1] == 'O') return parseSs3(bytes);
  if (bytes[1] == kEsc) return key(1, std::string(kEscKey));
  // Alt with a key: not a key of ours, and never a stray Esc that would end
  // the program.
  return altKey();
}

Parse parseUtf8(std::string_view bytes) {
  const Utf8Sequence sequence = frontUtf8(bytes);
  switch (sequence.status) {
    case Utf8Sequence::kValid:
      return key(sequence.length, std::string(bytes.substr(0, sequence.length)));
    case Utf8Sequence::kIncomplete: return incomplete();
    case Utf8Sequence::kInvalid: break;
  }
  return drop(sequence.length);
}

Parse parseFront(std::string_view bytes, bool afterCr, bool keyGapPassed) {
  const auto c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x1B) return parseEscape(bytes, keyGapPassed);
  if (c == '\r') return key(1, std::string(kEnterKey));
  if (c == '\n') return afterCr ? drop(1) : key(1, std::string(kEnterKey));
  if (c == 0x7F) return key(1, std::string(kBackspaceKey));
  if (c == 0) return drop(1);
  if (c < 0x80) return key(1, std::string(1, static_cast<char>(c)));
  return parseUtf8(bytes);
}

void endPaste(KeyDecoder& decoder, KeyQueue& keys) {
  keys.push_back(decoder.pasteTooLong ? pasteKey(std::string(kMostPasted + 1, ' '))
                                      : pasteKey(decoder.pasted));
  decoder.pasting = false;
  decoder.pasted.clear();
  decoder.pasteTooLong = false;
}

void keepPasted(KeyDecoder& decoder, std::string_view bytes) {
  if (decoder.pasted.size() + bytes.size() > kMostPasted) {
    decoder.pasteTooLong = true;
    decoder.pasted.clear();
  }
  if (!decoder.pasteTooLong) decoder.pasted.append(bytes);
}

// Inside a paste every byte is text up to the end marker; a marker cut by
// the end of the bytes so far waits for the rest. False while it goes on.
bool settlePaste(KeyDecoder& decoder, KeyQueue& keys, bool final) {
  const std::string_view pending = decoder.pending;
  const std::size_t end = pending.find(ansi::kPasteEnd);
  if (end != std::string_view::npos) {
    keepPasted(decoder, pending.substr(0, end));
    decoder.pending.erase(0, end + ansi::kPasteEnd.size());
    endPaste(decoder, keys);
    return true;
  }
  // Keep back what may begin the marker.
  std::size_t keep = 0;
  for (std::size_t n = std::min(pending.size(), ansi::kPasteEnd.size() - 1); n > 0; --n) {
    if (ansi::kPasteEnd.substr(0, n) == pending.substr(pending.size() - n)) {
      keep = n;
      break;
    }
  }
  keepPasted(decoder, pending.substr(0, pending.size() - keep));
  decoder.pending.erase(0, pending.size() - keep);
  // A paste whose end never comes ends with the quiet: its keys are not
  // held forever.
  if (final) {
    keepPasted(decoder, decoder.pending);
    decoder.pending.clear();
    decoder.pasteTooLong = true;
    endPaste(decoder, keys);
  }
  return false;
}

void feed(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys);

// The pending bytes, parsed as far as they go; with final, what is still
// unfinished is dropped (a lone Esc is the Esc key).
void settle(KeyDecoder& decoder, KeyQueue& keys, bool final) {
  while (!decoder.pending.empty() || (decoder.pasting && final)) {
    if (decoder.pasting) {
      if (!settlePaste(decoder, keys, final)) return;
      continue;
    }
    const Parse parse = parseFront(decoder.pending, decoder.afterCr, decoder.keyGapPassed);
    if (parse.kind == Parse::kIncomplete) {
      if (!final) return;
      if (decoder.pending == kEscKey) keys.emplace_back(kEscKey);
      decoder.pending.clear();
      return;
    }
    decoder.afterCr = decoder.pending[0] == '\r' && parse.length == 1;
    decoder.keyGapPassed = false;
    if (parse.kind == Parse::kKey) keys.push_back(parse.key);
    if (parse.kind == Parse::kPasteBegins) decoder.pasting = true;
    if (parse.kind == Parse::kAnswerBegins) {
      decoder.answer = decoder.pending.substr(0, parse.length);
      decoder.answerRead = decoder.reads;
    }
    decoder.pending.erase(0, parse.length);
    decoder.pendingSinceNs = decoder.lastByteNs;
  }
}

// The held bytes were keys after all. Digits are keys at once and the
// answer may still go on; an ESC among them begins a key of its own, and
// the answer is given up.
void releaseHeld(KeyDecoder& decoder, std::int64_t nowNs, KeyQueue& keys) {
  const std::string held = std::move(decoder.held);
  decoder.held.clear();
  if (held.find(kEsc) != std::string::npos) decoder.answer.clear();
  const std::string answer = std::move(decoder.answer);
  decoder.answer.clear();
  feed(decoder, held, nowNs, keys);
  decoder.answer = answer;
}

// One byte while an answer is under way.
void feedAnswer(KeyDecoder& decoder, char byte, std::int64_t nowNs, KeyQueue& keys) {
  const std::string trial = decoder.answer + decoder.held + byte;
  AnswerFit fit = fitAnswer(trial);
  // A held ESC that no "\\" or ESC follows was the Esc key or the start of
  // another key's sequence, not the answer's end.
  const bool heldEsc = !decoder.held.empty() && decoder.held.back() == kEsc;
  if (fit.kind == AnswerFit::kDone && heldEsc && byte != '\\' && byte != kEsc)
    fit.kind = AnswerFit::kNo;
  if (fit.kind == AnswerFit::kDone) {
    decoder.answer.clear();
    decoder.held.clear();
    feed(decoder, std::string_view(trial).substr(fit.length), nowNs, keys);
    return;
  }
  if (fit.kind == AnswerFit::kOpen) {
    if (decoder.held.empty() && decoder.reads == decoder.answerRead) {
      decoder.answer += byte;  // in the same read as the answer: the terminal's
      return;
    }
    if (decoder.held.empty()) decoder.heldSinceNs = nowNs;
    decoder.held += byte;
    decoder.lastByteNs = nowNs;
    // A byte of the answer that no key of the form sends: the terminal's,
    // and so is everything held before it.
    if (byte != kEsc && (byte < '0' || byte > '9')) {
      decoder.answer += decoder.held;
      decoder.held.clear();
      decoder.answerRead = decoder.reads;
    }
    return;
  }
  // The byte cannot go on from what is held: the held bytes were keys.
  if (!decoder.held.empty()) {
    releaseHeld(decoder, nowNs, keys);
    if (!decoder.answer.empty()) {
      feedAnswer(decoder, byte, nowNs, keys);
      return;
    }
  }
  // Nor from the answer: it was cut short, and the byte begins what follows.
  decoder.answer.clear();
  feed(decoder, std::string_view(&byte, 1), nowNs, keys);
}

void feed(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys) {
  for (char byte : bytes) {
    if (!decoder.answer.empty() && !decoder.pasting) {
      feedAnswer(decoder, byte, nowNs, keys);
      continue;
    }
    if (decoder.pending.empty()) decoder.pendingSinceNs = nowNs;
    decoder.pending += byte;
    decoder.lastByteNs = nowNs;
    settle(decoder, keys, false);
  }
}

// What a quiet that reached the deadline settles; false when nothing changed.
bool settleQuiet(KeyDecoder& decoder, KeyQueue& keys) {
  if (!decoder.answer.empty()) {
    if (decoder.held.empty()) return false;
    // At the time they came, so that a held ESC has had its quiet.
    releaseHeld(decoder, decoder.heldSinceNs, keys);
    return true;
  }
  if (decoder.pasting) {
    settle(decoder, keys, true);
    return true;
  }
  if (decoder.pending.empty()) return false;
  if (decoder.pending == "\x1b[" && !decoder.keyGapPassed) {
    decoder.keyGapPassed = true;
    return true;
  }
  if (decoder.pending.size() >= 2 && decoder.pending[0] == kEsc) {
    // Alt with a key, and then typed characters.
    const std::string rest = decoder.pending.substr(2);
    decoder.pending.clear();
    decoder.keyGapPassed = false;
    feed(decoder, rest, decoder.lastByteNs, keys);
    return true;
  }
  settle(decoder, keys, true);
  return true;
}

// Whether the pending bytes may still be the start of an answer, which
// waits longer than a key's sequence.
bool mayBeginAnswer(const KeyDecoder& decoder) {
  const std::string_view pending = decoder.pending;
  if (pending.size() < 2 || pending[0] != kEsc) return false;
  if (pending[1] == ']') return true;
  return pending == "\x1b[" && decoder.keyGapPassed;
}

}  // namespace

std::int64_t decoderDeadline(const KeyDecoder& decoder) {
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  if (!decoder.answer.empty()) {
    if (decoder.held.empty()) return kNever;
    // A held ESC after its quiet is the Esc key, as anywhere else.
    if (decoder.held.back() == kEsc) return decoder.lastByteNs + kEscQuietNs;
    return decoder.heldSinceNs + kAnswerHoldNs;
  }
  if (decoder.pasting) return decoder.lastByteNs + kPasteGapNs;
  if (decoder.pending.empty()) return kNever;
  if (decoder.pending == kEscKey) return decoder.lastByteNs + kEscQuietNs;
  if (mayBeginAnswer(decoder)) return decoder.pendingSinceNs + kAnswerHoldNs;
  return decoder.lastByteNs + kSequenceGapNs;
}

void decodeQuiet(KeyDecoder& decoder, std::int64_t nowNs, KeyQueue& keys) {
  while (nowNs >= decoderDeadline(decoder)) {
    if (!settleQuiet(decoder, keys)) return;
  }
}

void decodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys) {
  if (bytes.empty()) return;
  ++decoder.reads;
  feed(decoder, bytes, nowNs, keys);
  decoder.lastByteNs = nowNs;
}

}  // namespace velmorantis
