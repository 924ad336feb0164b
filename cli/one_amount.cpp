/*
 * Works out one amount and prints its summary lines, and words the notice that says which rate was
 * used. computeOne gathers the whole text before it writes, so a refused calculation leaves out
 * untouched. Its failed writes and those of printText end in the same helper, which reports on
 * err.
 */
#include "cli/quick_calculation.hpp"

#include <cerrno>
#include <string>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/derivation.hpp"
#include "arithmetic/summary_text.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

namespace {

int writeFailed(std::FILE* out, std::FILE* err) {
  // errno is read before anything is written to err, since that write could change it; callers
  // come here straight from the call that failed.
  const std::string message =
      programMessage("scrittura dell'uscita non riuscita: " + writeReason(errno, fileno(out)));
  writeText(err, message);
  return kStatusFailed;
}

}  // namespace

std::string rateNotice(const CommandLine& line) {
  const std::string fixed(optionName(OptionId::kFixedRateList));
  std::string source;
  switch (line.fixedRatesFrom) {
    case RatesSource::kDefaults: source = "la prima aliquota fissa predefinita"; break;
    case RatesSource::kCommandLine: source = "la prima di " + fixed; break;
    case RatesSource::kSettingsFile: source = "la prima di " + fixed + " in " + line.settingsName;
  }
  return programMessage("aliquota " + rateText(calculationRate(line)) + "% (" + source +
                        "); un'altra con " + std::string(optionName(OptionId::kRate)));
}

int printText(const std::string& text, std::FILE* out, std::FILE* err) {
  // The flush belongs to the test: a buffered write can succeed and the error show only when the
  // bytes leave, as on a full disk.
  if (!writeText(out, text) || std::fflush(out) != 0) return writeFailed(out, err);
  return kStatusDone;
}

int computeOne(const CommandLine& line, Currency currency, std::FILE* out, std::FILE* err) {
  const Calculation calculation = calculate(line.amount, line.known, calculationRate(line),
                                            currency, line.method, decimalMarkOf(line));
  if (calculation.outcome != Calculation::kDone) {
    writeText(err, programMessage(calculation.message));
    // A text that is no amount is a usage error; any other refusal counts as a failed calculation.
    return calculation.outcome == Calculation::kBadText ? kStatusUsage : kStatusFailed;
  }
  std::string text;
  for (const std::string& summary : summaryLines(calculation.units, currency)) {
    text += summary;
    text += '\n';
  }
  if (!writeText(out, text) || std::fflush(out) != 0) return writeFailed(out, err);
  return kStatusDone;
}

}  // namespace velmorantis
