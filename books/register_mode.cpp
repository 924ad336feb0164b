#include "books/register_mode.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/derivation.hpp"
#include "arithmetic/rate_code.hpp"
#include "arithmetic/summary_text.hpp"
#include "books/group_order.hpp"
#include "books/list_io.hpp"
#include "books/point_check.hpp"
#include "books/record_fields.hpp"
#include "books/record_period.hpp"
#include "books/summary_table.hpp"
#include "text/ascii.hpp"
#include "text/program_messages.hpp"

namespace velmorantis {

namespace {

// A record longer than this is no record of a register: the register
// stops there, since whatever follows cannot be told apart from it.
constexpr std::size_t kLongestRecord = 1 << 16;

// The names of the figures appended, and those they take when the input
// has a column of that name already; when it has that one too, "_2",
// "_3"... after it, the first free.
constexpr std::string_view kComputedNames[] = {"imponibile", "iva", "totale"};
constexpr std::string_view kRenamedNames[] = {"imponibile_calcolato", "iva_calcolata",
                                              "totale_calcolato"};
// Where the amount and the rate are read, once the header has been seen.
struct Fields {
  std::size_t amount = 0;  // from 1
  std::size_t rate = 0;    // from 1; 0: the one rate of the command line
  std::size_t date = 0;    // from 1; 0: no period
  std::size_t group = 0;   // from 1; 0: no group
};

// The settings that name a field, and where its number goes.
struct FieldSetting {
  std::string RegisterSettings::*column;
  std::size_t Fields::*field;
};
constexpr FieldSetting kFieldSettings[] = {
    {&RegisterSettings::column, &Fields::amount},
    {&RegisterSettings::rateColumn, &Fields::rate},
    {&RegisterSettings::dateColumn, &Fields::date},
    {&RegisterSettings::groupColumn, &Fields::group},
};

// A field's number as its digits give it; one past any record's fields
// when they pass the range, so that the record lacks it.
std::size_t fieldNumber(std::string_view digits) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? number : SIZE_MAX;
}

// A header's name as names are compared: without case and surrounding blanks.
std::string nameKey(std::string_view name) { return asciiLowered(trimmed(name)); }

// The fields (from 1) of the header a name stands for.
std::vector<std::size_t> fieldsNamed(std::string_view name,
                                     const std::vector<std::string_view>& header) {
  const std::string wanted = nameKey(name);
  std::vector<std::size_t> found;
  for (std::size_t index = 0; index < header.size(); ++index) {
    if (nameKey(fieldText(header[index])) == wanted) found.push_back(index + 1);
  }
  return found;
}

// "due volte", "3 volte"...
std::string timesText(std::size_t times) {
  return (times == 2 ? std::string("due") : std::to_string(times)) + " volte";
}

// The names of the appended figures: each its own, unless the header (or
// a name appended before it) has it already.
std::array<std::string, 3> appendedNames(const std::vector<std::string_view>& header) {
  std::vector<std::string> taken;
  for (std::string_view field : header) taken.push_back(nameKey(fieldText(field)));
  const auto free = [&](const std::string& name) {
    return std::find(taken.begin(), taken.end(), nameKey(name)) == taken.end();
  };
  std::array<std::string, 3> names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name(kComputedNames[i]);
    if (!free(name)) name = kRenamedNames[i];
    for (int suffix = 2; !free(name); ++suffix)
      name = std::string(kRenamedNames[i]) + "_" + std::to_string(suffix);
    taken.push_back(nameKey(name));
    names[i] = std::move(name);
  }
  return names;
}

// A computed figure written at at, as appendRegisterUnits writes it: room
// for kMostPlainUnits and two quotes. The end of what was written.
char* putRegisterUnits(char* at, std::int64_t units, Currency currency, char separator,
                       DecimalMark mark) {
  // Only the decimal mark can stand in a figure: "1220,00" or "1220.00".
  const char decimal = decimalChar(mark);
  if (separator != decimal || currency == Currency::kLire)
    return putPlainUnits(at, units, currency, decimal);
  *at++ = '"';
  at = putPlainUnits(at, units, currency, decimal);
  *at++ = '"';
  return at;
}

