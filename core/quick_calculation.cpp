#include "core/quick_calculation.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "calc/amount_syntax.hpp"
#include "calc/amount_text.hpp"
#include "calc/summary_text.hpp"
#include "core/exit_status.hpp"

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

// The system's reason, in Italian for the usual ones.
const char* reasonOf(int error) {
  switch (error) {
    case ENOSPC: return "spazio esaurito";
    case EPIPE: return "chi leggeva ha chiuso";
    case EIO: return "errore di ingresso/uscita";
    case EBADF: return "non e' aperta";
    default: return std::strerror(error);
  }
}

int writeFailed(std::FILE* err) {
  const std::string message =
      programMessage(std::string("scrittura dell'uscita non riuscita: ") + reasonOf(errno));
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
    std::fprintf(err, "riga %ld: %s\n", number, message.c_str());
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
    const Calculation calculation = calculate(text, line.known, calculationRate(line), currency);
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

int printText(const std::string& text, std::FILE* out, std::FILE* err) {
  if (!writeAll(out, text) || std::fflush(out) != 0) return writeFailed(err);
  return kStatusDone;
}

int computeOne(const CommandLine& line, Currency currency, std::FILE* out, std::FILE* err) {
  const Calculation calculation =
      calculate(line.amount, line.known, calculationRate(line), currency);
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
        programMessage(std::string("lettura dell'ingresso non riuscita: ") + reasonOf(errno));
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
