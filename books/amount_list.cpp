#include "books/amount_list.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/derivation.hpp"
#include "arithmetic/rate_code.hpp"
#include "arithmetic/summary_text.hpp"
#include "books/list_io.hpp"
#include "books/point_check.hpp"
#include "text/ascii.hpp"
#include "text/program_messages.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kHeader = "importo;imponibile;iva;totale\n";
// A line longer than this is no amount: the list stops there, without
// reading it to its end, so that memory and time stay bounded whatever
// the input.
constexpr std::size_t kLongestLine = 4096;

// Plain figures of one block read and waiting for their derivation: the
// derivations of many lines in one loop overlap in the processor, which
// one line's alone, a chain of divisions, cannot.
struct PlainLines {
  static constexpr std::size_t kMost = 64;
  std::array<std::string_view, kMost> texts{};  // trimmed, into the block
  std::array<long, kMost> lines{};
  std::array<std::int64_t, kMost> units{};
  std::array<PointUse, kMost> points{};
  std::size_t count = 0;
};

// The longest row: the longest line and three figures.
constexpr std::size_t kLongestRow = kLongestLine + 3 * (kMostPlainUnits + 1) + 1;

// What every line of one list shares.
struct ListRun {
  const ListSettings& line;
  Currency currency;
  int rate;  // a rate code
  DecimalMark mark;
  PointCheck points;
  PlainLines plain{};
};

// A row: the amount as it was written, then the three figures. A text
// in a block read may be copied in whole words, the block's slack
// after it.
[[gnu::always_inline]] inline void appendRow(ListIo& io, std::string_view text, bool inBlock,
                                             const UnitAmounts& units, const ListRun& run) {
  char* at = io.space.end();
  const std::size_t size = text.size();
  if (inBlock && size <= kBlockSlack) {
    std::memcpy(at, text.data(), 16);
    if (size > 16) std::memcpy(at + 16, text.data() + 16, 16);
  } else {
    std::memcpy(at, text.data(), size);
  }
  at += size;
  const char mark = decimalChar(run.mark);
  *at++ = ';';
  at = putPlainUnits(at, units.taxable, run.currency, mark);
  *at++ = ';';
  at = putPlainUnits(at, units.vat, run.currency, mark);
  *at++ = ';';
  at = putPlainUnits(at, units.total, run.currency, mark);
  *at++ = '\n';
  io.space.made(at);
}

void refused(ListIo& io, long number, std::string_view text, std::string_view reason) {
  reportLine(io, number, "importo \"" + std::string(text) + "\": " + std::string(reason));
}

// The row or the report of one line that is not the plain figure the
// quick way computes: a sign, a mark, a zero, a refusal, a bad text.
void takeOther(ListIo& io, long number, std::string_view text, bool inBlock, ListRun& run) {
  const ListSettings& line = run.line;
  std::string why;
  std::int64_t units = 0;
  PointUse point = PointUse::kNone;
  if (!isExempt(run.rate) && parsePlainAmount(text, run.currency, run.mark, units, point)) {
    Derivation derivation;
    deriveMany({&units, 1}, line.known, rateOfHundredths(run.rate), run.currency, line.method,
               kLineRange, {&derivation, 1});
    if (!run.points.fits(number, text, point, why)) {
      reportLine(io, number, why);
    } else if (derivation.outcome == Derivation::kDone) {
      appendRow(io, text, inBlock, derivation.units, run);
    } else if (derivation.outcome == Derivation::kNothing) {
      appendRow(io, text, inBlock, UnitAmounts{}, run);  // a zero row: zero figures
    } else {
      refused(io, number, text, refusalReason(derivation, run.currency));
    }
    return;
  }
  if (text.empty()) return;
  const Calculation calculation =
      calculate(text, line.known, run.rate, run.currency, line.method, run.mark);
  const bool computed =
      calculation.outcome == Calculation::kDone || calculation.outcome == Calculation::kNothing;
  if (computed && !run.points.fits(number, text, calculation.point, why)) {
    reportLine(io, number, why);
  } else if (computed) {
    appendRow(io, text, inBlock, calculation.units, run);
  } else if (calculation.outcome == Calculation::kBadText) {
    reportLine(io, number, calculation.message);
  } else {
    refused(io, number, text, calculation.message);
  }
}

// The row or the report of a plain figure whose derivation came to
// figures (done), or of any other line (not done).
void answer(ListIo& io, long number, std::string_view text, bool inBlock, PointUse point, bool done,
            const UnitAmounts& figures, ListRun& run) {
  if (!done) {
    takeOther(io, number, text, inBlock, run);
    return;
  }
  if (run.points.agrees(point)) {
    appendRow(io, text, inBlock, figures, run);
    return;
  }
  std::string why;
  if (run.points.fits(number, text, point, why)) {
    appendRow(io, text, inBlock, figures, run);
  } else {
    reportLine(io, number, why);
  }
}

// Rows and reports for the plain lines waiting, in their order; false
// once a write failed.
bool answerPlain(ListIo& io, ListRun& run) {
  PlainLines& plain = run.plain;
  std::array<UnitAmounts, PlainLines::kMost> figures;
  std::array<bool, PlainLines::kMost> done{};
  for (std::size_t i = 0; i < plain.count; ++i) {
    done[i] = quickDerive(plain.units[i], run.line.known, run.rate, run.currency, run.line.method,
                          kLineRange, figures[i]);
  }
  const std::size_t count = plain.count;
  plain.count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (done[i] && run.points.agrees(plain.points[i])) {
      appendRow(io, plain.texts[i], true, figures[i], run);
    } else {
      answer(io, plain.lines[i], plain.texts[i], true, plain.points[i], done[i], figures[i], run);
    }
    if (!rowsWritten(io)) return false;
  }
  return true;
}

