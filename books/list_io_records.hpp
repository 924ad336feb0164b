// Records of a stream, cut from blocks read wherever they end: lines, or
// with quoted fields (RFC 4180) records whose quoted fields may hold line
// ends. A record that passes the limit is handed over as too long the
// moment it does, and the reader takes nothing after it: a stream with no
// line end (a device of zeros) is not read to its end. A template, so that
// the list's per-record work is inlined into its loop.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8.hpp"

namespace velmorantis {

struct RecordReader {
  // With quoted: a quote at the start of a field opens a quoted field, as
  // spreadsheets read it; anywhere else it is a character of the field.
  bool quoted = false;
  char separator = ';';
  std::size_t longest = 4096;  // a longer record (line end not counted) is too long, not kept
  std::string partial;         // a record begun in an earlier block
  bool over = false;           // a record was too long: nothing more is taken
  // Where the bytes read so far leave the record's quotes.
  bool inQuotes = false;       // inside a quoted field
  bool atFieldStart = true;    // the next byte begins a field
  bool afterClosing = false;   // the last byte closed a quoted field
  bool first = true;           // nothing of the stream taken yet: a byte-order mark may stand first
  std::string lead;            // the stream's first bytes while they may still be a mark
  bool byteOrderMark = false;  // the stream began with one
  long nextLine = 1;           // line of the file where the next record begins
  long lines = 1;              // line the reader stands on
};

// One record: its bytes without its line end (and without the byte-order
// mark before the first), the line it began on, whether it was too long
// (then text is empty, its line end unknown, and it is the last), whether
// it ended with CR LF, whether the stream ended inside one of its quoted
// fields, and whether it had a line end at all (the last may have none).
struct Record {
  std::string_view text;
  long line;
  bool tooLong;
  bool crlf;
  bool unclosed = false;
  bool lineEnd = true;
};

namespace records {

// The first byte c of the size bytes at at, or null, never reading past
// them: sixteen at a time where the processor has SSE2, as a record is
// mostly short and a library call costs more than the search.
inline const char* findByte(const char* at, std::size_t size, char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; size >= 16; at += 16, size -= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (found != 0) return at + std::countr_zero(found);
  }
#endif
  return static_cast<const char*>(std::memchr(at, c, size));
}

// Follows the quotes of segment, a piece of the record that goes on where
// the reader's state left it.
inline void followQuotes(RecordReader& reader, std::string_view segment) {
  if (segment.empty()) return;
  const char* begin = segment.data();
  const char* end = begin + segment.size();
  const char* closing = nullptr;  // the last quote that closed a field
  for (const char* at = begin; (at = findByte(at, static_cast<std::size_t>(end - at), '"')); ++at) {
    if (reader.inQuotes) {
      reader.inQuotes = false;  // or the first of a doubled quote, which the next reopens
      closing = at;
    } else if (at == begin ? reader.atFieldStart || reader.afterClosing
                           : at[-1] == reader.separator || at - 1 == closing) {
      reader.inQuotes = true;
    }
  }
  reader.afterClosing = closing == end - 1;
  reader.atFieldStart = !reader.inQuotes && end[-1] == reader.separator;
}

// Whether a record of these bytes is too long: its line end is not counted.
inline bool overLimit(const RecordReader& reader, std::size_t size, bool endsInCr) {
  return size - (endsInCr ? 1 : 0) > reader.longest;
}

template <typename Take>
void emit(RecordReader& reader, std::string_view text, bool tooLong, bool ended, Take&& take) {
  const bool crlf = !tooLong && !text.empty() && text.back() == '\r';
  if (crlf) text.remove_suffix(1);
  const bool unclosed = !ended && reader.inQuotes && !tooLong;
  take(Record{tooLong ? std::string_view() : text, reader.nextLine, tooLong, crlf, unclosed,
              ended && !tooLong});
  reader.over = tooLong;
  reader.nextLine = reader.lines;
  reader.inQuotes = false;
  reader.atFieldStart = true;
  reader.afterClosing = false;
}

// Takes a byte-order mark off the start of the stream, however the first
// blocks cut it; false while the bytes seen may still be one.
inline bool passMark(RecordReader& reader, std::string_view& block, bool last) {
  while (!block.empty() && reader.lead.size() < kByteOrderMark.size() &&
         block[0] == kByteOrderMark[reader.lead.size()]) {
    reader.lead += block[0];
    block.remove_prefix(1);
  }
  if (reader.lead == kByteOrderMark) {
    reader.byteOrderMark = true;
  } else if (block.empty() && !last) {
    return false;
  } else {
    // Not a mark: its bytes begin the first record (they hold no line end).
    reader.partial = reader.lead;
    followQuotes(reader, reader.lead);
  }
  reader.first = false;
  reader.lead.clear();
  return true;
}

}  // namespace records

// Calls take(record) for each record that the block completes; at the end
// of the stream (block empty, last true), for the last one without its end.
template <typename Take>
void feedRecords(RecordReader& reader, std::string_view block, bool last, Take&& take) {
  if (reader.over || (reader.first && !records::passMark(reader, block, last))) return;
  while (!block.empty()) {
    const char* newline = records::findByte(block.data(), block.size(), '\n');
    const std::size_t length =
        newline == nullptr ? block.size() : static_cast<std::size_t>(newline - block.data());
    const std::string_view segment = block.substr(0, length);
    if (reader.quoted) records::followQuotes(reader, segment);
    if (newline == nullptr || reader.inQuotes) {
      // The record goes on: in the next block, or past a line end inside
      // quotes, which belongs to the field. A CR it ends with may be the
      // start of its line end.
      const std::size_t size = reader.partial.size() + length + (newline != nullptr ? 1 : 0);
      if (size > reader.longest + 1) {
        reader.partial.clear();
        records::emit(reader, {}, true, false, take);
        return;
      }
      reader.partial.append(segment);
      if (newline != nullptr) reader.partial += '\n';
      if (newline == nullptr) break;
      reader.atFieldStart = reader.afterClosing = false;  // the line end is in a field
      ++reader.lines;
      block.remove_prefix(length + 1);
      continue;
    }
    ++reader.lines;
    const bool endsInCr = length > 0 ? segment.back() == '\r'
                                     : !reader.partial.empty() && reader.partial.back() == '\r';
    if (reader.partial.empty()) {
      records::emit(reader, segment, records::overLimit(reader, length, endsInCr), true, take);
    } else {
      const bool tooLong = records::overLimit(reader, reader.partial.size() + length, endsInCr);
      if (!tooLong) reader.partial.append(segment);
      records::emit(reader, reader.partial, tooLong, true, take);
      reader.partial.clear();
    }
    if (reader.over) return;
    block.remove_prefix(length + 1);
  }
  if (last && !reader.partial.empty()) {
    const bool endsInCr = reader.partial.back() == '\r';
    records::emit(reader, reader.partial,
                  records::overLimit(reader, reader.partial.size(), endsInCr), false, take);
    reader.partial.clear();
  }
}

}  // namespace velmorantis
