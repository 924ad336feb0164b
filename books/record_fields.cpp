/*
 * Cuts a record into views of its fields, quotes included, and turns a single view into its text.
 * The views point into the record's own characters, which must outlive them.
 */
#include "books/record_fields.hpp"

#include <algorithm>

namespace velmorantis {

void splitFields(std::string_view record, char separator, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t at = 0;
  for (;;) {
    std::size_t from = at;  // where the separator that ends the field is looked for
    if (at < record.size() && record[at] == '"') {
      from = at + 1;
      for (;;) {
        from = record.find('"', from);
        if (from == std::string_view::npos) break;  // never closed: the rest of the record
        if (from + 1 < record.size() && record[from + 1] == '"') {
          from += 2;
          continue;
        }
        ++from;
        break;
      }
    }
    // Text after a closing quote belongs to the field up to the next separator.
    const std::size_t end = from == std::string_view::npos ? from : record.find(separator, from);
    if (end == std::string_view::npos) {
      fields.push_back(record.substr(at));
      return;
    }
    fields.push_back(record.substr(at, end - at));
    // After a final separator this equals the record's size, so "a;b;" still gets its third, empty
    // field.
    at = end + 1;
  }
}

std::string fieldText(std::string_view field) {
  if (field.empty() || field[0] != '"') return std::string(field);
  std::string text;
  std::size_t at = 1;
  for (; at < field.size(); ++at) {
    if (field[at] != '"') {
      text += field[at];
    } else if (at + 1 < field.size() && field[at + 1] == '"') {
      text += '"';
      ++at;
    } else {
      ++at;
      break;
    }
  }
  text.append(field.substr(std::min(at, field.size())));
  return text;
}

}  // namespace velmorantis
