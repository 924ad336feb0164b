#include "invoice/amount_checks.hpp"

#include <array>
#include <string_view>

#include "invoice/check_table.hpp"
#include "invoice/long_decimal.hpp"

namespace velmorantis {

namespace {

constexpr ExactDecimal kHundred = exactDecimalCents(10000);
constexpr ExactDecimal kOne = exactDecimalCents(100);
// What a finding expects where the figure passes the arithmetic's room.
constexpr std::string_view kBeyondRoom = "un importo oltre le cifre che il controllo calcola";

// The codes a Natura may hold; the generic N2, N3 and N6 only before 2021.
constexpr std::array<std::string_view, 22> kNatures = {
    "N1", "N2", "N2.1", "N2.2", "N3",   "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6",
    "N4", "N5", "N6",   "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8"};
// Kept apart from kNatures but accepted alike, whatever the date.
constexpr std::array<std::string_view, 2> kLateNatures = {"N6.9", "N7"};
// Compared as text, which works because year, month and day in this order sort as dates do:
// "2020-12-31" comes before it.
constexpr std::string_view kFirstDayWithoutGenericNatures = "2021-01-01";

void report(BodyChecks& body, Finding finding) {
  if (finding.severity == Severity::kError) {
    ++body.errors;
  } else {
    ++body.warnings;
  }
  // The counts above are already made, so they hold with no sink or with one that takes no
  // findings.
  if (body.sink != nullptr && body.sink->finding) body.sink->finding(body.identity, finding);
}

// One check: counted, and reported when it fails. The finding is made
// only then: most checks pass, and its texts cost more than the check.
template <typename Make>
void check(BodyChecks& body, bool passes, Make make) {
  // Counts a pass as well as a failure. make runs at once or not at all, so its lambda may capture
  // locals by reference.
  ++body.checks;
  if (!passes) report(body, make());
}

std::string summaryName(const SummaryBlock& summary);

// Where a finding is: a block and, unless empty, one of its elements;
// written out only for a finding.
struct Where {
  std::string_view block;  // "DettaglioLinee"
  std::string_view key;    // which of those blocks ("2"), or empty
  std::string_view field;  // an element in it ("PrezzoTotale"), or empty
  // A summary, named by its rate and nature: its name costs more than
  // its checks, so it is made only for a finding.
  const SummaryBlock* summary = nullptr;
  std::string text() const {
    std::string text = summary ? summaryName(*summary) : std::string(block);
    if (!key.empty()) text += "[" + std::string(key) + "]";
    if (!field.empty()) text += "/" + std::string(field);
    return text;
  }
};

// A text of the file fit to quote in a finding (which adds the quotes).
std::string quoted(const std::string& text) {
  constexpr std::size_t kMostQuoted = 40;
  if (text.size() <= kMostQuoted) return text;
  return text.substr(0, kMostQuoted) + "...";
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
    return findingOf(Check::kRateAsFraction, element.text(), quoted(*text),
                     "una percentuale da 1.00 a 100.00, o 0.00 (22.00)", true);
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
      return findingOf(Check::kGenericNature, element.text(), *text,
                       *text + ".x (le nature generiche valgono fino al 2020-12-31)");
    });
  }
  return text;
}

// Rate 0 wants a nature and a rate above it forbids one: each of a line's,
// a summary's and a pension-fund block's pair of codes.
void natureAgreesWithRate(BodyChecks& body, ExactDecimal rateValue, const FieldText& natureCode,
                          Where element, Check missing, Check forbidden) {
  if (rateValue.scaled == 0) {
    check(body, natureCode.has_value(), [&] {
      return findingOf(missing, element.text(), "nessuna natura", "una natura (aliquota 0,00)");
    });
  } else {
    check(body, !natureCode.has_value(), [&] {
      return findingOf(forbidden, element.text(), natureCode.value_or(""),
                       "nessuna natura (aliquota " + italianText(rateValue) + ")");
    });
  }
}

