// A field of a record as the register reads it, for the tests of the
// reader and of what the program writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/record_fields.hpp"

namespace velmorantis::support {

// The field at index (from 1), quotes taken off; none past the last.
inline std::optional<std::string> fieldAt(std::string_view record, char separator,
                                          std::size_t index) {
  std::vector<std::string_view> fields;
  splitFields(record, separator, fields);
  if (index > fields.size()) return std::nullopt;
  return fieldText(fields[index - 1]);
}

}  // namespace velmorantis::support
