// The fields of a delimited record, split in one pass: a field that
// begins with a quote is quoted up to the quote that is not doubled, as
// spreadsheets read it; a quote anywhere else is a character of its field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmorantis {

// The fields of record, each as written (quotes and all), into fields.
void splitFields(std::string_view record, char separator, std::vector<std::string_view>& fields);

// A field's text: the quotes of a quoted field taken off, a doubled quote
// made one; what follows the closing quote is kept as it stands.
std::string fieldText(std::string_view field);

}  // namespace velmorantis