// The ScontoMaggiorazione blocks of a price applied to it in their order,
// exactly; code is the one for a block with neither Percentuale nor
// Importo. Empty with unread set when a figure cannot be read (its fault
// is reported), empty alone when the price outgrows the room.
std::optional<LongDecimal> discounted(BodyChecks& body, ExactDecimal price,
                                      const std::vector<DiscountBlock>& discounts, Where line,
                                      Check code, bool& unread) {
  LongDecimal result = longDecimal(price);
  bool room = true;
  for (std::size_t k = 0; k < discounts.size(); ++k) {
    const DiscountBlock& discount = discounts[k];
    const auto element = [&] {
      return line.text() + "/ScontoMaggiorazione[" + std::to_string(k + 1) + "]";
    };
    const bool surcharge = discount.type == "MG";
    if (discount.type != "SC" && !surcharge) {
      unread = true;
      continue;
    }
    check(body, discount.percent || discount.amount, [&] {
      return findingOf(code, element(), *discount.type + " senza Percentuale ne' Importo",
                       "Percentuale o Importo");
    });
    if (discount.amount) {
      // An amount, where both are given, is what counts; the format lets it
      // be negative, a percentage not.
      const std::optional<ExactDecimal> change = figure(discount.amount, 2, 8, true);
      if (!change) unread = true;
      if (change && room) room = add(result, surcharge ? *change : -*change);
    } else if (discount.percent) {
      // Each percentage on the price already changed: × (100 ± p) / 100.
      const std::optional<ExactDecimal> percent = figure(discount.percent, 2, 8, false);
      if (!percent) unread = true;
      if (percent && room)
        room = multiplyBy(result, surcharge ? kHundred + *percent : kHundred - *percent, 2);
    }
  }
  if (unread || !room) return std::nullopt;
  return result;
}

// The document's discounts and surcharges on its total, in their order,
// exactly; their faults are already reported, so any that cannot be read
// leaves the total unknown. Empty with computable false when the total
// outgrows the room.
std::optional<LongDecimal> closingDiscounted(ExactDecimal total,
                                             const std::vector<DiscountBlock>& discounts,
                                             bool& computable) {
  LongDecimal result = longDecimal(total);
  for (const DiscountBlock& discount : discounts) {
    const FieldText& text = discount.amount ? discount.amount : discount.percent;
    const std::optional<ReadDecimal> read = text ? readDecimal(*text) : std::nullopt;
    if (!read) return std::nullopt;
    const bool surcharge = discount.type == "MG";
    const bool room =
        discount.amount
            ? add(result, surcharge ? read->value : -read->value)
            : multiplyBy(result, surcharge ? kHundred + read->value : kHundred - read->value, 2);
    if (!room) {
      computable = false;
      return std::nullopt;
    }
  }
  return result;
}

// Names a summary in findings by rate and nature, as two summaries may share a rate.
std::string rateKey(ExactDecimal rateValue, const FieldText& natureCode) {
  return italianText(rateValue) + (natureCode ? " " + *natureCode : "");
}

// A summary named by its rate and nature as every finding writes them, or
// by the rate's text where that is no number.
std::string summaryName(const SummaryBlock& summary) {
  const std::optional<ReadDecimal> written =
      summary.rate ? readDecimal(*summary.rate) : std::nullopt;
  return "DatiRiepilogo[" +
         (written ? rateKey(written->value, summary.nature) : summary.rate.value_or("")) + "]";
}

// A rate or nature in the lines: the totals the summaries must match.
void addToLines(BodyChecks& body, std::optional<ExactDecimal> rateValue,
                const FieldText& natureCode, std::optional<ExactDecimal> amount) {
  // Done before the rate is looked at, so a nature counts as used even when its rate could not be
  // read.
  if (natureCode) body.natures[*natureCode].inLines = true;
  if (!rateValue) return;
  // The subscript creates the entry on first use, with the scaled value as its key, so "22.00" and
  // "22.0" fall together.
  BodyChecks::RateTotals& totals = body.rates[rateValue->scaled];
  totals.inLines = true;
  BodyChecks::KeyTotals& key = body.keys[{rateValue->scaled, natureCode.value_or("")}];
  key.fromLines = true;
  // The rate is marked as used even without a readable amount, so its summary is not reported as
  // having no lines.
  if (amount) {
    totals.lines = totals.lines + *amount;
    key.lines = key.lines + *amount;
  }
}

}  // namespace