// A sequence that grows by chunks of a fixed size, so that growing never
// holds two copies, and finds a place by a shift and a mask: a deque's
// takes a division and more, and a summary asks at every record.
template <typename T>
class Chunks {
 public:
  T& operator[](std::size_t at) { return chunks_[at >> kShift][at & (kChunk - 1)]; }
  const T& operator[](std::size_t at) const { return chunks_[at >> kShift][at & (kChunk - 1)]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }
  void push_back(const T& value) {
    if ((size_ & (kChunk - 1)) == 0) chunks_.push_back(std::make_unique<T[]>(kChunk));
    (*this)[size_++] = value;
  }

 private:
  static constexpr std::size_t kShift = 12;
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

// The groups of a summary held compactly, as a register may have nearly
// as many as records: each key's bytes once in one text, each group's
// rates in a short chain of fixed-width sums, and the groups found by an
// open-addressing table of their places; put in the keys' order only
// once, when written. The sums stay in 64 bits until one would overflow,
// and only that rate's row then moves to the exact sums. In chunks, so
// that growing never holds two copies. Places are held in 32 bits, which
// makes a row half as large: 2^32 rows would take more than 128 GB.
struct CompactGroups {
  static constexpr std::size_t kNone = SIZE_MAX;
  static constexpr std::uint32_t kNoRate = UINT32_MAX;
  struct Group {
    std::uint64_t keyAt = 0;      // where its key begins in keys
    std::uint32_t keySize = 0;    // a key is a field of one record: below kLongestRecord
    std::uint32_t firstRate = 0;  // its rates' chain in rates, or kNoRate
  };
  // The total of a record is its taxable amount and VAT, and a row's total
  // their sums': a record's figures that are not move its row to the
  // exact sums, which keep the total apart.
  struct RateRow {
    std::int64_t records = 0;  // as Sums counts them; when negative, ~records is its place in wide
    std::int64_t taxable = 0;
    std::int64_t vat = 0;
    RateKey rate = 0;
    std::uint32_t next = kNoRate;  // the group's next rate
  };
  std::string keys;
  Chunks<Group> groups;
  Chunks<RateRow> rates;
  std::deque<Sums> wide;  // the sums that passed 64 bits
  // While each new key has come after the one before, as in a register in
  // the keys' order, the groups are in their order already and a key is
  // new when it comes after the last: no table, nothing to sort. The first
  // key that does not puts them all in the table.
  bool inOrder = true;
  // 0 for none, else 1 + a group's place in the low 32 bits and the high
  // 32 bits of its key's hash above, so that another key in the way is
  // mostly passed without reading it. A power of two in size.
  std::vector<std::uint64_t> slots;

