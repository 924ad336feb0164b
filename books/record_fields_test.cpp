// The fields of a delimited record, as spreadsheets read them.
#include "books/record_fields.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/field_at.hpp"

namespace velmorantis {
namespace {

using support::fieldAt;

TEST(Register, FieldsAreReadAsRfc4180Says) {
  struct Row {
    std::string record;
    char separator;
    std::size_t index;
    std::optional<std::string> field;
  };
  const Row rows[] = {
      {"a;b;c", ';', 1, "a"},
      {"a;b;c", ';', 3, "c"},
      {"a;b;c", ';', 4, std::nullopt},
      {"a;;c", ';', 2, ""},
      {"a;b;", ';', 3, ""},
      {"", ';', 1, ""},
      {"\"x;y\";2", ';', 1, "x;y"},
      {"\"x;y\";2", ';', 2, "2"},
      {"\"say \"\"hi\"\"\";2", ';', 1, "say \"hi\""},
      {"\"two\nlines\",3", ',', 1, "two\nlines"},
      {"\"two\nlines\",3", ',', 2, "3"},
      {"1,\"1.220,50\"", ',', 2, "1.220,50"},
      {"a\tb", '\t', 2, "b"},
      {"a|\"b|c\"|d", '|', 3, "d"},
      {"\"open", ';', 1, "open"},  // a quote never closed takes the rest
      {"\"open;x", ';', 2, std::nullopt},
      // A quote inside a field is a character of it, as spreadsheets read it.
      {"Monitor 24\" LG;122,00", ';', 1, "Monitor 24\" LG"},
      {"Monitor 24\" LG;122,00", ';', 2, "122,00"},
      {"a\"b\";c", ';', 1, "a\"b\""},
      {" \"x\";y", ';', 1, " \"x\""},
      {"\"a\"b;c", ';', 1, "ab"},  // what follows the closing quote stays
      {"\"a\"\"\";c", ';', 1, "a\""},
      {"\"a\"\";c", ';', 1, "a\";c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record + " #" + std::to_string(row.index));
    EXPECT_EQ(fieldAt(row.record, row.separator, row.index), row.field);
  }
}

}  // namespace
}  // namespace velmorantis
