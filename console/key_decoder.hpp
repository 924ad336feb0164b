// Turns the bytes a terminal sends into keys. Pure: bytes and the time in,
// keys out; no read happens here. A decision never depends on where a read
// ended: bytes that were waiting when the program looked again continue
// the sequence before them, and only a look that found nothing, late
// enough, settles a lone Esc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_types.hpp"

namespace velmorantis {

// A lone Esc is delivered after this much quiet; it may begin a sequence.
inline constexpr std::int64_t kEscQuietNs = 40'000'000;
// Once a sequence has begun, the bytes of one key may be this far apart.
inline constexpr std::int64_t kSequenceGapNs = 500'000'000;
// A control sequence longer than this is cut off and skipped to its end.
inline constexpr std::size_t kMaxSequence = 64;

struct KeyDecoder {
  std::string pending;          // bytes of a key not yet complete
  std::int64_t lastByteNs = 0;  // arrival of the last pending byte
  bool skipping = false;        // inside an over-long sequence, up to its final byte
  bool afterCr = false;         // the last byte was CR: an LF right after it is the same Enter
  // Inside a bracketed paste: its bytes so far (at most kMostPasted are
  // kept), none of them a key, until the end marker.
  bool pasting = false;
  std::string pasted;
  bool pasteTooLong = false;
};

// Decodes bytes that a read found at nowNs; keys complete so far go to keys.
void decodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowNs, KeyQueue& keys);
// A look at nowNs found no bytes: settles what the quiet since the last
// byte decides. A lone Esc becomes the Esc key, an unfinished sequence is
// dropped.
void decodeQuiet(KeyDecoder& decoder, std::int64_t nowNs, KeyQueue& keys);
// When decodeQuiet next has something to decide; INT64_MAX when nothing is pending.
std::int64_t decoderDeadline(const KeyDecoder& decoder);

}  // namespace velmorantis
