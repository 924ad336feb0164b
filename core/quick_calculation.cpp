/*
 * Computes VAT from the command line, for one amount or for a list. computeOne prints the summary
 * lines of a single calculation and turns its outcome into an exit status; computeList hands the
 * records to takeLine, which adds CSV rows to io.rows or reports a refused line, and takes its
 * status from finishList. Both use the rate of calculationRate, the one rateNotice puts into
 * words.
 */
#include "core/quick_calculation.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "calc/amount_syntax.hpp"
#include "calc/amount_text.hpp"
#include "calc/summary_text.hpp"
#include "core/list_io.hpp"
#include "core/messages.hpp"

namespace velmorantis {

namespace {

// The columns follow the order in which takeLine writes a row: the text as given, then taxable
// amount, VAT and total.
constexpr std::string_view kHeader = "importo;imponibile;iva;totale\n";
// A line longer than this is no amount: it is refused, and its bytes are
// not kept, so that memory stays flat whatever the input.
constexpr std::size_t kLongestLine = 4096;

bool writeAll(std::FILE* out, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Reads errno, so it must directly follow the failed write or flush: another library call in
// between could change the reason.
int writeFailed(std::FILE* err) {
  const std::string message =
      programMessage("scrittura dell'uscita non riuscita: " + systemReason(errno));
  std::fputs(message.c_str(), err);
  return kStatusFailed;
}

// One line of the list: a row of CSV, a report, or nothing for a blank line.
void takeLine(ListIo& io, const CommandLine& line, Currency currency, const Record& record) {
  // Must come before the copy below: the fixed row has room for kLongestLine bytes of text and no
  // more.
  if (record.tooLong) {
    reportLine(io, record.line, "riga troppo lunga per un importo");
    return;
  }
  const std::string_view text = trimmed(record.text);
  if (text.empty()) return;
  const Calculation calculation =
      calculate(text, line.known, calculationRate(line), currency, line.method);
  if (calculation.outcome == Calculation::kBadText) {
    reportLine(io, record.line, calculation.message);
    return;
  }
  if (calculation.outcome == Calculation::kRefused) {
    reportLine(io, record.line, "importo \"" + std::string(text) + "\": " + calculation.message);
    return;
  }
  // The row is made in place and appended once: this runs for every line.
  char row[kLongestLine + 3 * (kMostPlainUnits + 1) + 1];
  std::memcpy(row, text.data(), text.size());
  char* at = row + text.size();
  // Each figure takes a semicolon and at most kMostPlainUnits characters, and one byte is left for
  // the newline: this is the sum in row's size.
  for (std::int64_t figure :
       {calculation.units.taxable, calculation.units.vat, calculation.units.total}) {
    *at++ = ';';
    at = putPlainUnits(at, figure, currency);
  }
  *at++ = '\n';
  io.rows.append(row, static_cast<std::size_t>(at - row));
}

}  // namespace

std::string rateNotice(const CommandLine& line) {
  const int rate = calculationRate(line);
  std::string percent = std::to_string(rate / 100);
  // The rate is in hundredths of a percent: 2200 gives "22", 2250 gives "22,50", and 405 gives
  // "4,05", its zero kept by writing the two digits apart.
  if (rate % 100 != 0) percent += "," + std::to_string(rate % 100 / 10) + std::to_string(rate % 10);
  const std::string source = line.fixedRatesFrom.empty() ? "la prima aliquota fissa predefinita"
                             : line.fixedRatesFrom == "--aliquote"
                                 ? "la prima di --aliquote"
                                 : "la prima di --aliquote in " + line.fixedRatesFrom;
  return programMessage("aliquota " + percent + "% (" + source + "); un'altra con --aliquota");
}

int printText(const std::string& text, std::FILE* out, std::FILE* err) {
  // The flush is part of the test because a buffered write may fail only when the bytes leave the
  // buffer.
  if (!writeAll(out, text) || std::fflush(out) != 0) return writeFailed(err);
  return kStatusDone;
}

int computeOne(const CommandLine& line, Currency currency, std::FILE* out, std::FILE* err) {
  const Calculation calculation =
      calculate(line.amount, line.known, calculationRate(line), currency, line.method);
  if (calculation.outcome != Calculation::kDone) {
    std::fputs(programMessage(calculation.message).c_str(), err);
    return calculation.outcome == Calculation::kBadText ? kStatusUsage : kStatusFailed;
  }
  std::string text;
  for (const std::string& summary : summaryLines(calculation.units, currency)) {
    text += summary;
    text += '\n';
  }
  if (!writeAll(out, text) || std::fflush(out) != 0) return writeFailed(err);
  return kStatusDone;
}

int computeList(const CommandLine& line, Currency currency, int in, int out, int err) {
  // Declared before io, so it is destroyed after it and lasts through finishList.
  const ListSignals signals;
  ListIo io(in, out, err);
  RecordReader reader;
  reader.longest = kLongestLine;
  // No header when nothing could be read at all.
  readRecords(
      io, reader, [&] { io.rows += kHeader; },
      [&](const Record& record) {
        takeLine(io, line, currency, record);
        return true;
      });
  return finishList(io);
}

}  // namespace velmorantis
