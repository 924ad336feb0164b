#include "arithmetic/summary_text.hpp"

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/amount_text.hpp"

namespace velmorantis {

namespace {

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

// "21.474.836,47 Euro": the largest part, as the form would show it.
std::string mostUnitsText(Currency currency) {
  const std::string text = amountText(kMostUnits, currency);
  return text.substr(text.find_first_not_of(' ')) + " " + std::string(currencyName(currency));
}

}  // namespace

std::array<std::string, 3> summaryLines(const UnitAmounts& amounts, Currency currency) {
  const std::int64_t figures[] = {amounts.taxable, amounts.vat, amounts.total};
  std::array<std::string, 3> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    line = kSummaryLabels[i];
    line.resize(kSummaryLabelWidth, ' ');
    line += currencyLetter(currency);
    line += ". ";
    line += amountText(figures[i], currency);
  }
  return lines;
}

std::string refusalReason(const Derivation& derivation, Currency currency) {
  switch (derivation.outcome) {
    case Derivation::kDone: return {};
    case Derivation::kNothing: return "l'importo e' zero: non c'e' niente da calcolare";
    case Derivation::kZero: return "con questa aliquota un importo risulta zero";
    case Derivation::kOutOfRange:
      return "importo troppo grande: imponibile e I.V.A. arrivano al piu' a " +
             mostUnitsText(currency);
  }
  return {};
}

Calculation calculate(std::string_view text, KnownAmount known, int rateHundredths,
                      Currency currency, SplitMethod method) {
  Calculation calculation;
  const ParsedNumber amount = parseAmount(text, currency);
  if (!amount.ok) {
    calculation.message = amount.error;
    return calculation;
  }
  const bool credit = amount.units < 0;
  const Derivation derivation =
      deriveAmounts(givenAmounts(known, credit ? -amount.units : amount.units, currency),
                    rateOfHundredths(rateHundredths), currency, method);
  if (derivation.outcome != Derivation::kDone) {
    calculation.outcome = Calculation::kRefused;
    calculation.message = refusalReason(derivation, currency);
    return calculation;
  }
  calculation.outcome = Calculation::kDone;
  calculation.units = derivation.units;
  if (credit) {
    UnitAmounts& units = calculation.units;
    units = {.total = -units.total, .vat = -units.vat, .taxable = -units.taxable};
  }
  return calculation;
}

}  // namespace velmorantis