  static std::uint64_t hashOf(std::string_view key) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(key));
  }
  static constexpr std::uint64_t kHighHalf = ~std::uint64_t{0} << 32;

  std::string_view keyOf(const Group& group) const {
    return std::string_view(keys).substr(static_cast<std::size_t>(group.keyAt), group.keySize);
  }

  // A place as 32 bits; past them no register fits in memory anyway.
  static std::uint32_t narrow(std::size_t place) {
    if (place >= kNoRate) throw std::length_error("velmorantis: too many groups");
    return static_cast<std::uint32_t>(place);
  }

  // The place of the group of key, made when it is new.
  std::size_t groupOf(std::string_view key) {
    if (inOrder) {
      if (groups.empty() || compareKeys(keyOf(groups.back()), key) < 0) return newGroup(key);
      if (keyOf(groups.back()) == key) return groups.size() - 1;
      inOrder = false;
      grow();
    }
    if (2 * (groups.size() + 1) > slots.size()) grow();
    const std::size_t mask = slots.size() - 1;
    const std::uint64_t hash = hashOf(key);
    const std::uint64_t tag = hash & kHighHalf;
    for (auto at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots[at];
      if (slot == 0) {
        slots[at] = tag | (std::uint64_t{narrow(groups.size())} + 1);
        return newGroup(key);
      }
      const auto place = static_cast<std::size_t>((slot & ~kHighHalf) - 1);
      if ((slot & kHighHalf) == tag && keyOf(groups[place]) == key) return place;
    }
  }

  std::size_t newGroup(std::string_view key) {
    const std::uint32_t place = narrow(groups.size());
    groups.push_back({.keyAt = keys.size(),
                      .keySize = static_cast<std::uint32_t>(key.size()),
                      .firstRate = kNoRate});
    keys += key;
    return place;
  }

  // The row of a rate in a group, made when new: a group's chain holds
  // its rates in the order of their codes, as a summary writes them.
  RateRow& rowOf(std::size_t group, RateKey rate) {
    std::uint32_t* link = &groups[group].firstRate;
    for (; *link != kNoRate; link = &rates[*link].next) {
      RateRow& row = rates[*link];
      if (row.rate == rate) return row;
      if (rateCodeOrder(row.rate) > rateCodeOrder(rate)) break;
    }
    // A chunk never moves, so link still holds.
    const std::uint32_t place = narrow(rates.size());
    rates.push_back({.rate = rate, .next = *link});
    *link = place;
    return rates.back();
  }

  // Adds one record's figures to its group's rate, as add does to Sums.
  void add(std::size_t group, RateKey rate, const UnitAmounts& units) {
    RateRow& row = rowOf(group, rate);
    if (row.records < 0)
      return velmorantis::add(wide[static_cast<std::size_t>(~row.records)], units);
    if (row.records < kMostCount) {
      ++row.records;
    } else if (!addCount(row.records, 1)) {
      return;
    }
    std::int64_t taxable = 0;
    std::int64_t vat = 0;
    std::int64_t total = 0;
    if (!__builtin_add_overflow(row.taxable, units.taxable, &taxable) &&
        !__builtin_add_overflow(row.vat, units.vat, &vat) &&
        !__builtin_add_overflow(units.taxable, units.vat, &total) && total == units.total) {
      row.taxable = taxable;
      row.vat = vat;
      return;
    }
    wide.push_back(Sums{.records = row.records,
                        .total = ExactSum{row.taxable} + row.vat + units.total,
                        .taxable = ExactSum{row.taxable} + units.taxable,
                        .vat = ExactSum{row.vat} + units.vat});
    row.records = ~static_cast<std::int64_t>(wide.size() - 1);
  }

  Sums sumsOf(const RateRow& row) const {
    if (row.records < 0) return wide[static_cast<std::size_t>(~row.records)];
    return {.records = row.records,
            .total = ExactSum{row.taxable} + row.vat,
            .taxable = row.taxable,
            .vat = row.vat};
  }

  // Room for twice the groups, each placed again.
  void grow() {
    std::size_t size = 16;
    while (size < 4 * (groups.size() + 1)) size *= 2;
    slots.assign(size, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t place = 0; place < groups.size(); ++place) {
      const std::uint64_t hash = hashOf(keyOf(groups[place]));
      auto at = static_cast<std::size_t>(hash) & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = (hash & kHighHalf) | (std::uint64_t{place} + 1);
    }
  }

  // Each group in the keys' order to writer, whose rows go out to io as
  // they fill a block, as a summary may be as large as its register; false
  // once a write has failed.
  bool writeTo(SummaryWriter& writer, ListIo& io) const {
    std::vector<std::pair<RateKey, Sums>> sums;
    const auto write = [&](const Group& group) {
      sums.clear();
      for (std::uint32_t at = group.firstRate; at != kNoRate; at = rates[at].next)
        sums.emplace_back(rates[at].rate, sumsOf(rates[at]));
      writer.groupRates(keyOf(group), sums);
      return rowsWritten(io);
    };
    if (inOrder) {
      for (std::size_t index = 0; index < groups.size(); ++index) {
        if (!write(groups[index])) return false;
      }
      return true;
    }
    // Sorted by their prefixes, which settle nearly every comparison
    // without reading the keys.
    struct Place {
      KeyPrefix prefix;
      std::size_t index;
    };
    std::vector<Place> order;
    order.reserve(groups.size());
    for (std::size_t index = 0; index < groups.size(); ++index)
      order.push_back({keyPrefix(keyOf(groups[index])), index});
    std::sort(order.begin(), order.end(), [&](const Place& a, const Place& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return compareKeys(keyOf(groups[a.index]), keyOf(groups[b.index])) < 0;
    });
    return std::all_of(order.begin(), order.end(),
                       [&](const Place& place) { return write(groups[place.index]); });
  }
};

