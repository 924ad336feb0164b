/*
 * Computes the three figures of an amount and writes them as aligned lines, or says in Italian why
 * there are none. Text goes through parseAmount to calculateUnits, which settles zero and exempt
 * amounts itself and hands the others to deriveAmounts without their sign. A refused derivation
 * gets its message from refusalReason, and a credit gets its minus back at the end.
 */
#include "arithmetic/summary_text.hpp"

#include <algorithm>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"
#include "arithmetic/rate_code.hpp"

namespace velmorantis {

namespace {

// Same order as the figures in summaryLines, which pairs them by index. A label longer than 12
// characters would be cut by the resize there.
constexpr std::array<std::string_view, 3> kSummaryLabels = {"Imponibile", "I.V.A.", "Totale"};

static_assert(kSummaryLineWidth == 29);

// The given amount in currency units, the others zero.
Amounts givenAmounts(KnownAmount known, std::int64_t units, Currency currency) {
  const double value = amountOfUnits(units, currency);
  Amounts amounts;
  if (known == KnownAmount::kTotal) amounts.total = value;
  if (known == KnownAmount::kVat) amounts.vat = value;
  if (known == KnownAmount::kTaxable) amounts.taxable = value;
  return amounts;
}

}  // namespace

std::array<std::string, 3> summaryLines(const UnitAmounts& amounts, Currency currency) {
  const std::int64_t figures[] = {amounts.taxable, amounts.vat, amounts.total};
  std::array<std::string, 3> texts;
  // The widest amount must be known before the first line is built, hence two loops.
  std::size_t width = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = amountText(figures[i], currency);
    width = std::max(width, texts[i].size());
  }
  std::array<std::string, 3> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    line = kSummaryLabels[i];
    line.resize(kSummaryLabelWidth, ' ');
    line += currencyLetter(currency);
    line += ". ";
    // Past the form's 14 characters (the command line only), all three as wide.
    line.append(width - texts[i].size(), ' ');
    line += texts[i];
  }
  return lines;
}

std::string refusalReason(const Derivation& derivation, Currency currency, const UnitRange& range) {
  switch (derivation.outcome) {
    case Derivation::kDone: return {};
    case Derivation::kNothing: return "l'importo e' zero: non c'e' niente da calcolare";
    case Derivation::kZero: return "con questa aliquota un importo risulta zero";
    case Derivation::kOutOfRange:
      // Where the parts have a lower or higher limit than the total, the message names the limit
      // of the parts.
      if (range.mostPart != range.mostTotal) {
        return "importo troppo grande: imponibile e I.V.A. arrivano al piu' a " +
               amountWithCurrency(range.mostPart, currency);
      }
      return "importo troppo grande: i tre importi arrivano al piu' a " +
             amountWithCurrency(range.mostTotal, currency);
  }
  return {};
}

Calculation calculateUnits(std::int64_t units, KnownAmount known, int rate, Currency currency,
                           SplitMethod method) {
  Calculation calculation;
  const bool credit = units < 0;
  const std::int64_t given = credit ? -units : units;
  // Tested before the rate, so a zero VAT on an exempt row is kNothing and not kRefused.
  if (given == 0) {
    calculation.outcome = Calculation::kNothing;
    // Gives the message for zero only as long as a default Derivation has the outcome kNothing.
    calculation.message = refusalReason(Derivation{}, currency);
    return calculation;
  }
  if (isExempt(rate)) {
    // With no VAT on an exempt row, a given VAT could not lead back to a total.
    if (known == KnownAmount::kVat) {
      calculation.outcome = Calculation::kRefused;
      calculation.message = "un'aliquota esente non ha I.V.A.";
      return calculation;
    }
    calculation.outcome = Calculation::kDone;
    // Takes units with its sign, so a credit needs no negation on this path.
    calculation.units = {.total = units, .vat = 0, .taxable = units};
    return calculation;
  }
  // The rate is at least 1 here, as isExempt has taken zero and the nature codes.
  const Derivation derivation = deriveAmounts(givenAmounts(known, given, currency),
                                              rateOfHundredths(rate), currency, method, kLineRange);
  if (derivation.outcome != Derivation::kDone) {
    calculation.outcome = Calculation::kRefused;
    calculation.message = refusalReason(derivation, currency);
    return calculation;
  }
  calculation.outcome = Calculation::kDone;
  calculation.units = derivation.units;
  if (credit) {
    UnitAmounts& parts = calculation.units;
    // A total of -12200 units at rate 2200 is derived as 12200, giving 10000 and 2200, and comes
    // back as -12200, -10000 and -2200; the parts still add up to the total.
    parts = {.total = -parts.total, .vat = -parts.vat, .taxable = -parts.taxable};
  }
  return calculation;
}

Calculation calculate(std::string_view text, KnownAmount known, int rate, Currency currency,
                      SplitMethod method, DecimalMark mark) {
  const ParsedNumber amount = parseAmount(text, currency, mark);
  if (!amount.ok) {
    Calculation calculation;
    // The outcome stays at its default, kBadText.
    calculation.message = amount.error;
    return calculation;
  }
  Calculation calculation = calculateUnits(amount.units, known, rate, currency, method);
  // Set for refused amounts too, so the caller can still tell how the point was read.
  calculation.point = amount.point;
  return calculation;
}

}  // namespace velmorantis
