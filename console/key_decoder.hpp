// Turns the bytes a terminal sends into keys. Pure: bytes and the time in,
// keys out; no read happens here. A decision never depends on where a read
// ended: bytes that were waiting when the program looked again continue
// the sequence before them, and only a look that found nothing, late
// enough, settles what is pending.
//
// The terminal's answers about its colours ("ESC ] 10 ; rgb:... ST", 11,
// 4 ; n) and its device attributes ("ESC [ ? ... c") may come at any time
// and in pieces; none of their bytes is a key. Bytes that can only be the
// rest of one are taken as such however late; bytes that cannot be are
// keys at once; bytes that may be either (digits) wait for what follows,
// never longer than kAnswerHoldNs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_types.hpp"

namespace velmorantis {

// A lone Esc is delivered after this much quiet; it may begin a sequence.
inline constexpr std::int64_t kEscQuietNs = 40'000'000;
// The bytes of one key come in one write of the terminal; after this much
// quiet a begun sequence was Alt with a key, and what follows is typed.
// Well below the time between two keys a person types.
inline constexpr std::int64_t kSequenceGapNs = 100'000'000;
// A paste's bytes may be this far apart before its end is given up on.
inline constexpr std::int64_t kPasteGapNs = 500'000'000;
// Bytes that may be keys or the rest of an answer wait at most this long
// for the rest; then they are keys.
inline constexpr std::int64_t kAnswerHoldNs = 900'000'000;
// A key's control sequence is never longer than this; a longer one was
// Alt-[ followed by typed characters.
inline constexpr std::size_t kMaxSequence = 64;

struct KeyDecoder {
  std::string pending;              // bytes of a key not yet complete
  std::int64_t lastByteNs = 0;      // arrival of the last pending byte
  std::int64_t pendingSinceNs = 0;  // arrival of the first pending byte
  // "ESC [" has been quiet past kSequenceGapNs: no key's sequence goes on,
  // only the device attributes' answer ("?") may.
  bool keyGapPassed = false;
  bool afterCr = false;  // the last byte was CR: an LF right after it is the same Enter
  // An answer of the terminal under way, its bytes so far; empty when none.
  std::string answer;
  // Bytes from later reads that fit the answer but may be keys typed
  // meanwhile (digits, an ESC), and when the first of them came.
  std::string held;
  std::int64_t heldSinceNs = 0;
  std::uint64_t reads = 0;       // reads decoded so far
  std::uint64_t answerRead = 0;  // the read that brought the answer's last bytes
  // Inside a bracketed paste: its bytes so far (at most kMostPasted are
  // kept), none of them a key, until the end marker.
  bool pasting = false;
  std::string pasted;
  bool pasteTooLong = false;
};

// Decodes bytes that a read found at nowNs; keys complete so far go to keys.
void decodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys);
// A look at nowNs found no bytes: settles what the quiet since the last
// byte decides. A lone Esc becomes the Esc key, a begun sequence the keys
// typed after Alt, held digits keys.
void decodeQuiet(KeyDecoder& decoder, std::int64_t nowNs, KeyQueue& keys);
// When decodeQuiet next has something to decide; INT64_MAX when nothing is pending.
std::int64_t decoderDeadline(const KeyDecoder& decoder);

}  // namespace velmorantis