// Must be called before each body, as it drops all earlier counts and totals. It also clears the
// identity, so the date has to be set after this call and before the natures are checked. Only the
// address of sink is kept: the sink must outlive finishBody.
void beginBody(BodyChecks& body, int index, const InvoiceSink& sink) {
  body = BodyChecks{};
  body.identity.index = index;
  body.sink = &sink;
}

void checkDocumentDiscount(BodyChecks& body, const DiscountBlock& discount) {
  const auto element = [&] {
    return "DatiGeneraliDocumento/ScontoMaggiorazione[" +
           std::to_string(body.documentDiscounts.size() + 1) + "]";
  };
  const bool known = discount.type == "SC" || discount.type == "MG";
  if (known) {
    check(body, discount.percent || discount.amount, [&] {
      return findingOf(Check::kDocumentDiscountEmpty, element(),
                       *discount.type + " senza Percentuale ne' Importo", "Percentuale o Importo");
    });
  }
  body.documentDiscounts.push_back(discount);
}

void checkPensionFund(BodyChecks& body, const PensionFundBlock& fund) {
  const std::string number = std::to_string(++body.pensionFunds);
  constexpr std::string_view kFund = "DatiCassaPrevidenziale";
  const std::optional<ExactDecimal> rateValue =
      rate(body, fund.rate, Where{kFund, number, "AliquotaIVA"});
  const FieldText natureCode = nature(body, fund.nature, Where{kFund, number, "Natura"});
  if (rateValue)
    natureAgreesWithRate(body, *rateValue, fund.nature, Where{kFund, number, "Natura"},
                         Check::kFundNatureMissing, Check::kFundNatureForbidden);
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
    natureAgreesWithRate(body, *rateValue, line.nature, at("Natura"), Check::kLineNatureMissing,
                         Check::kLineNatureForbidden);

  const std::optional<ExactDecimal> unit = figure(line.unitPrice, 2, 8, true);
  const std::optional<ExactDecimal> total = figure(line.totalPrice, 2, 8, true);
  std::optional<ExactDecimal> quantity;
  if (line.quantity) quantity = figure(line.quantity, 2, 8, false);
  bool unread = !unit || (line.quantity && !quantity);
  std::optional<LongDecimal> expected;
  if (unit)
    expected = discounted(body, *unit, line.discounts, where, Check::kLineDiscountEmpty, unread);
  if (expected && quantity && !multiplyBy(*expected, *quantity, 0)) expected.reset();
  // A figure that cannot be read is its own finding; an expected price
  // that cannot be computed fails the line rather than pass it.
  if (total && !unread) {
    check(body, expected && within(*expected, *total, toleranceOf(Check::kLinePrice)), [&] {
      return findingOf(Check::kLinePrice, at("PrezzoTotale").text(), italianText(*total),
                       expected ? italianText(*expected) : std::string(kBeyondRoom));
    });
  }
  if ((line.rate && !rateValue) || (line.nature && !natureCode) || !total) body.blocksUnread = true;
  addToLines(body, rateValue, natureCode, total);
}

