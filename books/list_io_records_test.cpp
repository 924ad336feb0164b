// Records cut from blocks wherever the blocks end.
#include "books/list_io_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/list_io.hpp"
#include "books/record_fields.hpp"
#include "support/field_at.hpp"
#include "text/csv_field.hpp"

namespace velmorantis {
namespace {

struct Seen {
  std::string text;
  long line;
  bool tooLong = false;
  bool crlf = false;
  bool unclosed = false;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{\"" << seen.text << "\", line " << seen.line << (seen.tooLong ? ", too long" : "")
       << (seen.crlf ? ", CR LF" : "") << (seen.unclosed ? ", unclosed" : "") << "}";
}

std::vector<Seen> recordsOf(const std::vector<std::string_view>& blocks, bool quoted,
                            std::size_t longest = 4096) {
  RecordReader reader;
  reader.quoted = quoted;
  reader.longest = longest;
  std::vector<Seen> seen;
  const auto take = [&](const Record& r) {
    seen.push_back({std::string(r.text), r.line, r.tooLong, r.crlf, r.unclosed});
  };
  for (std::string_view block : blocks) feedRecords(reader, block, false, take);
  feedRecords(reader, {}, true, take);
  return seen;
}

// Every input read whole, and cut in two at each of its bytes.
void expectRecords(std::string_view input, bool quoted, std::size_t longest,
                   const std::vector<Seen>& expected) {
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(recordsOf({input.substr(0, cut), input.substr(cut)}, quoted, longest), expected);
  }
}

// A field the program writes (a group's name in a summary) is quoted
// wherever, unquoted, it would not read back as one field of one record:
// a lone CR ends a record as a line feed does.
TEST(Register, AWrittenFieldReadsBackAsOneField) {
  struct Row {
    std::string text;
    char separator;
    std::string written;
  };
  const Row rows[] = {
      {"F1", ';', "F1"},
      {"", ';', ""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"a,b", ',', "\"a,b\""},
      {"a\tb", '\t', "\"a\tb\""},
      {"24\" LG", ';', "\"24\"\" LG\""},
      {"a\rb", ';', "\"a\rb\""},
      {"a\nb", ';', "\"a\nb\""},
      {"a\r\nb", ';', "\"a\r\nb\""},
      {"\r", ';', "\"\r\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    std::string record;
    appendCsvField(record, row.text, row.separator);
    EXPECT_EQ(record, row.written);
    record += row.separator;
    record += "x";
    const std::vector<Seen> records = recordsOf({record}, true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(support::fieldAt(records[0].text, row.separator, 1), row.text);
    EXPECT_EQ(support::fieldAt(records[0].text, row.separator, 2), "x");
  }
}

TEST(Register, RecordsAreTheSameWhereverABlockEnds) {
  const std::string input =
      "\xEF\xBB\xBF"
      "h;x\r\n\"a\nb\";1\r\n\"q\"\"\";2\n\n\"c;\r\nd\";3\nlast";
  expectRecords(input, true, 4096,
                {{"h;x", 1, false, true},
                 {"\"a\nb\";1", 2, false, true},
                 {"\"q\"\"\";2", 4},
                 {"", 5},
                 {"\"c;\r\nd\";3", 6},
                 {"last", 8}});
  // As plain lines, a quote holds nothing together.
  EXPECT_EQ(recordsOf({"\"a\nb\"\n"}, false), (std::vector<Seen>{{"\"a", 1}, {"b\"", 2}}));
  // Too long: handed over with its line, its bytes not kept, and the last.
  EXPECT_EQ(recordsOf({"ok\n\"", std::string(50, 'x'), "\n\"\nnext\n"}, true, 20),
            (std::vector<Seen>{{"ok", 1}, {"", 2, true}}));
}

TEST(Register, OnlyAQuoteThatBeginsAFieldHoldsLinesTogether) {
  struct Row {
    std::string input;
    std::vector<Seen> records;
  };
  const Row rows[] = {
      {"d;i\nMonitor 24\" LG;122,00\nCavo;1\n",
       {{"d;i", 1}, {"Monitor 24\" LG;122,00", 2}, {"Cavo;1", 3}}},
      {"a\"b\";\"c\nd\";e\nf", {{"a\"b\";\"c\nd\";e", 1}, {"f", 3}}},
      {"\"a\"x\"\ny\n", {{"\"a\"x\"", 1}, {"y", 2}}},
      {"x;\"\"\ny\n", {{"x;\"\"", 1}, {"y", 2}}},
      {"x;\"a\"\"\nb\";1\n", {{"x;\"a\"\"\nb\";1", 1}}},
      {"x\t\"a\nb\"\n", {{"x\t\"a", 1}, {"b\"", 2}}},  // not the separator
      // A quoted field never closed is not taken for a record like the others.
      {"a;1\nb;\"2\nc;3\n", {{"a;1", 1}, {"b;\"2\nc;3\n", 2, false, false, true}}},
      {"x;\"\"\"\ny", {{"x;\"\"\"\ny", 1, false, false, true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    expectRecords(row.input, true, 4096, row.records);
  }
}

TEST(Register, TheLimitIsTheRecordsOwnWhereverItFalls) {
  struct Row {
    std::string input;
    std::vector<Seen> records;
  };
  const std::string eight(8, 'x');
  const Row rows[] = {
      {eight + "\n", {{eight, 1}}},
      {eight + "\r\n", {{eight, 1, false, true}}},
      {eight, {{eight, 1}}},
      // A record past the limit is the last: nothing after it is taken.
      {eight + "x\nok\n", {{"", 1, true}}},
      {eight + "x", {{"", 1, true}}},
      {eight + "\r", {{eight, 1, false, true}}},
      {eight + "xy\r\n", {{"", 1, true}}},
      {"a\nb\nc\n" + eight + "\n" + eight + "x\r\nd\n",
       {{"a", 1}, {"b", 2}, {"c", 3}, {eight, 4}, {"", 5, true}}},
      {"\xEF\xBB\xBF" + eight + "\n", {{eight, 1}}},  // the mark is not the record's
      {"\"1234\n56\"\n\"123\n56\"\n", {{"", 1, true}}},
      {"\"123\n56\"\n\"1234\n56\"\nx\n", {{"\"123\n56\"", 1}, {"", 3, true}}},
      {"\xEF\xBB\xBF" + eight + "x\nok\n", {{"", 1, true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    expectRecords(row.input, true, 8, row.records);
  }
}

// A stream with no line end is not read past the limit: the reader stops
// as soon as the record is too long, however many blocks would follow.
TEST(Register, ARecordPastTheLimitStopsTheReaderAtOnce) {
  RecordReader reader;
  reader.longest = 100;
  std::vector<Seen> seen;
  const std::string zeros(64, '\0');
  std::size_t fed = 0;
  for (int block = 0; block < 1000 && !reader.over; ++block, ++fed) {
    feedRecords(reader, zeros, false, [&](const Record& r) {
      seen.push_back({std::string(r.text), r.line, r.tooLong});
    });
  }
  EXPECT_EQ(fed, 2u);
  EXPECT_EQ(seen, (std::vector<Seen>{{"", 1, true}}));
}

// Whether the last record had a line end: a register gives it the one of
// the records before it.
TEST(Register, TheLastRecordSaysWhetherItHadALineEnd) {
  struct Row {
    std::string input;
    std::vector<bool> ended;
  };
  const Row rows[] = {
      {"a\r\nb", {true, false}}, {"a\r\nb\r\n", {true, true}}, {"a\nb\n", {true, true}},
      {"\"a\nb\"", {false}},     {"\"a\r\n\"\r\n", {true}},    {"a\n\"b", {true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
      RecordReader reader;
      reader.quoted = true;
      std::vector<bool> ended;
      const auto take = [&](const Record& r) { ended.push_back(r.lineEnd); };
      feedRecords(reader, std::string_view(row.input).substr(0, cut), false, take);
      feedRecords(reader, std::string_view(row.input).substr(cut), false, take);
      feedRecords(reader, {}, true, take);
      EXPECT_EQ(ended, row.ended) << cut;
    }
  }
}

TEST(Register, AByteOrderMarkIsTakenOffTheStreamAlone) {
  struct Row {
    std::string input;
    bool mark;
    std::vector<Seen> records;
  };
  const Row rows[] = {
      {"\xEF\xBB\xBF", true, {}},
      {"", false, {}},
      {"\xEF\xBB\xBF\n", true, {{"", 1}}},
      {"\xEF\xBB", false, {{"\xEF\xBB", 1}}},
      {"\xEF\xBBx\ny", false, {{"\xEF\xBBx", 1}, {"y", 2}}},
      {"\xEF\xBB\xBF\"a\nb\"", true, {{"\"a\nb\"", 1}}},
      {"x\xEF\xBB\xBF", false, {{"x\xEF\xBB\xBF", 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    expectRecords(row.input, true, 4096, row.records);
    RecordReader reader;
    feedRecords(reader, row.input, false, [](const Record&) {});
    feedRecords(reader, {}, true, [](const Record&) {});
    EXPECT_EQ(reader.byteOrderMark, row.mark);
  }
}

}  // namespace
}  // namespace velmorantis