// The plain lines that begin bytes, a block read from where the reader
// holds nothing: each is cut, read and set waiting here, as the reader
// and takeLine would, until a line that is not one (or the block's last
// bytes, which end in the next). How many bytes they took; going false
// once a write failed.
std::size_t takePlainLines(ListIo& io, RecordReader& reader, std::string_view bytes, ListRun& run,
                           bool& going) {
  // Longer lines are rare among plain figures: the reader takes them.
  constexpr std::size_t kLongestPlain = 32;
  const bool euro = run.currency == Currency::kEuro;
  PlainLines& waiting = run.plain;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* at = begin;
  while (at < end) {
    const char* newline = records::findByte(at, static_cast<std::size_t>(end - at), '\n');
    if (newline == nullptr) break;
    const auto length = static_cast<std::size_t>(newline - at);
    if (length > kLongestPlain) break;
    std::string_view text(at, length);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = trimmed(text);
    std::int64_t units = 0;
    PointUse point = PointUse::kNone;
    if (!plainFigure(text, euro, run.mark, units, point)) break;
    waiting.texts[waiting.count] = text;
    waiting.lines[waiting.count] = reader.nextLine;
    waiting.units[waiting.count] = units;
    waiting.points[waiting.count] = point;
    reader.nextLine = ++reader.lines;
    at = newline + 1;
    if (++waiting.count == PlainLines::kMost && !answerPlain(io, run)) {
      going = false;
      break;
    }
  }
  return static_cast<std::size_t>(at - begin);
}

// One line: nearly every line of a list is a plain figure that derives,
// and those of the block wait to be derived together, then go straight
// from the block into their rows; whatever else the quick way does not
// take, the full reading and derivation take, with their words, after
// the lines before it. False once a write failed.
bool takeLine(ListIo& io, const Record& record, bool fromBlock, ListRun& run) {
  const std::string_view text = trimmed(record.text);
  std::int64_t units = 0;
  PointUse point = PointUse::kNone;
  const bool plain = plainFigure(text, run.currency == Currency::kEuro, run.mark, units, point);
  if (plain && fromBlock) {
    PlainLines& waiting = run.plain;
    waiting.texts[waiting.count] = text;
    waiting.lines[waiting.count] = record.line;
    waiting.units[waiting.count] = units;
    waiting.points[waiting.count] = point;
    return ++waiting.count < PlainLines::kMost || answerPlain(io, run);
  }
  // A line begun in an earlier block lives in the reader only until the
  // next one: it is answered now.
  if (!answerPlain(io, run)) return false;
  UnitAmounts figures;
  const bool done = plain && quickDerive(units, run.line.known, run.rate, run.currency,
                                         run.line.method, kLineRange, figures);
  answer(io, record.line, text, fromBlock, point, done, figures, run);
  return rowsWritten(io);
}

}  // namespace

int keepList(const ListSettings& settings, ListIo& io) {
  // Every row of the list is made in place.
  io.space.open(kLongestRow);
  RecordReader reader;
  reader.longest = kLongestLine;
  ListRun run{settings, settings.currency, settings.rate, settings.mark,
              PointCheck::watching(settings.watchPoints, settings.markChoice)};
  bool over = false;  // a line past the limit ended the list
  bool going = true;
  const auto take = [&](const Record& record, std::string_view block) {
    if (record.tooLong) {
      // The lines before it are answered while their block is alive.
      if (answerPlain(io, run)) {
        reportInputLine(
            io, record.line,
            "riga troppo lunga per un importo (oltre " + std::to_string(kLongestLine) + " byte)");
      }
      over = true;
      return false;
    }
    return takeLine(io, record, inBlock(record.text, block), run);
  };
  // readRecords, with the plain lines taken straight from the block in
  // between the reader's records. No header when nothing could be read
  // at all. Each line is answered as it comes, while its bytes are alive.
  std::string block(kListBlock + kBlockSlack, '\0');
  bool started = false;
  for (;;) {
    const long n = readBlock(io, block.data(), kListBlock);
    if (n < 0) break;
    if (!started) io.rows += kHeader;
    started = true;
    const std::string_view whole(block.data(), static_cast<std::size_t>(n));
    const auto feed = [&](std::string_view part, bool last) {
      feedRecords(reader, part, last, [&](const Record& record) {
        if (going) going = take(record, whole) && rowsWritten(io);
      });
    };
    std::string_view bytes = whole;
    while (going && !bytes.empty()) {
      if (!reader.first && reader.partial.empty() && !reader.over) {
        bytes.remove_prefix(takePlainLines(io, reader, bytes, run, going));
        if (!going || bytes.empty()) break;
      }
      // One line the quick way does not take, with its line end, or the
      // block's last bytes, which the reader holds until the next.
      const char* newline = records::findByte(bytes.data(), bytes.size(), '\n');
      const std::size_t length =
          newline == nullptr ? bytes.size() : static_cast<std::size_t>(newline - bytes.data()) + 1;
      feed(bytes.substr(0, length), false);
      bytes.remove_prefix(length);
    }
    if (going && n == 0) feed({}, true);
    if (!going || !answerPlain(io, run) || n == 0) break;
  }
  if (over) {
    const int status = finishList(io);
    return io.failed ? status : kStatusUsage;
  }
  return finishList(io);
}

}  // namespace velmorantis