void checkSummary(BodyChecks& body, const SummaryBlock& summary) {
  ++body.summaries;
  const auto at = [&](std::string_view field) { return Where{{}, {}, field, &summary}; };
  const std::optional<ExactDecimal> rateValue = rate(body, summary.rate, at("AliquotaIVA"));
  const FieldText natureCode = nature(body, summary.nature, at("Natura"));
  if (rateValue)
    natureAgreesWithRate(body, *rateValue, summary.nature, at("Natura"),
                         Check::kSummaryNatureMissing, Check::kSummaryNatureForbidden);
  if (natureCode && natureCode->starts_with("N6")) {
    check(body, summary.chargeability != "S", [&] {
      return findingOf(Check::kReverseChargeSplit, at("EsigibilitaIVA").text(), "S",
                       "I o D (inversione contabile, " + *natureCode + ")");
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
      check(body, absolute(*tax - cents) <= toleranceOf(Check::kSummaryTax), [&] {
        return findingOf(Check::kSummaryTax, at("Imposta").text(), italianText(*tax),
                         italianText(cents));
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
  // The system checks one way: each rate and nature of the lines and
  // pension-fund blocks must have its summary, and there must be as many
  // summaries as rates. A summary without lines answers to 00422.
  int linesRates = 0;
  // Entries, not bindings: a lambda of clang 14 cannot capture a binding.
  for (const auto& rateEntry : body.rates) {
    if (body.blocksUnread) break;
    const BodyChecks::RateTotals& totals = rateEntry.second;
    const std::string key = italianText(ExactDecimal{rateEntry.first});
    if (totals.inLines) {
      ++linesRates;
      check(body, totals.inSummaries, [&] {
        return findingOf(Check::kRateWithoutSummary, "DatiRiepilogo[" + key + "]",
                         "nessun riepilogo", "un riepilogo per l'aliquota " + key + " delle linee");
      });
    }
    if (!totals.inSummaries) continue;
    const ExactDecimal expected = totals.lines + totals.summaryRounding;
    check(body, absolute(totals.summaryTaxable - expected) <= toleranceOf(Check::kRateTaxable),
          [&] {
            return findingOf(Check::kRateTaxable, "DatiRiepilogo[" + key + "]/ImponibileImporto",
                             italianText(totals.summaryTaxable), italianText(expected));
          });
  }
  if (linesRates > 0) {
    check(body, body.summaries >= linesRates, [&] {
      return findingOf(Check::kSummaryCount, "DatiRiepilogo",
                       std::to_string(body.summaries) + " riepiloghi",
                       "almeno " + std::to_string(linesRates) +
                           ", quante le aliquote delle linee e della cassa");
    });
  }
  for (const auto& natureEntry : body.natures) {
    if (body.blocksUnread) break;
    const std::string& code = natureEntry.first;
    const BodyChecks::NatureUse& use = natureEntry.second;
    if (!use.inLines) continue;
    check(body, use.inSummaries, [&] {
      return findingOf(Check::kNatureWithoutSummary, "DatiRiepilogo[" + code + "]",
                       "nessun riepilogo", "un riepilogo con natura " + code + " delle linee");
    });
  }

  // The document's total is not the interchange system's to check: a
  // mismatch is only a warning.
  std::optional<ExactDecimal> total;
  if (body.total) total = figure(body.total, 2, 2, true);
  std::optional<ExactDecimal> rounding = ExactDecimal{};
  if (body.rounding) rounding = figure(body.rounding, 2, 2, true);
  if (total && rounding && !body.summariesUnread) {
    bool computable = true;
    const std::optional<LongDecimal> expected = closingDiscounted(
        body.summaryTaxable + body.summaryTax + *rounding, body.documentDiscounts, computable);
    if (expected || !computable) {
      const std::optional<ExactDecimal> cents = expected ? roundedToCents(*expected) : std::nullopt;
      ++body.checks;
      if (!cents || absolute(*total - *cents) > toleranceOf(Check::kDocumentTotal)) {
        report(body, findingOf(Check::kDocumentTotal,
                               "DatiGeneraliDocumento/ImportoTotaleDocumento", italianText(*total),
                               cents ? italianText(*cents) : std::string(kBeyondRoom)));
      }
    }
  }

  if (body.sink == nullptr || !body.sink->wantSummary || !body.sink->summary) return;
  std::vector<SummaryRow> rows;
  for (const auto& [key, totals] : body.keys) {
    SummaryRow row;
    const ExactDecimal rateValue{key.first};
    row.key = rateKey(rateValue, key.second.empty() ? FieldText{} : FieldText{key.second});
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