struct RegisterRun {
  const RegisterSettings& line;
  Currency currency;
  ListIo& io;
  RecordReader& reader;
  Fields fields{};
  bool headerPending;  // the next record is the header
  bool started = false;
  bool stopped = false;  // a named column is missing, or a record too long: nothing more
  // The number of fields of the header (or of the first record without
  // one); 0 until it is known. A record of another number is bad: its
  // fields no longer stand under their names.
  std::size_t fieldCount = 0;
  bool fromHeader = false;  // fieldCount is the header's
  bool crlf = false;        // the line end of the records so far
  DecimalMark mark = DecimalMark::kComma;
  PointCheck points;
  CompactGroups groups{};
  std::int64_t refused = 0;  // the records refused by the summary
  std::string groupTitle{};  // the header's name of a group field given by number
  // The groups of periods by their number, quicker to find than by their
  // key, and the last record's, as consecutive records mostly share one.
  std::unordered_map<std::int64_t, std::size_t> periods{};
  std::size_t lastGroup = CompactGroups::kNone;
  std::int64_t lastPeriod = 0;
  std::string lastValue{};  // the last record's date or value
  // A register repeats a few rates: the texts read last, and their codes.
  struct KnownRate {
    std::string text;
    int rate;
  };
  std::array<KnownRate, 8> knownRates{};
  std::size_t nextKnown = 0;

  // The code of a rate read before, by its text; none when it is new.
  std::optional<int> knownRate(std::string_view text) const {
    for (const KnownRate& known : knownRates) {
      if (!known.text.empty() && known.text == text) return known.rate;
    }
    return std::nullopt;
  }

  // The rate code of a rate field, or why there is none.
  std::optional<int> rateOf(const std::string& text, std::string& why) {
    for (const KnownRate& known : knownRates) {
      if (!known.text.empty() && known.text == text) return known.rate;
    }
    const ParsedNumber given = parseRateCode(text);
    if (!given.ok) {
      why = given.error;
      return std::nullopt;
    }
    knownRates[nextKnown++ % knownRates.size()] = {text, static_cast<int>(given.units)};
    return static_cast<int>(given.units);
  }
  std::vector<std::string_view> inHand{};  // the fields of the record in hand

  // The text of field index (from 1) of the record split last, if it has one.
  std::optional<std::string> fieldAt(std::size_t index) const {
    if (index == 0 || index > inHand.size()) return std::nullopt;
    return fieldText(inHand[index - 1]);
  }

  char separator() const { return line.separator; }

  // A record's line end as it had it; the last, when it has none, takes
  // the one of the records before it.
  void end(const Record& record) {
    if (record.lineEnd || record.crlf) crlf = record.crlf;
    io.rows.append(crlf ? std::string_view("\r\n") : std::string_view("\n"));
  }

  // Before the first record written: the byte-order mark the input began with.
  void begin() {
    if (started) return;
    started = true;
    if (reader.byteOrderMark) io.rows += kByteOrderMark;
  }

  void emptyFields() { io.rows.append(3, separator()); }

