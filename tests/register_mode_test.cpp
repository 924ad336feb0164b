// Registers: fields of a delimited record, the rate of a field, and
// records cut from blocks wherever the blocks end.
#include "cli/register_mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/list_io.hpp"

namespace velmorantis {
namespace {

TEST(Register, FieldsAreReadAsRfc4180Says) {
  struct Row {
    std::string record;
    char separator;
    // Counted from 1.
    std::size_t index;
    // No value means that the record has too few fields; an empty string is a field that is there
    // but empty.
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record + " #" + std::to_string(row.index));
    EXPECT_EQ(fieldAt(row.record, row.separator, row.index), row.field);
  }
}

// A record copied out of the reader, with its text owned, so that it can be compared after the
// blocks are gone.
struct Seen {
  std::string text;
  // The line on which the record starts, not the one on which it ends.
  long line;
  bool tooLong;
  bool crlf;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> recordsOf(const std::vector<std::string_view>& blocks, bool quoted,
                            std::size_t longest = 4096) {
  // One reader serves all the blocks, since it carries an unfinished record from one to the next.
  RecordReader reader;
  reader.quoted = quoted;
  reader.longest = longest;
  std::vector<Seen> seen;
  const auto take = [&](const Record& r) {
    seen.push_back({std::string(r.text), r.line, r.tooLong, r.crlf});
  };
  for (std::string_view block : blocks) feedRecords(reader, block, false, take);
  // The closing call brings no bytes but marks the end, which releases a last record that has no
  // newline.
  feedRecords(reader, {}, true, take);
  return seen;
}

TEST(Register, RecordsAreTheSameWhereverABlockEnds) {
  const std::string input =
      "\xEF\xBB\xBF"
      "h;x\r\n\"a\nb\";1\r\n\"q\"\"\";2\n\n\"c;\r\nd\";3\nlast";
  const std::vector<Seen> whole = {
      {"h;x", 1, false, true}, {"\"a\nb\";1", 2, false, true},     {"\"q\"\"\";2", 4, false, false},
      {"", 5, false, false},   {"\"c;\r\nd\";3", 6, false, false}, {"last", 8, false, false},
  };
  // The cuts at 0 and at the full size give an empty block; others fall inside the byte order
  // mark, a CRLF or a doubled quote.
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string_view text(input);
    EXPECT_EQ(recordsOf({text.substr(0, cut), text.substr(cut)}, true), whole);
  }
  // As plain lines, a quote holds nothing together.
  EXPECT_EQ(recordsOf({"\"a\nb\"\n"}, false),
            (std::vector<Seen>{{"\"a", 1, false, false}, {"b\"", 2, false, false}}));
  // Too long: reported in its place with its line, its bytes not kept.
  EXPECT_EQ(recordsOf({"ok\n\"", std::string(50, 'x'), "\n\"\nnext\n"}, true, 20),
            (std::vector<Seen>{
                {"ok", 1, false, false}, {"", 2, true, false}, {"next", 4, false, false}}));
}

}  // namespace
}  // namespace velmorantis
