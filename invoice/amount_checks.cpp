#include "invoice/amount_checks.hpp"

#include "invoice/invoice_codes.hpp"

#include <array>
#include <string_view>

namespace velmorantis {

namespace {

constexpr ExactDecimal kCentTolerance = exactDecimalCents(1);
constexpr ExactDecimal kRateTolerance = exactDecimalCents(100);
constexpr ExactDecimal kHundred = exactDecimalCents(10000);
constexpr ExactDecimal kOne = exactDecimalCents(100);

// The codes a Natura may hold; the generic N2, N3 and N6 only before 2021.
constexpr std::array<std::string_view, 22> kNatures = {
    "N1", "N2", "N2.1", "N2.2", "N3",   "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6",
    "N4", "N5", "N6",   "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8"};
constexpr std::array<std::string_view, 2> kLateNatures = {"N6.9", "N7"};
constexpr std::string_view kFirstDayWithoutGenericNatures = "2021-01-01";

void report(BodyChecks& body, Finding finding) {
  if (finding.severity == Severity::kError) {
    ++body.errors;
  } else {
    ++body.warnings;
  }
  if (body.sink != nullptr && body.sink->finding) body.sink->finding(body.identity, finding);
}

// One check: counted, and reported when it fails. The finding is made
// only then: most checks pass, and its texts cost more than the check.
template <typename Make>
void check(BodyChecks& body, bool passes, Make make) {
  ++body.checks;
  if (!passes) report(body, make());
}

// Where a finding is: a block and, unless empty, one of its elements;
// written out only for a finding.
struct Where {
  std::string_view block;  // "DettaglioLinee"
  std::string_view key;    // which of those blocks ("2"), or empty
  std::string_view field;  // an element in it ("PrezzoTotale"), or empty
  std::string text() const {
    std::string text(block);
    if (!key.empty()) text += "[" + std::string(key) + "]";
    if (!field.empty()) text += "/" + std::string(field);
    return text;
  }
};

// A text of the file fit to quote in a finding.
std::string quoted(const std::string& text) {
  constexpr std::size_t kMostQuoted = 40;
  if (text.size() <= kMostQuoted) return '"' + text + '"';
  return '"' + text.substr(0, kMostQuoted) + "...\"";
}

// A figure with the decimals its element allows, or nothing: the format's
// check (00200) reports one missing or written wrongly.
std::optional<ExactDecimal> figure(const FieldText& text, int fewestDecimals, int mostDecimals,
                                   bool mayBeNegative) {
  if (!text) return std::nullopt;
  const std::optional<ReadDecimal> read = readDecimal(*text);
  const bool fits = read && read->decimals >= fewestDecimals && read->decimals <= mostDecimals &&
                    (mayBeNegative || !read->negative);
  if (fits) return read->value;
  return std::nullopt;
}

// A rate: its value when it is written as the format wants (three digits
// at most, two decimals, 0 to 100; else the format's check reports it),
// with 00424 for a fraction written for a percentage (0.22).
std::optional<ExactDecimal> rate(BodyChecks& body, const FieldText& text, Where element) {
  if (!text) return std::nullopt;
  const std::optional<ReadDecimal> read = readDecimal(*text);
  if (!read || read->negative || read->integerDigits > 3 || read->decimals != 2 ||
      read->value > kHundred)
    return std::nullopt;
  const ExactDecimal value = read->value;
  check(body, value.scaled == 0 || value >= kOne, [&] {
    return Finding{listedCode("00424"),
                   element.text(),
                   quoted(*text),
                   "una percentuale da 1.00 a 100.00, o 0.00 (22.00)",
                   "",
                   Severity::kError};
  });
  return value;
}

// A nature code as written, checked against the codes and the date.
FieldText nature(BodyChecks& body, const FieldText& text, Where element) {
  if (!text) return std::nullopt;
  const auto known = [&](auto& codes) {
    for (std::string_view code : codes) {
      if (*text == code) return true;
    }
    return false;
  };
  // An unknown code is the format's to report.
  if (!known(kNatures) && !known(kLateNatures)) return std::nullopt;
  if (*text == "N2" || *text == "N3" || *text == "N6") {
    check(body, body.identity.date < kFirstDayWithoutGenericNatures, [&] {
      return Finding{listedCode("00445"),
                     element.text(),
                     *text,
                     *text + ".x (le nature generiche valgono fino al 2020-12-31)",
                     "",
                     Severity::kError};
    });
  }
  return text;
}

// Rate 0 wants a nature and a rate above it forbids one: each of a line's,
// a summary's and a pension-fund block's pair of codes.
void natureAgreesWithRate(BodyChecks& body, ExactDecimal rateValue, const FieldText& natureCode,
                          Where element, std::string_view missing, std::string_view forbidden) {
  if (rateValue.scaled == 0) {
    check(body, natureCode.has_value(), [&] {
      return Finding{
          std::string(missing), element.text(), "nessuna natura", "una natura (aliquota 0,00)", "",
          Severity::kError};
    });
  } else {
    check(body, !natureCode.has_value(), [&] {
      return Finding{std::string(forbidden),
                     element.text(),
                     natureCode.value_or(""),
                     "nessuna natura (aliquota " + italianText(rateValue) + ")",
                     "",
                     Severity::kError};
    });
  }
}

// The ScontoMaggiorazione blocks of a price applied to it in their order;
// code is the one for a block with neither Percentuale nor Importo.
// Empty when a figure cannot be read.
std::optional<ExactDecimal> discounted(BodyChecks& body, ExactDecimal price,
                                       const std::vector<DiscountBlock>& discounts, Where line,
                                       std::string_view code) {
  std::optional<ExactDecimal> result = price;
  for (std::size_t k = 0; k < discounts.size(); ++k) {
    const DiscountBlock& discount = discounts[k];
    const std::string element = line.text() + "/ScontoMaggiorazione[" + std::to_string(k + 1) + "]";
    const bool surcharge = discount.type == "MG";
    if (discount.type != "SC" && !surcharge) {
      result.reset();
      continue;
    }
    check(body, discount.percent || discount.amount, [&] {
      return Finding{
          std::string(code),       element, *discount.type + " senza Percentuale ne' Importo",
          "Percentuale o Importo", "",      Severity::kError};
    });
    std::optional<ExactDecimal> change;
    if (discount.amount) {
      // An amount, where both are given, is what counts; the format lets it
      // be negative, a percentage not.
      change = figure(discount.amount, 2, 8, true);
    } else if (discount.percent) {
      const std::optional<ExactDecimal> percent = figure(discount.percent, 2, 8, false);
      if (percent && result) change = percentOf(*result, *percent);
      if (!percent) result.reset();
    } else {
      continue;
    }
    if (!change) {
      result.reset();
    } else if (result) {
      result = surcharge ? *result + *change : *result - *change;
    }
  }
  return result;
}

// The document's discounts and surcharges on its total, in their order;
// their faults are already reported, so any that cannot be read leaves
// the total unknown.
std::optional<ExactDecimal> closingDiscounted(ExactDecimal total,
                                              const std::vector<DiscountBlock>& discounts) {
  std::optional<ExactDecimal> result = total;
  for (const DiscountBlock& discount : discounts) {
    const FieldText& text = discount.amount ? discount.amount : discount.percent;
    const std::optional<ReadDecimal> read = text ? readDecimal(*text) : std::nullopt;
    if (!read || !result) return std::nullopt;
    const std::optional<ExactDecimal> change =
        discount.amount ? read->value : percentOf(*result, read->value);
    if (!change) return std::nullopt;
    result = discount.type == "MG" ? *result + *change : *result - *change;
  }
  return result;
}

std::string rateKey(ExactDecimal rateValue, const FieldText& natureCode) {
  return italianText(rateValue) + (natureCode ? " " + *natureCode : "");
}

// A rate or nature in the lines: the totals the summaries must match.
void addToLines(BodyChecks& body, std::optional<ExactDecimal> rateValue,
                const FieldText& natureCode, std::optional<ExactDecimal> amount) {
  if (natureCode) body.natures[*natureCode].inLines = true;
  if (!rateValue) return;
  BodyChecks::RateTotals& totals = body.rates[rateValue->scaled];
  totals.inLines = true;
  BodyChecks::KeyTotals& key = body.keys[{rateValue->scaled, natureCode.value_or("")}];
  key.fromLines = true;
  if (amount) {
    totals.lines = totals.lines + *amount;
    key.lines = key.lines + *amount;
  }
}

}  // namespace

void beginBody(BodyChecks& body, int index, const InvoiceSink& sink) {
  body = BodyChecks{};
  body.identity.index = index;
  body.sink = &sink;
}

void checkDocumentDiscount(BodyChecks& body, const DiscountBlock& discount) {
  const std::string element = "DatiGeneraliDocumento/ScontoMaggiorazione[" +
                              std::to_string(body.documentDiscounts.size() + 1) + "]";
  const bool known = discount.type == "SC" || discount.type == "MG";
  if (known) {
    check(body, discount.percent || discount.amount, [&] {
      return Finding{
          listedCode("00437"),     element, *discount.type + " senza Percentuale ne' Importo",
          "Percentuale o Importo", "",      Severity::kError};
    });
  }
  body.documentDiscounts.push_back(discount);
}

void checkPensionFund(BodyChecks& body, const PensionFundBlock& fund) {
  const std::string base = "DatiCassaPrevidenziale[" + std::to_string(++body.pensionFunds) + "]";
  const std::optional<ExactDecimal> rateValue =
      rate(body, fund.rate, Where{base, "", "AliquotaIVA"});
  const FieldText natureCode = nature(body, fund.nature, Where{base, "", "Natura"});
  if (rateValue)
    natureAgreesWithRate(body, *rateValue, fund.nature, Where{base, "", "Natura"},
                         listedCode("00413"), listedCode("00414"));
  const std::optional<ExactDecimal> amount = figure(fund.contribution, 2, 2, true);
  if ((fund.rate && !rateValue) || (fund.nature && !natureCode) || !amount)
    body.blocksUnread = true;
  addToLines(body, rateValue, natureCode, amount);
}

void checkLine(BodyChecks& body, const LineBlock& line) {
  ++body.lines;
  // Named by its NumeroLinea, else by its place.
  const std::string place = line.number ? std::string() : std::to_string(body.lines);
  const Where where{"DettaglioLinee", line.number ? std::string_view(*line.number) : place, ""};
  const auto at = [&](std::string_view field) { return Where{where.block, where.key, field}; };
  const std::optional<ExactDecimal> rateValue = rate(body, line.rate, at("AliquotaIVA"));
  const FieldText natureCode = nature(body, line.nature, at("Natura"));
  if (rateValue)
    natureAgreesWithRate(body, *rateValue, line.nature, at("Natura"), listedCode("00400"),
                         listedCode("00401"));

  const std::optional<ExactDecimal> unit = figure(line.unitPrice, 2, 8, true);
  const std::optional<ExactDecimal> total = figure(line.totalPrice, 2, 8, true);
  std::optional<ExactDecimal> quantity = kOne;
  if (line.quantity) quantity = figure(line.quantity, 2, 8, false);
  std::optional<ExactDecimal> price;
  if (unit) price = discounted(body, *unit, line.discounts, where, listedCode("00438"));
  std::optional<ExactDecimal> expected;
  if (price && quantity) expected = multiplied(*price, *quantity);
  if (total && expected) {
    check(body, absolute(*total - *expected) <= kCentTolerance, [&] {
      return Finding{listedCode("00423"),    at("PrezzoTotale").text(),   italianText(*total),
                     italianText(*expected), italianText(kCentTolerance), Severity::kError};
    });
  }
  if ((line.rate && !rateValue) || (line.nature && !natureCode) || !total) body.blocksUnread = true;
  addToLines(body, rateValue, natureCode, total);
}

void checkSummary(BodyChecks& body, const SummaryBlock& summary) {
  const std::optional<ExactDecimal> rateValue =
      rate(body, summary.rate, {"DatiRiepilogo", summary.rate.value_or(""), "AliquotaIVA"});
  const std::string base =
      "DatiRiepilogo[" +
      (rateValue ? rateKey(*rateValue, summary.nature) : summary.rate.value_or("")) + "]";
  const FieldText natureCode = nature(body, summary.nature, Where{base, "", "Natura"});
  if (rateValue)
    natureAgreesWithRate(body, *rateValue, summary.nature, Where{base, "", "Natura"},
                         listedCode("00429"), listedCode("00430"));
  if (natureCode && natureCode->starts_with("N6")) {
    check(body, summary.chargeability != "S", [&] {
      return Finding{listedCode("00420"),
                     base + "/EsigibilitaIVA",
                     "S",
                     "I o D (inversione contabile, " + *natureCode + ")",
                     "",
                     Severity::kError};
    });
  }
  const std::optional<ExactDecimal> taxable = figure(summary.taxable, 2, 2, true);
  const std::optional<ExactDecimal> tax = figure(summary.tax, 2, 2, true);
  std::optional<ExactDecimal> rounding = ExactDecimal{};
  if (summary.rounding) rounding = figure(summary.rounding, 2, 8, true);

  // The tax from the summary's own taxable amount, never from the lines'.
  if (rateValue && taxable && tax) {
    std::optional<ExactDecimal> expected = ExactDecimal{};
    if (!natureCode) expected = percentOf(*taxable, *rateValue);
    if (expected) {
      const ExactDecimal cents = roundedToCents(*expected);
      check(body, absolute(*tax - cents) <= kCentTolerance, [&] {
        return Finding{listedCode("00421"), base + "/Imposta",           italianText(*tax),
                       italianText(cents),  italianText(kCentTolerance), Severity::kError};
      });
    }
  }
  if (natureCode) body.natures[*natureCode].inSummaries = true;
  if (taxable) body.summaryTaxable = body.summaryTaxable + *taxable;
  if (tax) body.summaryTax = body.summaryTax + *tax;
  if (!taxable || !tax) body.summariesUnread = true;
  if ((summary.rate && !rateValue) || (summary.nature && !natureCode) || !taxable)
    body.blocksUnread = true;
  if (!rateValue) return;
  BodyChecks::RateTotals& totals = body.rates[rateValue->scaled];
  totals.inSummaries = true;
  if (taxable) totals.summaryTaxable = totals.summaryTaxable + *taxable;
  if (rounding) totals.summaryRounding = totals.summaryRounding + *rounding;
  BodyChecks::KeyTotals& key = body.keys[{rateValue->scaled, natureCode.value_or("")}];
  key.own = true;
  if (taxable) key.ownTaxable = key.ownTaxable + *taxable;
  if (tax) key.ownTax = key.ownTax + *tax;
}

void finishBody(BodyChecks& body) {
  // Entries, not bindings: a lambda of clang 14 cannot capture a binding.
  for (const auto& rateEntry : body.rates) {
    if (body.blocksUnread) break;
    const BodyChecks::RateTotals& totals = rateEntry.second;
    const std::string key = italianText({rateEntry.first});
    if (totals.inLines) {
      check(body, totals.inSummaries, [&] {
        return Finding{listedCode("00419"),
                       "DatiRiepilogo[" + key + "]",
                       "nessun riepilogo",
                       "un riepilogo per l'aliquota " + key + " delle linee",
                       "",
                       Severity::kError};
      });
    }
    if (!totals.inSummaries) continue;
    check(body, totals.inLines, [&] {
      return Finding{listedCode("00443"),
                     "DatiRiepilogo[" + key + "]/AliquotaIVA",
                     key,
                     "un'aliquota delle linee o della cassa",
                     "",
                     Severity::kError};
    });
    // A summary without lines is wrong once, not twice.
    if (!totals.inLines) continue;
    const ExactDecimal expected = totals.lines + totals.summaryRounding;
    check(body, absolute(totals.summaryTaxable - expected) <= kRateTolerance, [&] {
      return Finding{listedCode("00422"),
                     "DatiRiepilogo[" + key + "]/ImponibileImporto",
                     italianText(totals.summaryTaxable),
                     italianText(expected),
                     italianText(kRateTolerance),
                     Severity::kError};
    });
  }
  for (const auto& natureEntry : body.natures) {
    if (body.blocksUnread) break;
    const std::string& code = natureEntry.first;
    const BodyChecks::NatureUse& use = natureEntry.second;
    if (use.inLines) {
      check(body, use.inSummaries, [&] {
        return Finding{listedCode("00444"),
                       "DatiRiepilogo[" + code + "]",
                       "nessun riepilogo",
                       "un riepilogo con natura " + code + " delle linee",
                       "",
                       Severity::kError};
      });
    } else {
      check(body, false, [&] {
        return Finding{listedCode("00444"),
                       "DatiRiepilogo[" + code + "]/Natura",
                       code,
                       "una natura delle linee o della cassa",
                       "",
                       Severity::kError};
      });
    }
  }

  // The document's total is not the interchange system's to check: a
  // mismatch is only a warning.
  std::optional<ExactDecimal> total;
  if (body.total) total = figure(body.total, 2, 2, true);
  std::optional<ExactDecimal> rounding = ExactDecimal{};
  if (body.rounding) rounding = figure(body.rounding, 2, 2, true);
  if (total && rounding && !body.summariesUnread) {
    const std::optional<ExactDecimal> expected = closingDiscounted(
        body.summaryTaxable + body.summaryTax + *rounding, body.documentDiscounts);
    if (expected) {
      const ExactDecimal cents = roundedToCents(*expected);
      ++body.checks;
      if (absolute(*total - cents) > kCentTolerance) {
        report(body, {listedCode("avviso"), "DatiGeneraliDocumento/ImportoTotaleDocumento",
                      italianText(*total), italianText(cents), italianText(kCentTolerance),
                      Severity::kWarning});
      }
    }
  }

  if (body.sink == nullptr || !body.sink->wantSummary || !body.sink->summary) return;
  std::vector<SummaryRow> rows;
  for (const auto& [key, totals] : body.keys) {
    SummaryRow row;
    const ExactDecimal rateValue{key.first};
    row.rate = plainText(rateValue);
    row.nature = key.second;
    if (totals.fromLines) {
      const ExactDecimal taxable = roundedToCents(totals.lines);
      row.taxable = plainText(taxable);
      if (taxable != totals.lines) row.rounding = plainText(taxable - totals.lines);
      ExactDecimal tax{};
      if (key.second.empty()) tax = roundedToCents(percentOf(taxable, rateValue).value_or(tax));
      row.tax = plainText(tax);
    }
    if (totals.own) {
      row.ownTaxable = plainText(totals.ownTaxable);
      row.ownTax = plainText(totals.ownTax);
    }
    rows.push_back(std::move(row));
  }
  body.sink->summary(body.identity, rows);
}

}  // namespace velmorantis
