#include "books/amount_list.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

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

// The lines of one block, read first and derived together: the plain
// figures (nearly all of them) in one loop, which lets the processor
// overlap their arithmetic; the rest one by one as calculate reads them.
struct LineBatch {
  struct Line {
    std::string_view text;  // trimmed; into the block, or into spill
    long number;
    bool plain;  // read by the quick reading: its units are in units
    PointUse point;
  };
  std::vector<Line> lines;
  std::vector<std::int64_t> units;
  std::vector<Derivation> derivations;
  std::deque<std::string> spill;  // texts of lines begun in an earlier block

  void clear() {
    lines.clear();
    units.clear();
    spill.clear();
  }
};

// What every line of one list shares.
struct ListRun {
  const ListSettings& line;
  Currency currency;
  int rate;  // a rate code
  DecimalMark mark;
  PointCheck points;
};

void add(LineBatch& batch, const Record& record, const ListRun& run, bool fromBlock) {
  std::string_view text = trimmed(record.text);
  if (!fromBlock && !text.empty()) text = batch.spill.emplace_back(text);
  std::int64_t units = 0;
  PointUse point = PointUse::kNone;
  // An exempt list needs no derivation: its lines go the long way.
  const bool plain =
      !isExempt(run.rate) && parsePlainAmount(text, run.currency, run.mark, units, point);
  batch.lines.push_back({text, record.line, plain, point});
  if (plain) batch.units.push_back(units);
}

// A row: the amount as it was written, then the three figures.
void appendRow(ListIo& io, std::string_view text, const UnitAmounts& units, const ListRun& run) {
  // Made in place and appended once: this runs for every line.
  char row[kLongestLine + 3 * (kMostPlainUnits + 1) + 1];
  std::memcpy(row, text.data(), text.size());
  char* at = row + text.size();
  for (std::int64_t figure : {units.taxable, units.vat, units.total}) {
    *at++ = ';';
    at = putPlainUnits(at, figure, run.currency, decimalChar(run.mark));
  }
  *at++ = '\n';
  io.rows.append(row, static_cast<std::size_t>(at - row));
}

void refused(ListIo& io, const LineBatch::Line& line, std::string_view reason) {
  reportLine(io, line.number, "importo \"" + std::string(line.text) + "\": " + std::string(reason));
}

// Rows and reports for the lines of the batch, in their order; false once
// a write failed.
bool writeBatch(ListIo& io, LineBatch& batch, ListRun& run) {
  const ListSettings& line = run.line;
  batch.derivations.resize(batch.units.size());
  if (!isExempt(run.rate)) {
    deriveMany(batch.units, line.known, rateOfHundredths(run.rate), run.currency, line.method,
               kLineRange, batch.derivations);
  }
  std::size_t plain = 0;
  std::string why;
  for (const LineBatch::Line& each : batch.lines) {
    if (each.plain) {
      const Derivation& derivation = batch.derivations[plain++];
      if (!run.points.fits(each.number, each.text, each.point, why)) {
        reportLine(io, each.number, why);
      } else if (derivation.outcome == Derivation::kDone) {
        appendRow(io, each.text, derivation.units, run);
      } else if (derivation.outcome == Derivation::kNothing) {
        appendRow(io, each.text, UnitAmounts{}, run);  // a zero row: zero figures
      } else {
        refused(io, each, refusalReason(derivation, run.currency));
      }
    } else if (!each.text.empty()) {
      const Calculation calculation =
          calculate(each.text, line.known, run.rate, run.currency, line.method, run.mark);
      const bool computed =
          calculation.outcome == Calculation::kDone || calculation.outcome == Calculation::kNothing;
      if (computed && !run.points.fits(each.number, each.text, calculation.point, why)) {
        reportLine(io, each.number, why);
      } else if (computed) {
        appendRow(io, each.text, calculation.units, run);
      } else if (calculation.outcome == Calculation::kBadText) {
        reportLine(io, each.number, calculation.message);
      } else {
        refused(io, each, calculation.message);
      }
    }
    if (!rowsWritten(io)) return false;
  }
  batch.clear();
  return true;
}

}  // namespace

int keepList(const ListSettings& settings, ListIo& io) {
  RecordReader reader;
  reader.longest = kLongestLine;
  LineBatch batch;
  ListRun run{settings, settings.currency, settings.rate, settings.mark,
              PointCheck::watching(settings.watchPoints, settings.markChoice)};
  bool over = false;  // a line past the limit ended the list
  // No header when nothing could be read at all.
  readRecords(
      io, reader, [&] { io.rows += kHeader; },
      [&](const Record& record, std::string_view block) {
        if (record.tooLong) {
          // The lines before it are answered while their block is alive.
          if (writeBatch(io, batch, run)) {
            reportInputLine(io, record.line,
                            "riga troppo lunga per un importo (oltre " +
                                std::to_string(kLongestLine) + " byte)");
          }
          over = true;
          return false;
        }
        // A record begun in an earlier block lives in the reader until the
        // next record: its text is kept aside until the batch is written.
        const std::less<const char*> before;
        const bool fromBlock = !before(record.text.data(), block.data()) &&
                               before(record.text.data(), block.data() + block.size());
        add(batch, record, run, fromBlock);
        return true;
      },
      [&] { return writeBatch(io, batch, run); });
  if (over) {
    const int status = finishList(io);
    return io.failed ? status : kStatusUsage;
  }
  return finishList(io);
}

}  // namespace velmorantis