  void takeHeader(const Record& record) {
    headerPending = false;
    splitFields(record.text, separator(), inHand);
    fieldCount = inHand.size();
    fromHeader = true;
    const std::string where = "nell'intestazione (riga " + std::to_string(record.line) + ")";
    for (const auto& [column, field] : kFieldSettings) {
      const std::string& name = line.*column;
      if (name.empty() || allDigits(name)) {
        if (!name.empty()) fields.*field = fieldNumber(name);
        continue;
      }
      const std::vector<std::size_t> found = fieldsNamed(name, inHand);
      if (found.size() == 1) {
        fields.*field = found[0];
        continue;
      }
      // Two fields of one name: which one is meant cannot be known.
      reportProgram(io, found.empty()
                            ? "la colonna \"" + name + "\" non c'e' " + where
                            : "la colonna \"" + name + "\" e' " + timesText(found.size()) + " " +
                                  where + ": campi " + std::to_string(found[0]) + " e " +
                                  std::to_string(found[1]));
      stopped = true;
      return;
    }
    if (allDigits(line.groupColumn)) groupTitle = trimmed(fieldAt(fields.group).value_or(""));
    if (line.summary) return;
    begin();
    io.rows += record.text;
    for (const std::string& name : appendedNames(inHand)) {
      io.rows += separator();
      io.rows += name;
    }
    end(record);
  }

  // A field of the record split last as it stands, when it is there and
  // needs no unquoting; empty otherwise.
  std::optional<std::string_view> bareField(std::size_t index) const {
    if (index == 0 || index > inHand.size()) return std::nullopt;
    const std::string_view field = inHand[index - 1];
    if (!field.empty() && field[0] == '"') return std::nullopt;
    return field;
  }

  // The figures of nearly every record: a bare plain amount, a rate read
  // before and a derivation that comes to kDone, taken from the fields
  // where they stand, without copies. False for all else, which the full
  // way then takes; false with why when the amount reads its point the
  // other way, as the full way would say.
  bool quickFigures(const Record& record, int& rate, UnitAmounts& units, std::string& why) {
    const std::optional<std::string_view> amount = bareField(fields.amount);
    if (!amount) return false;
    int code = line.rate;
    if (fields.rate != 0) {
      const std::optional<std::string_view> text = bareField(fields.rate);
      const std::optional<int> known = text ? knownRate(*text) : std::nullopt;
      if (!known) return false;
      code = *known;
    }
    const std::string_view text = trimmed(*amount);
    std::int64_t given = 0;
    PointUse point = PointUse::kNone;
    if (!plainFigure(text, currency == Currency::kEuro, mark, given, point) ||
        !quickDerive(given, line.known, code, currency, line.method, kLineRange, units)) {
      return false;
    }
    rate = code;
    return points.fits(record.line, text, point, why);
  }

  // The three figures of a record, or why there are none.
  std::optional<UnitAmounts> figures(const Record& record, int& rate, std::string& why) {
    UnitAmounts units;
    if (record.unclosed) {
      why = "un campo tra virgolette non si chiude prima della fine";
      return std::nullopt;
    }
    splitFields(record.text, separator(), inHand);
    if (fieldCount == 0) fieldCount = inHand.size();
    if (inHand.size() != fieldCount) {
      why = "il record ha " + std::to_string(inHand.size()) + " campi, " +
            (fromHeader ? "l'intestazione " : "il primo record ") + std::to_string(fieldCount);
      return std::nullopt;
    }
    if (quickFigures(record, rate, units, why)) return units;
    if (!why.empty()) return std::nullopt;
    const std::optional<std::string> amount = fieldAt(fields.amount);
    if (!amount) {
      why = "manca il campo " + std::to_string(fields.amount) + " dell'importo";
      return std::nullopt;
    }
    rate = line.rate;
    if (fields.rate != 0) {
      const std::optional<std::string> text = fieldAt(fields.rate);
      if (!text) {
        why = "manca il campo " + std::to_string(fields.rate) + " dell'aliquota";
        return std::nullopt;
      }
      const std::optional<int> given = rateOf(*text, why);
      if (!given) return std::nullopt;
      rate = *given;
    }
    const std::string_view text = trimmed(*amount);
    const Calculation calculation = calculate(text, line.known, rate, currency, line.method, mark);
    if (calculation.outcome == Calculation::kDone || calculation.outcome == Calculation::kNothing) {
      if (!points.fits(record.line, text, calculation.point, why)) return std::nullopt;
      return calculation.units;
    }
    why = calculation.outcome == Calculation::kBadText
              ? calculation.message
              : "importo \"" + std::string(text) + "\": " + calculation.message;
    return std::nullopt;
  }

