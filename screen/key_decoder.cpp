#include "screen/key_decoder.hpp"

#include <limits>

#include "screen/utf8.hpp"

namespace velmorantis {

namespace {

constexpr char kEsc = '\x1b';

std::string extended(char scanCode) { return std::string{'\0', scanCode}; }

// What parsing the front of the pending bytes found.
struct Parse {
  enum Kind { kIncomplete, kKey, kDrop } kind;
  std::size_t length = 0;  // bytes consumed
  KeyCode key;
};

Parse incomplete() { return {Parse::kIncomplete, 0, {}}; }
Parse key(std::size_t length, KeyCode code) { return {Parse::kKey, length, std::move(code)}; }
Parse drop(std::size_t length) { return {Parse::kDrop, length, {}}; }

// "ESC [ n ~" keys: n, then the PC scan code.
constexpr struct {
  int number;
  char scanCode;
} kTildeKeys[] = {
    {1, 'G'},
    {7, 'G'},
    {2, 'R'},
    {3, 'S'},
    {4, 'O'},
    {8, 'O'},
    {5, 'I'},
    {6, 'Q'},
    {11, 59},
    {12, 60},
    {13, 61},
    {14, 62},
    {15, 63},
    {17, 64},
    {18, 65},
    {19, 66},
    {20, 67},
    {21, 68},
    {23, static_cast<char>(0x85)},
    {24, static_cast<char>(0x86)},
};

// Keys of a CSI sequence by final byte; empty for those we do not name.
KeyCode csiKey(char final, int number) {
  switch (final) {
    case 'A': return extended('H');
    case 'B': return extended('P');
    case 'C': return extended('M');
    case 'D': return extended('K');
    case 'H': return extended('G');
    case 'F': return extended('O');
    case '~':
      for (const auto& tilde : kTildeKeys) {
        if (tilde.number == number) return extended(tilde.scanCode);
      }
      return {};
    default: return {};
  }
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
      KeyCode code = csiKey(static_cast<char>(c), number);
      return code.empty() ? drop(i + 1) : key(i + 1, std::move(code));
    }
    if (c < 0x20 || c > 0x3F) return drop(i);  // not a sequence after all: resynchronise here
    if (c >= '0' && c <= '9' && firstParameter && number < 10000) number = number * 10 + (c - '0');
    if (c == ';') firstParameter = false;
  }
  return incomplete();
}

Parse parseSs3(std::string_view bytes) {
  if (bytes.size() < 3) return incomplete();
  const char c = bytes[2];
  switch (c) {
    case 'A': return key(3, extended('H'));
    case 'B': return key(3, extended('P'));
    case 'C': return key(3, extended('M'));
    case 'D': return key(3, extended('K'));
    case 'H': return key(3, extended('G'));
    case 'F': return key(3, extended('O'));
    case 'M': return key(3, "\r");  // keypad Enter
    default:
      if (c >= 'P' && c <= 'S') return key(3, extended(static_cast<char>(59 + c - 'P')));  // F1..F4
      if (c >= 'p' && c <= 'y') return key(3, std::string(1, static_cast<char>('0' + c - 'p')));
      if (c >= 'j' && c <= 'o') return key(3, std::string(1, "*+,-./"[c - 'j']));
      // A byte that cannot end SS3 is left to be read again.
      if (static_cast<unsigned char>(c) < 0x20 || c == kEsc) return drop(2);
      return drop(3);
  }
}

Parse parseEscape(std::string_view bytes) {
  if (bytes.size() < 2) return incomplete();
  if (bytes[1] == '[') return parseCsi(bytes);
  if (bytes[1] == 'O') return parseSs3(bytes);
  if (bytes[1] == kEsc) return key(1, std::string(1, kEsc));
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
  if (c == '\r') return key(1, "\r");
  if (c == '\n') return afterCr ? drop(1) : key(1, "\r");
  if (c == 0x7F) return key(1, "\b");
  if (c == 0) return drop(1);
  if (c < 0x80) return key(1, std::string(1, static_cast<char>(c)));
  return parseUtf8(bytes);
}

void settle(KeyDecoder& decoder, KeyQueue& keys, bool final) {
  while (!decoder.pending.empty()) {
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
      if (decoder.pending == std::string_view("\x1b")) keys.push_back(std::string(1, kEsc));
      decoder.pending.clear();
      return;
    }
    decoder.afterCr = decoder.pending[0] == '\r' && parse.length == 1;
    if (parse.kind == Parse::kKey) keys.push_back(parse.key);
    decoder.pending.erase(0, parse.length);
  }
}

}  // namespace

std::int64_t decoderDeadline(const KeyDecoder& decoder) {
  if (decoder.pending.empty()) return std::numeric_limits<std::int64_t>::max();
  const bool lone = decoder.pending.size() == 1 && decoder.pending[0] == kEsc;
  return decoder.lastByteNs + (lone ? kEscQuietNs : kSequenceGapNs);
}

void decodeQuiet(KeyDecoder& decoder, std::int64_t nowNs, KeyQueue& keys) {
  if (nowNs >= decoderDeadline(decoder)) settle(decoder, keys, true);
}

void decodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys) {
  if (bytes.empty()) return;
  // What the quiet before these bytes decided comes first.
  decodeQuiet(decoder, nowNs, keys);
  for (char byte : bytes) {
    decoder.pending += byte;
    settle(decoder, keys, false);
  }
  decoder.lastByteNs = nowNs;
}

}  // namespace velmorantis
