// The record splitting of list_io.hpp: a template, so that the list's
// per-record work is inlined into its loop.
#pragma once

#include <cstring>

namespace velmorantis {

namespace records {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the quotes of segment leave a quoted field open, starting from open.
inline bool quotesOpen(std::string_view segment, bool open) {
  const char* at = segment.data();
  const char* end = at + segment.size();
  while (
      (at = static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at))))) {
    open = !open;
    ++at;
  }
  return open;
}

template <typename Take>
void emit(RecordReader& reader, std::string_view text, bool tooLong, Take&& take) {
  if (reader.first) {
    reader.first = false;
    if (!tooLong && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      reader.byteOrderMark = true;
      text.remove_prefix(kByteOrderMark.size());
    }
  }
  const bool crlf = !text.empty() && text.back() == '\r';
  if (crlf) text.remove_suffix(1);
  take(Record{tooLong ? std::string_view() : text, reader.nextLine, tooLong, crlf});
  reader.nextLine = reader.lines;
}

}  // namespace records

template <typename Take>
void feedRecords(RecordReader& reader, std::string_view block, bool last, Take&& take) {
  while (!block.empty()) {
    const char* newline = static_cast<const char*>(std::memchr(block.data(), '\n', block.size()));
    const std::size_t length =
        newline == nullptr ? block.size() : static_cast<std::size_t>(newline - block.data());
    const std::string_view segment = block.substr(0, length);
    const bool open = reader.quoted && records::quotesOpen(segment, reader.inQuotes);
    if (newline == nullptr || open) {
      // The record goes on: in the next block, or past a line end inside
      // quotes, which belongs to the field.
      if (!reader.tooLong) {
        if (reader.partial.size() + length + 1 > reader.longest) {
          reader.tooLong = true;
          reader.partial.clear();
        } else {
          reader.partial.append(segment);
          if (newline != nullptr) reader.partial += '\n';
        }
      }
      reader.inQuotes = open;
      if (newline == nullptr) return;
      ++reader.lines;
      block.remove_prefix(length + 1);
      continue;
    }
    ++reader.lines;
    if (reader.partial.empty() && !reader.tooLong) {
      records::emit(reader, segment, length > reader.longest, take);
    } else {
      const bool tooLong = reader.tooLong || reader.partial.size() + length > reader.longest;
      if (!tooLong) reader.partial.append(segment);
      records::emit(reader, reader.partial, tooLong, take);
      reader.partial.clear();
    }
    reader.tooLong = false;
    reader.inQuotes = false;
    block.remove_prefix(length + 1);
  }
  if (last && (!reader.partial.empty() || reader.tooLong)) {
    records::emit(reader, reader.partial, reader.tooLong, take);
    reader.partial.clear();
    reader.tooLong = false;
    reader.inQuotes = false;
  }
}

}  // namespace velmorantis
