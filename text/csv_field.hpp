// A field of a CSV record as the program writes one (RFC 4180).
#pragma once

#include <string>
#include <string_view>

namespace velmorantis {

// The field, between quotes (doubled inside) when it holds the separator,
// a quote or a line end.
inline void appendCsvField(std::string& out, std::string_view text, char separator) {
  const char special[] = {separator, '"', '\r', '\n', '\0'};
  if (text.find_first_of(special) == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace velmorantis