  // Rate texts read before, each in a word, as a register repeats a few:
  // the quick way's memo of knownRate.
  struct PackedRate {
    std::uint64_t word = 0;
    std::size_t size = 0;  // 0: none
    int rate = 0;
  };
  std::array<PackedRate, 8> packedRates{};
  std::size_t nextPacked = 0;

  // A text of up to eight bytes as a word, its bytes in order from the
  // lowest; kBlockSlack bytes after it may be read.
  static std::uint64_t packedText(const char* at, std::size_t size) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return size >= 8 ? word : word & ((std::uint64_t{1} << (8 * size)) - 1);
  }

  std::optional<int> quickRate(std::string_view text) {
    if (text.empty() || text.size() > 8) return knownRate(text);
    const std::uint64_t word = packedText(text.data(), text.size());
    for (const PackedRate& known : packedRates) {
      if (known.size == text.size() && known.word == word) return known.rate;
    }
    const std::optional<int> rate = knownRate(text);
    if (rate) packedRates[nextPacked++ % packedRates.size()] = {word, text.size(), *rate};
    return rate;
  }

  // Bytes of a word that equal those of pattern: 0x80 in each, else 0.
  static std::uint64_t equalBytes(std::uint64_t word, std::uint64_t pattern) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ pattern;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
  }

  // The longest record the quick way takes.
  static constexpr std::size_t kQuickRecord = 1024;

  // The row of nearly every record, made in place: a record of the block
  // read, without quotes, of the fields expected, whose amount and rate
  // take the quick way (quickFigures' conditions); the row it makes is
  // the one take would. False, having done nothing, for all else.
  bool quickRow(const Record& record, bool fromBlock) {
    const std::string_view text = record.text;
    if (line.summary || stopped || headerPending || !started || !fromBlock || record.tooLong ||
        record.unclosed || text.empty() || text.size() > kQuickRecord || fieldCount == 0)
      return false;
    // The fields, sixteen or eight bytes at a time: where the amount's and the
    // rate's begin and end, and how many there are.
    const char* const at = text.data();
    const std::size_t size = text.size();
    // Where each field ends, for the few fields a register has.
    std::array<std::uint16_t, 64> ends;
    std::size_t count = 0;
    bool many = false;
    const auto ended = [&](std::size_t end) {
      many = many || count == ends.size();
      ends[count % ends.size()] = static_cast<std::uint16_t>(end);
      ++count;
    };
#if defined(__SSE2__)
    const __m128i separators = _mm_set1_epi8(separator());
    const __m128i quotes = _mm_set1_epi8('"');
    const auto scan = [&](std::size_t i, unsigned valid) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quotes))) & valid) != 0)
        return false;
      for (unsigned found =
               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separators))) & valid;
           found != 0; found &= found - 1) {
        ended(i + static_cast<std::size_t>(std::countr_zero(found)));
      }
      return true;
    };
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      if (!scan(i, 0xFFFFU)) return false;
    }
    if (i < size && !scan(i, (1U << (size - i)) - 1)) return false;
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    const std::uint64_t separators = kOnes * static_cast<unsigned char>(separator());
    const std::uint64_t quotes = kOnes * static_cast<unsigned char>('"');
    for (std::size_t i = 0; i < size; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at + i, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      const std::uint64_t valid =
          size - i >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (size - i))) - 1;
      if ((equalBytes(word, quotes) & valid) != 0) return false;
      for (std::uint64_t found = equalBytes(word, separators) & valid; found != 0;
           found &= found - 1) {
        ended(i + static_cast<std::size_t>(std::countr_zero(found) / 8));
      }
    }
