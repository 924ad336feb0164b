#include "core/quick_calculation.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "calc/vat_computation.hpp"
#include "core/amount_syntax.hpp"
#include "core/application.hpp"
#include "screen/form_layout.hpp"
#include "screen/utf8.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kHeader = "importo;imponibile;iva;totale\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kChunk = 1 << 16;
// A line longer than this is no amount: it is refused, and its bytes are
// not kept, so that memory stays flat whatever the input.
constexpr std::size_t kLongestLine = 4096;

Amounts givenAmounts(char known, std::int64_t units, bool euro) {
  const double value = static_cast<double>(units) / (euro ? 100.0 : 1.0);
  Amounts amounts;
  if (known == 'T') amounts.total = value;
  if (known == 'V') amounts.vat = value;
  if (known == 'I') amounts.taxable = value;
  return amounts;
}

// Why a derivation was refused, in Italian; empty when it was not.
std::string refusal(const Derivation& derivation, bool euro) {
  switch (derivation.outcome) {
    case Derivation::kDone: return {};
    case Derivation::kNothing: return "l'importo e' zero: non c'e' niente da calcolare";
    case Derivation::kZero: return "con questa aliquota un importo risulta zero";
    case Derivation::kOutOfRange:
      return std::string("importo troppo grande: imponibile e I.V.A. arrivano al piu' a ") +
             (euro ? "21.474.836,47 Euro" : "2.147.483.647 Lire");
  }
  return {};
}

std::string cellsOf(const TextConsole& console, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    appendUtf8(text, cellAt(console, row, column).glyph);
  return text;
}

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
  std::fprintf(err, "velmorantis: scrittura dell'uscita non riuscita: %s\n", reasonOf(errno));
  return 1;
}

struct ListRun {
  const CommandLine& line;
  bool euro;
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
    const ParsedNumber amount = parseAmount(text, euro);
    if (!amount.ok) {
      bad(amount.error);
      return;
    }
    const Derivation derivation = deriveAmounts(givenAmounts(line.known, amount.units, euro),
                                                rateOfHundredths(line.rateHundredths), euro);
    if (derivation.outcome != Derivation::kDone) {
      bad("importo \"" + std::string(text) + "\": " + refusal(derivation, euro));
      return;
    }
    rows.append(text);
    for (double figure :
         {derivation.amounts.taxable, derivation.amounts.vat, derivation.amounts.total}) {
      rows += ';';
      appendPlainUnits(rows, unitCount(figure, euro), euro);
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

void appendPlainUnits(std::string& out, std::int64_t units, bool euro) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, units).ptr;
  std::string text(static_cast<const char*>(digits), end);
  if (euro) {
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    text.insert(text.size() - 2, 1, ',');
  }
  out += text;
}

int printText(const std::string& text, std::FILE* out, std::FILE* err) {
  if (!writeAll(out, text) || std::fflush(out) != 0) return writeFailed(err);
  return 0;
}

int computeOne(const CommandLine& line, bool euro, std::FILE* out, std::FILE* err) {
  const ParsedNumber amount = parseAmount(line.amount, euro);
  if (!amount.ok) {
    std::fprintf(err, "velmorantis: %s\n", amount.error.c_str());
    return 2;
  }
  const Derivation derivation = deriveAmounts(givenAmounts(line.known, amount.units, euro),
                                              rateOfHundredths(line.rateHundredths), euro);
  if (derivation.outcome != Derivation::kDone) {
    std::fprintf(err, "velmorantis: %s\n", refusal(derivation, euro).c_str());
    return 1;
  }
  // Drawn as the form draws them, on a grid that is never shown, and read
  // back from the label to the last digit.
  CalculatorState state;
  state.marks[0] = euro ? 1 : 0;
  state.marks[1] = euro ? 0 : 1;
  state.currencyLetter = euro ? "E" : "L";
  state.fixedRates = line.fixedRates;
  TextConsole console;
  drawFormLabels(state, console);
  drawSummaryLines(console, derivation.amounts, euro);
  std::string text;
  for (int row : kSummaryRows) {
    text += cellsOf(console, row, kSummaryLabelColumn, kSummaryEndColumn);
    text += '\n';
  }
  if (!writeAll(out, text) || std::fflush(out) != 0) return writeFailed(err);
  return 0;
}

int computeList(const CommandLine& line, bool euro, std::FILE* in, std::FILE* out, std::FILE* err) {
  ListRun run{line, euro, out, err, std::string(kHeader)};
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
    std::fprintf(err, "velmorantis: lettura dell'ingresso non riuscita: %s\n", reasonOf(errno));
    run.anyBad = true;
  } else if (!partial.empty() || tooLong) {
    run.take(partial, tooLong);  // the last line, without its line end
  }
  run.flush();
  if (run.failed || std::fflush(out) != 0) return writeFailed(err);
  return run.anyBad ? 1 : 0;
}

}  // namespace velmorantis
