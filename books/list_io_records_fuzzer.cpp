// libFuzzer target for the register's record reader and field splitter:
// the first bytes choose the separator, the limit and where the input is
// cut into reads; the records must be the same however it is cut, none
// longer than the limit, and the fields of each must give back its bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "books/list_io_records.hpp"
#include "books/record_fields.hpp"

namespace {

struct Seen {
  std::string text;
  long line;
  bool tooLong;
  bool crlf;
  bool unclosed;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> recordsOf(std::string_view input, const std::vector<std::size_t>& cuts,
                            char separator, std::size_t longest) {
  velmorantis::RecordReader reader;
  reader.quoted = true;
  reader.separator = separator;
  reader.longest = longest;
  std::vector<Seen> seen;
  const auto take = [&](const velmorantis::Record& r) {
    seen.push_back({std::string(r.text), r.line, r.tooLong, r.crlf, r.unclosed});
  };
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    if (cut < from || cut > input.size()) continue;
    feedRecords(reader, input.substr(from, cut - from), false, take);
    from = cut;
  }
  feedRecords(reader, input.substr(from), false, take);
  feedRecords(reader, {}, true, take);
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  constexpr char kSeparators[] = {';', ',', '|', '\t'};
  const char separator = kSeparators[data[0] % 4];
  const std::size_t longest = 1 + data[1] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 1 + data[2] % 7; cut < input.size(); cut += 1 + (cut * 7 + data[2]) % 13)
    cuts.push_back(cut);
  const std::vector<Seen> whole = recordsOf(input, {}, separator, longest);
  if (recordsOf(input, cuts, separator, longest) != whole) std::abort();
  long line = 0;
  std::vector<std::string_view> fields;
  for (const Seen& record : whole) {
    if (record.line <= line) std::abort();
    line = record.line;
    if (record.tooLong ? !record.text.empty() : record.text.size() > longest) std::abort();
    velmorantis::splitFields(record.text, separator, fields);
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) joined += separator;
      joined += fields[i];
      // A line end stands only inside a quoted field.
      if (fields[i].find('\n') != std::string_view::npos && fields[i][0] != '"') std::abort();
      (void)velmorantis::fieldText(fields[i]);
    }
    if (joined != record.text) std::abort();
  }
  return 0;
}
