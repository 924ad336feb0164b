// The interchange system's checks of an invoice's figures, one block of
// the body at a time, as a reader hands the blocks over.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/exact_decimal.hpp"
#include "invoice/invoice_findings.hpp"

namespace velmorantis {

// A text of the file, absent when its element is.
using FieldText = std::optional<std::string>;

struct DiscountBlock {  // ScontoMaggiorazione
  FieldText type;       // SC or MG
  FieldText percent;
  FieldText amount;
};

struct LineBlock {  // DettaglioLinee
  FieldText number;
  FieldText quantity;
  FieldText unitPrice;
  FieldText totalPrice;
  FieldText rate;
  FieldText nature;
  std::vector<DiscountBlock> discounts;
};

struct PensionFundBlock {  // DatiCassaPrevidenziale
  FieldText contribution;
  FieldText rate;
  FieldText nature;
};

struct SummaryBlock {  // DatiRiepilogo
  FieldText rate;
  FieldText nature;
  FieldText rounding;
  FieldText taxable;
  FieldText tax;
  FieldText chargeability;  // EsigibilitaIVA
};

// What one body has told so far, kept per rate and nature, never per line.
struct BodyChecks {
  BodyIdentity identity;
  FieldText total;     // ImportoTotaleDocumento
  FieldText rounding;  // the document's Arrotondamento
  std::vector<DiscountBlock> documentDiscounts;
  int lines = 0;
  int pensionFunds = 0;
  int summaries = 0;  // DatiRiepilogo blocks

  struct RateTotals {
    ExactDecimal lines;            // Σ PrezzoTotale and ImportoContributoCassa
    ExactDecimal summaryTaxable;   // Σ ImponibileImporto of its summaries
    ExactDecimal summaryRounding;  // Σ Arrotondamento of its summaries
    bool inLines = false;          // a line or pension-fund block has it
    bool inSummaries = false;      // a summary has it
  };
  std::map<WideInteger, RateTotals> rates;  // by the rate's scaled count
  struct NatureUse {
    bool inLines = false;
    bool inSummaries = false;
  };
  std::map<std::string, NatureUse> natures;
  // For the summary to copy: by rate and nature.
  struct KeyTotals {
    ExactDecimal lines;
    ExactDecimal ownTaxable;
    ExactDecimal ownTax;
    bool fromLines = false;
    bool own = false;
  };
  std::map<std::pair<WideInteger, std::string>, KeyTotals> keys;
  ExactDecimal summaryTaxable;  // over all summaries, for the document's total
  ExactDecimal summaryTax;
  bool summariesUnread = false;  // a summary's figure could not be read: no total to compare
  // A block's rate, nature or amount could not be read (the format's check
  // says why): its rates, natures and sums are not compared across blocks,
  // which would only repeat that fault under other codes.
  bool blocksUnread = false;

  const InvoiceSink* sink = nullptr;
  int checks = 0;
  int errors = 0;
  int warnings = 0;
};

// A fresh body of the file, its findings going to sink.
void beginBody(BodyChecks& body, int index, const InvoiceSink& sink);
void checkDocumentDiscount(BodyChecks& body, const DiscountBlock& discount);
void checkPensionFund(BodyChecks& body, const PensionFundBlock& fund);
void checkLine(BodyChecks& body, const LineBlock& line);
void checkSummary(BodyChecks& body, const SummaryBlock& summary);
// The checks across the body's blocks, and its summary rows when asked.
void finishBody(BodyChecks& body);

}  // namespace velmorantis
