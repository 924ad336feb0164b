// The checks of an invoice's figures, one row each: the interchange
// system's code, what it checks, its tolerance and what a failure is.
// The only place a code is written; findingOf makes every finding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/exact_decimal.hpp"
#include "invoice/invoice_findings.hpp"

namespace velmorantis {

enum class Check : std::uint8_t {
  kFormat,
  kLineNatureMissing,
  kLineNatureForbidden,
  kFundNatureMissing,
  kFundNatureForbidden,
  kSummaryCount,
  kReverseChargeSplit,
  kSummaryTax,
  kRateTaxable,
  kLinePrice,
  kRateAsFraction,
  kSummaryNatureMissing,
  kSummaryNatureForbidden,
  kDocumentDiscountEmpty,
  kLineDiscountEmpty,
  kRateWithoutSummary,
  kNatureWithoutSummary,
  kGenericNature,
  kDocumentTotal,
  kSummaryRow,
};

struct CheckRow {
  Check check;
  std::string_view code;                  // the system's rejection code, or the program's word
  std::string_view checks;                // what it checks
  std::optional<ExactDecimal> tolerance;  // the difference that still passes; none: exact
  Severity severity;
};

inline constexpr std::array<CheckRow, 20> kCheckTable = {{
    {Check::kFormat, "00200", "a figure, rate, nature or type written as the format forbids",
     std::nullopt, Severity::kError},
    {Check::kLineNatureMissing, "00400", "a line at rate 0.00 without Natura", std::nullopt,
     Severity::kError},
    {Check::kLineNatureForbidden, "00401", "a line at a rate above zero with Natura", std::nullopt,
     Severity::kError},
    {Check::kFundNatureMissing, "00413", "a pension-fund block at rate 0.00 without Natura",
     std::nullopt, Severity::kError},
    {Check::kFundNatureForbidden, "00414", "a pension-fund block at a rate above zero with Natura",
     std::nullopt, Severity::kError},
    {Check::kSummaryCount, "00419",
     "no fewer summaries than distinct rates of the lines and pension-fund blocks", std::nullopt,
     Severity::kError},
    {Check::kReverseChargeSplit, "00420", "a reverse-charge nature (N6.x) with EsigibilitaIVA S",
     std::nullopt, Severity::kError},
    {Check::kSummaryTax, "00421",
     "Imposta = AliquotaIVA x ImponibileImporto / 100, rounded half up to the cent",
     exactDecimalCents(1), Severity::kError},
    {Check::kRateTaxable, "00422",
     "a rate's ImponibileImporto = its lines, pension-fund blocks and Arrotondamento",
     exactDecimalCents(100), Severity::kError},
    {Check::kLinePrice, "00423",
     "PrezzoTotale = PrezzoUnitario through each discount and surcharge, x Quantita",
     exactDecimalCents(1), Severity::kError},
    {Check::kRateAsFraction, "00424", "a rate written as a percentage, not as 0.22", std::nullopt,
     Severity::kError},
    {Check::kSummaryNatureMissing, "00429", "a summary at rate 0.00 without Natura", std::nullopt,
     Severity::kError},
    {Check::kSummaryNatureForbidden, "00430", "a summary at a rate above zero with Natura",
     std::nullopt, Severity::kError},
    {Check::kDocumentDiscountEmpty, "00437",
     "a document ScontoMaggiorazione with Percentuale or Importo", std::nullopt, Severity::kError},
    {Check::kLineDiscountEmpty, "00438", "a line ScontoMaggiorazione with Percentuale or Importo",
     std::nullopt, Severity::kError},
    {Check::kRateWithoutSummary, "00443",
     "each rate of the lines and pension-fund blocks has its summary", std::nullopt,
     Severity::kError},
    {Check::kNatureWithoutSummary, "00444",
     "each Natura of the lines and pension-fund blocks has its summary", std::nullopt,
     Severity::kError},
    {Check::kGenericNature, "00445", "no generic N2, N3 or N6 from 2021-01-01", std::nullopt,
     Severity::kError},
    {Check::kDocumentTotal, "avviso",
     "ImportoTotaleDocumento = the summaries, Arrotondamento and document discounts",
     exactDecimalCents(1), Severity::kWarning},
    {Check::kSummaryRow, "riepilogo", "no check: a summary as the lines give it", std::nullopt,
     Severity::kSummary},
}};

constexpr const CheckRow& checkRow(Check check) {
  return kCheckTable[static_cast<std::size_t>(check)];
}

// The rows in the order of their names, so that checkRow finds each.
static_assert([] {
  for (std::size_t k = 0; k < kCheckTable.size(); ++k) {
    if (static_cast<std::size_t>(kCheckTable[k].check) != k) return false;
  }
  return true;
}());

// The tolerance of a check that compares within one.
constexpr ExactDecimal toleranceOf(Check check) {
  return checkRow(check).tolerance.value_or(ExactDecimal{});
}

// A finding of the check: its code, tolerance and severity from the table;
// fileText when found is the file's own text.
inline Finding findingOf(Check check, std::string element, std::string found, std::string expected,
                         bool fileText = false) {
  const CheckRow& row = checkRow(check);
  return Finding{std::string(row.code),
                 std::move(element),
                 std::move(found),
                 std::move(expected),
                 row.tolerance ? italianText(*row.tolerance) : std::string(),
                 row.severity,
                 fileText};
}

}  // namespace velmorantis
