#include "core/quick_calculation.hpp"

#include <cerrno>
#include <charconv>
#include <string_view>

#include "calc/amount_syntax.hpp"
#include "calc/amount_text.hpp"
#include "calc/summary_text.hpp"
#include "core/messages.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kHeader = "importo;imponibile;iva;totale\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kChunk = 1 << 16;
// A line longer than this is no amount: it is refused, and its bytes are
// not kept, so that memory stays flat whatever the input.
constexpr std::size_t kLongestLine = 4096;

bool writeAll(std::FILE* out, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

int writeFailed(std::FILE* err) {
  const std::string message =
      programMessage("scrittura dell'uscita non riuscita: " + systemReason(errno));
  std::fputs(message.c_str(), err);
  return kStatusFailed;
}

struct ListRun {
  const CommandLine& line;
  Currency currency;
  std::FILE* out;
  std::FILE* err;
  std::string rows;
  long number = 0;  // of the line in the input, from 1
  bool anyBad = false;
  bool failed = false;

  void bad(const std::string& message) {
    anyBad = true;
    const std::string report =
        "riga " + std::to_string(number) + ": " + visibleText(message) + "\n";
    std::fputs(report.c_str(), err);
  }

  void take(std::string_view text, bool tooLong) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (number == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text.remove_prefix(kByteOrderMark.size());
    }
    if (tooLong) {
      bad("riga troppo lunga per un importo");
      return;
    }
    text = trimmed(text);
    if (text.empty()) return;
    const Calculation calculation =
        calculate(text, line.known, calculationRate(line), currency, line.method);
    if (calculation.outcome == Calculation::kBadText) {
      bad(calculation.message);
      return;
    }
    if (calculation.outcome == Calculation::kRefused) {
      bad("importo \"" + std::string(text) + "\": " + calculation.message);
      return;
    }
    rows.append(text);
    for (std::int64_t figure :
         {calculation.units.taxable, calculation.units.vat, calculation.units.total}) {
      rows += ';';
      appendPlainUnits(rows, figure, currency);
    }
    rows += '\n';
    if (rows.size() >= kChunk) flush();
  }

  void flush() {
    if (!failed && !writeAll(out, rows)) failed = true;
    rows.clear();
  }
};

}  // namespace

std::string rateNotice(const CommandLine& line) {
  const int rate = calculationRate(line);
  std::string percent = std::to_string(rate / 100);
  if (rate % 100 != 0) percent += "," + std::to_string(rate % 100 / 10) + std::to_string(rate % 10);
  const std::string source = line.fixedRatesFrom.empty() ? "la prima aliquota fissa predefinita"
                             : line.fixedRatesFrom == "--aliquote"
                                 ? "la prima di --aliquote"
                                 : "la prima di --aliquote in " + line.fixedRatesFrom;
  return programMessage("aliquota " + percent + "% (" + source + "); un'altra con --aliquota");
}

int printText(const std::string& text, std::FILE* out, std::FILE* err) {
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

int computeList(const CommandLine& line, Currency currency, std::FILE* in, std::FILE* out,
                std::FILE* err) {
  ListRun run{line, currency, out, err, std::string(kHeader)};
  run.rows.reserve(2 * kChunk);
  std::string partial;  // a line begun in one chunk and ended in another
  bool tooLong = false;
  char chunk[kChunk];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
    std::string_view rest(chunk, n);
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::string_view piece = rest.substr(0, newline);
      if (newline == std::string_view::npos) {
        tooLong = tooLong || partial.size() + piece.size() > kLongestLine;
        if (tooLong) {
          partial.clear();
        } else {
          partial.append(piece);
        }
        break;
      }
      if (partial.empty()) {
        run.take(piece, tooLong || piece.size() > kLongestLine);
      } else {
        tooLong = tooLong || partial.size() + piece.size() > kLongestLine;
        partial.append(piece);
        run.take(partial, tooLong);
        partial.clear();
      }
      tooLong = false;
      rest.remove_prefix(newline + 1);
    }
    if (n < sizeof chunk) break;
  }
  if (std::ferror(in)) {
    const std::string message =
        programMessage("lettura dell'ingresso non riuscita: " + systemReason(errno));
    std::fputs(message.c_str(), err);
    run.anyBad = true;
  } else if (!partial.empty() || tooLong) {
    run.take(partial, tooLong);  // the last line, without its line end
  }
  run.flush();
  if (run.failed || std::fflush(out) != 0) return writeFailed(err);
  return run.anyBad ? kStatusFailed : kStatusDone;
}

}  // namespace velmorantis