#endif
    ended(size);
    if (many || count != fieldCount || fields.amount == 0 || fields.amount > count ||
        fields.rate > count)
      return false;
    const auto fieldOf = [&](std::size_t field) {
      const std::size_t start = field == 1 ? 0 : ends[field - 2] + std::size_t{1};
      return std::string_view(at + start, ends[field - 1] - start);
    };
    const std::string_view amount = fieldOf(fields.amount);
    int code = line.rate;
    if (fields.rate != 0) {
      const std::optional<int> known = quickRate(fieldOf(fields.rate));
      if (!known) return false;
      code = *known;
    }
    const std::string_view figure = trimmed(amount);
    std::int64_t given = 0;
    PointUse point = PointUse::kNone;
    UnitAmounts units;
    if (!plainFigure(figure, currency == Currency::kEuro, mark, given, point) ||
        !quickDerive(given, line.known, code, currency, line.method, kLineRange, units) ||
        !points.agrees(point))
      return false;
    // The record as it stands, in whole words (the block's slack after
    // it, the space's after the row), then the figures and its line end.
    char* row = io.space.end();
    for (std::size_t k = 0; k < size; k += 16) std::memcpy(row + k, at + k, 16);
    row += size;
    for (std::int64_t value : {units.taxable, units.vat, units.total}) {
      *row++ = separator();
      row = putRegisterUnits(row, value, currency, separator(), mark);
    }
    if (record.lineEnd || record.crlf) crlf = record.crlf;
    if (crlf) *row++ = '\r';
    *row++ = '\n';
    io.space.made(row);
    return true;
  }

  std::string padded{};  // a record begun in an earlier block, with room after it

  void take(const Record& record, bool fromBlock) {
    if (!fromBlock && record.text.size() <= kQuickRecord) {
      // A record that two blocks cut lives in the reader: a copy of it
      // with room after it takes the quick way like the others.
      padded.assign(record.text);
      padded.resize(record.text.size() + kBlockSlack);
      Record copy = record;
      copy.text = std::string_view(padded).substr(0, record.text.size());
      if (quickRow(copy, true)) return;
    } else if (quickRow(record, fromBlock)) {
      return;
    }
    passRows(io);
    take(record);
  }

  void take(const Record& record) {
    if (stopped) return;
    if (record.tooLong) {
      reportInputLine(io, record.line,
                      "record troppo lungo (oltre " + std::to_string(kLongestRecord) + " byte)");
      stopped = true;
      return;
    }
    if (headerPending) {
      takeHeader(record);
      return;
    }
    if (record.text.empty()) {  // a blank line stays a blank line
      if (!line.summary) {
        begin();
        end(record);
      }
      return;
    }
    int rate = 0;
    std::string why;
    const std::optional<UnitAmounts> units = figures(record, rate, why);
    if (line.summary) {
      const std::size_t group = units ? groupOf(why) : CompactGroups::kNone;
      if (group == CompactGroups::kNone) {
        reportLine(io, record.line, why);
        ++refused;
        return;
      }
      groups.add(group, rate, *units);
      return;
    }
    if (!units) reportLine(io, record.line, why);
    begin();
    io.rows += record.text;
    if (!units) {
      emptyFields();
    } else {
      // Made in place and appended once: this runs for every record.
      char row[3 * (1 + kMostPlainUnits + 2)];
      char* at = row;
      for (std::int64_t figure : {units->taxable, units->vat, units->total}) {
        *at++ = separator();
        at = putRegisterUnits(at, figure, currency, separator(), mark);
      }
      io.rows.append(row, static_cast<std::size_t>(at - row));
    }
    end(record);
  }

  // The sums of the group of the record just split: its period or its
  // field's value, or the one group; kNone, with why, when it has none.
  std::size_t groupOf(std::string& why) {
    if (fields.date != 0) {
      const std::optional<std::string> text = fieldAt(fields.date);
      if (!text) {
        why = "manca il campo " + std::to_string(fields.date) + " della data";
        return CompactGroups::kNone;
      }
      // A register in date order has many records of each day.
      if (lastGroup != CompactGroups::kNone && *text == lastValue) return lastGroup;
      const std::optional<CalendarDate> date = readDate(*text, why);
      if (!date) return CompactGroups::kNone;
      const std::int64_t period = periodNumber(*date, *line.period);
      if (lastGroup == CompactGroups::kNone || period != lastPeriod) {
        const auto [known, added] = periods.try_emplace(period, CompactGroups::kNone);
        if (added) known->second = groups.groupOf(periodKey(*date, *line.period));
        lastGroup = known->second;
        lastPeriod = period;
      }
      lastValue = std::move(*text);
    } else if (fields.group != 0) {
      // A field without quotes, as nearly every key is, read where it stands.
      if (const std::optional<std::string_view> bare = bareField(fields.group)) {
        if (lastGroup == CompactGroups::kNone || *bare != lastValue) {
          lastGroup = groups.groupOf(*bare);
          lastValue.assign(*bare);
        }
        return lastGroup;
      }
      std::optional<std::string> text = fieldAt(fields.group);
      if (!text) {
        why = "manca il campo " + std::to_string(fields.group) + " del gruppo";
        return CompactGroups::kNone;
      }
      if (lastGroup == CompactGroups::kNone || *text != lastValue) {
        lastGroup = groups.groupOf(*text);
        lastValue = std::move(*text);
      }
    } else if (lastGroup == CompactGroups::kNone) {
      lastGroup = groups.groupOf({});
    }
    return lastGroup;
  }

  // The name of the summary's first column: the period's, the group
  // field's as the option names it, or as the header names a field given
  // by number; empty when not grouped. The same for every part of a
  // register, so that their summaries merge.
  std::string groupColumnName() const {
    if (line.period) return std::string(kPeriodColumn);
    if (line.groupColumn.empty() || !allDigits(line.groupColumn)) return line.groupColumn;
    return groupTitle.empty() ? "campo_" + line.groupColumn : groupTitle;
  }

  void writeSummary() {
    SummaryLayout layout{.separator = separator(),
                         .currency = currency,
                         .method = line.method,
                         .mark = mark,
                         .groupColumn = groupColumnName()};
    std::vector<std::string> problems;
    SummaryWriter writer{layout, io.rows, problems};
    writer.begin();
    if (!groups.writeTo(writer, io)) return;
    writer.finish(refused);
    for (const std::string& problem : problems) reportProgram(io, problem);
    if (!problems.empty()) io.anyBad = true;
  }
};

}  // namespace

