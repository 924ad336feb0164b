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
  enum Kind { kIncomplete, kKey, kDrop, kPasteBegins } kind;
  std::size_t length = 0;  // bytes consumed
  KeyCode key;
};

Parse incomplete() { return {Parse::kIncomplete, 0, {}}; }
Parse key(std::size_t length, KeyCode code) { return {Parse::kKey, length, std::move(code)}; }
Parse drop(std::size_t length) { return {Parse::kDrop, length, {}}; }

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

Parse parseCsi(std::string_view bytes) {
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
    if (c < 0x20 || c > 0x3F) return drop(i);  // not a sequence after all: resynchronise here
    // Only the first parameter names a key; the cap keeps a long run of
    // digits from overflowing, and no key number has more than two.
    if (c >= '0' && c <= '9' && firstParameter && number < 10000) number = number * 10 + (c - '0');
    if (c == ';') firstParameter = false;
  }
  return incomplete();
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
      // A byte that cannot end SS3 is left to be read again.
      if (static_cast<unsigned char>(c) < 0x20 || c == kEsc) return drop(2);
      return drop(3);
  }
}

// "ESC ] ... BEL" or "ESC ] ... ESC \\": a terminal's answer about its
// colours. No key sends one, and none of its bytes is a key, even when it
// comes after the program stopped waiting for it.
Parse parseOsc(std::string_view bytes) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (bytes[i] == '\a') return drop(i + 1);
    if (bytes[i] != kEsc) continue;
    if (i + 1 == bytes.size()) return incomplete();
    return drop(i + ansi::terminatorLength(bytes.substr(i)));
  }
  return incomplete();
}

Parse parseEscape(std::string_view bytes) {
  if (bytes.size() < 2) return incomplete();
  if (bytes[1] == '[') return parseCsi(bytes);
  if (bytes[1] == ']') return parseOsc(bytes);
  if (bytes[1] == 'O') return parseSs3(bytes);
  if (bytes[1] == kEsc) return key(1, std::string(kEscKey));
  // Alt with a key: not a key of ours, and never a stray Esc that would end
  // the program.
  return drop(2);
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

Parse parseFront(std::string_view bytes, bool afterCr) {
  const auto c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x1B) return parseEscape(bytes);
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

void settle(KeyDecoder& decoder, KeyQueue& keys, bool final) {
  while (!decoder.pending.empty() || (decoder.pasting && final)) {
    if (decoder.pasting) {
      if (!settlePaste(decoder, keys, final)) return;
      continue;
    }
    if (decoder.skipping) {
      // Inside a cut-off sequence: everything up to its final byte goes.
      const auto c = static_cast<unsigned char>(decoder.pending[0]);
      if (c >= 0x20 && c <= 0x3F) {
        decoder.pending.erase(0, 1);
        continue;
      }
      decoder.skipping = false;
      if (c >= 0x40 && c <= 0x7E) {
        decoder.pending.erase(0, 1);
        continue;
      }
    }
    const Parse parse = parseFront(decoder.pending, decoder.afterCr);
    if (parse.kind == Parse::kIncomplete) {
      if (decoder.pending[0] == kEsc && decoder.pending.size() > kMaxSequence) {
        decoder.pending.clear();
        decoder.skipping = true;
        return;
      }
      if (!final) return;
      // Quiet time ran out: a lone Esc is the Esc key, anything else
      // unfinished is dropped.
      if (decoder.pending == kEscKey) keys.emplace_back(kEscKey);
      decoder.pending.clear();
      return;
    }
    decoder.afterCr = decoder.pending[0] == '\r' && parse.length == 1;
    if (parse.kind == Parse::kKey) keys.push_back(parse.key);
    if (parse.kind == Parse::kPasteBegins) decoder.pasting = true;
    decoder.pending.erase(0, parse.length);
  }
}

}  // namespace

std::int64_t decoderDeadline(const KeyDecoder& decoder) {
  if (decoder.pasting) return decoder.lastByteNs + kSequenceGapNs;
  if (decoder.pending.empty()) return std::numeric_limits<std::int64_t>::max();
  const bool lone = decoder.pending.size() == 1 && decoder.pending[0] == kEsc;
  return decoder.lastByteNs + (lone ? kEscQuietNs : kSequenceGapNs);
}

void decodeQuiet(KeyDecoder& decoder, std::int64_t nowNs, KeyQueue& keys) {
  if (nowNs >= decoderDeadline(decoder)) settle(decoder, keys, true);
}

void decodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys) {
  if (bytes.empty()) return;
  for (char byte : bytes) {
    decoder.pending += byte;
    settle(decoder, keys, false);
  }
  decoder.lastByteNs = nowNs;
}

}  // namespace velmorantis