void appendRegisterUnits(std::string& out, std::int64_t units, Currency currency, char separator,
                         DecimalMark mark) {
  char text[kMostPlainUnits + 2];
  out.append(text, static_cast<std::size_t>(
                       putRegisterUnits(text, units, currency, separator, mark) - text));
}

int keepRegister(const RegisterSettings& settings, ListIo& io) {
  RecordReader reader;
  reader.quoted = true;
  reader.separator = settings.separator;
  reader.longest = kLongestRecord;
  // A field named, not numbered, can only be found in a header.
  bool byName = false;
  for (const auto& [column, field] : kFieldSettings) {
    const std::string& name = settings.*column;
    byName = byName || (!name.empty() && !allDigits(name));
  }
  RegisterRun run{.line = settings,
                  .currency = settings.currency,
                  .io = io,
                  .reader = reader,
                  .headerPending = settings.header || byName,
                  .mark = settings.mark,
                  .points = PointCheck::watching(settings.watchPoints, settings.markChoice)};
  if (!settings.summary)
    io.space.open(RegisterRun::kQuickRecord + 3 * (1 + kMostPlainUnits + 2) + 2);
  if (!run.headerPending) {
    for (const auto& [column, field] : kFieldSettings) {
      const std::string& name = settings.*column;
      if (!name.empty()) run.fields.*field = fieldNumber(name);
    }
  }
  readRecords(
      io, reader, [] {},
      [&](const Record& record, std::string_view block) {
        run.take(record, inBlock(record.text, block));
        return !run.stopped;
      },
      [] { return true; });
  if (run.stopped) {
    finishList(io);
    return kStatusUsage;
  }
  if (settings.summary && !io.failed) run.writeSummary();
  return finishList(io);
}

}  // namespace velmorantis
