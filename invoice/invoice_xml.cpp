#include "invoice/invoice_xml.hpp"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

// Where there are threads a large file is read and parsed by one while
// the calling one checks it; the page and the Windows build do both in
// one.
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#define VELMORANTIS_READ_AHEAD 1
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#endif

#include "invoice/amount_checks.hpp"
#include "invoice/check_table.hpp"
#include "invoice/content_checks.hpp"
#include "invoice/element_names.hpp"
#include "invoice/format_check.hpp"

namespace velmorantis {

namespace {

// Expat writes a name in a namespace as its URI, this separator and its
// local part; a name in no namespace as the local part alone.
constexpr char kNamespaceSeparator = ' ';
constexpr std::string_view kInvoiceNamespace =
    "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
constexpr std::string_view kSimplifiedNamespace =
    "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.0";
constexpr std::string_view kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
// The most of a figure's text kept: enough to quote it, never a figure.
constexpr std::size_t kMostFieldBytes = 256;
constexpr std::size_t kChunkBytes = 256u << 10;
// The white space of XML, which a decimal's value collapses.
bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where an open element stands among the blocks that carry amounts.
enum class Place : std::uint8_t {
  kRoot,
  kHeader,
  kTransmission,   // DatiTrasmissione
  kTransmitterId,  // its IdTrasmittente
  kSeller,         // CedentePrestatore
  kSellerData,     // its DatiAnagrafici
  kSellerVat,      // and their IdFiscaleIVA
  kAgent,          // the seller's RappresentanteFiscale
  kAgentData,
  kAgentVat,
  kBuyer,  // CessionarioCommittente
  kBuyerData,
  kBuyerVat,
  kBuyerAgent,  // the buyer's RappresentanteFiscale
  kBuyerAgentVat,
  kBody,
  kGeneral,      // DatiGenerali
  kDocument,     // DatiGeneraliDocumento
  kWithholding,  // DatiRitenuta
  kLinked,       // DatiFattureCollegate
  kDocumentDiscount,
  kPensionFund,
  kGoods,  // DatiBeniServizi
  kLine,
  kLineDiscount,
  kSummary,
  kField,    // a text that is read
  kIgnored,  // anything else, and all inside it
};

struct Open {
  Place place;
  FieldText* field = nullptr;  // for kField
  bool decimal = false;        // a figure: XML blanks around it are no part of it
};

struct Reader {
  XML_Parser parser = nullptr;
  // Handed the parser's steps by another thread: a stop is that thread's
  // to make, once told (reader.stopped), never expat's to be called here.
  bool piped = false;
  const InvoiceSink* sink = nullptr;
  FileOutcome* outcome = nullptr;
  CallChecks* call = nullptr;
  std::vector<Open> open;
  bool simplified = false;
  bool stopped = false;
  std::size_t pieceBytes = 0;  // of the text since the last tag
  bool fieldCut = false;       // the open field lost more than blanks past its room

  FormatCheck format;
  int formatFaults = 0;  // in the whole file
  HeaderFacts header;
  BodyFacts facts;
  FieldText scratch;  // a text read only to note something of it
  // A body's findings, held until it closes so that its format's come
  // first and every one names the invoice by its number and date.
  std::vector<Finding> formatFindings;
  std::vector<Finding> contentFindings;
  InvoiceSink bodySink;  // what the body's checks report to

  BodyChecks body;
  FieldText number;  // the document's Numero and Data
  FieldText date;
  DiscountBlock discount;
  PensionFundBlock fund;
  LineBlock line;
  SummaryBlock summary;
  // The body's check of repeated numbers, held for the call where it is
  // made apart: it goes among contentFindings at repeatAt.
  bool repeatHeld = false;
  std::size_t repeatAt = 0;
  std::optional<RepeatKey> repeatKey;
  // Texts read only to note something of them in facts.
  FieldText art73;
  FieldText lineWithheld;
  FieldText fundWithheld;
  FieldText linkedDate;
};

// A finding of the file as a whole, or of its header: no invoice's.
void fileFinding(Reader& reader, const Finding& finding) {
  FileOutcome& outcome = *reader.outcome;
  ++outcome.checks;
  ++(finding.severity == Severity::kError ? outcome.errors : outcome.warnings);
  if (reader.sink->finding) reader.sink->finding(BodyIdentity{}, finding);
}

bool inBody(const Reader& reader) {
  for (const Open& open : reader.open) {
    if (open.place == Place::kBody) return true;
  }
  return false;
}

// The format's faults found by the last step: a body's held with it, the
// rest reported at once, and no more than kMostFormatFaults in a file.
void reportFormatFaults(Reader& reader) {
  const bool body = inBody(reader);
  for (FormatFault& fault : reader.format.faults) {
    if (reader.formatFaults > kMostFormatFaults) break;
    Finding finding = findingOf(Check::kFormat, std::move(fault.element), std::move(fault.found),
                                std::move(fault.expected), fault.fileText);
    if (++reader.formatFaults > kMostFormatFaults) {
      finding =
          findingOf(Check::kFormatLimit, "FatturaElettronica",
                    "oltre " + std::to_string(kMostFormatFaults) + " errori di formato",
                    "un file conforme al formato: gli altri errori di formato non sono elencati");
    }
    if (body) {
      ++reader.body.checks;
      ++reader.body.errors;
      reader.formatFindings.push_back(std::move(finding));
    } else {
      fileFinding(reader, finding);
    }
  }
  reader.format.faults.clear();
}

// Called after every step of the format's check, which almost always
// finds nothing.
inline void takeFormatFaults(Reader& reader) {
  if (!reader.format.faults.empty()) reportFormatFaults(reader);
}

// The check of repeated numbers held for the call, in its place.
void handRepeat(Reader& reader) {
  reader.repeatHeld = false;
  reader.call->repeatLater(reader.body.identity, reader.repeatKey);
}

// The body's held findings, its format's first.
void flushBody(Reader& reader) {
  if (reader.sink->finding) {
    for (const Finding& finding : reader.formatFindings)
      reader.sink->finding(reader.body.identity, finding);
  }
  for (std::size_t k = 0; k < reader.contentFindings.size(); ++k) {
    if (reader.repeatHeld && reader.repeatAt == k) handRepeat(reader);
    if (reader.sink->finding) reader.sink->finding(reader.body.identity, reader.contentFindings[k]);
  }
  if (reader.repeatHeld && reader.repeatAt == reader.contentFindings.size()) handRepeat(reader);
  reader.formatFindings.clear();
  reader.contentFindings.clear();
}

void addResults(Reader& reader, CheckResults& results, bool body) {
  if (!body) {
    reader.outcome->checks += results.checks - static_cast<int>(results.findings.size());
    for (const Finding& finding : results.findings) fileFinding(reader, finding);
    return;
  }
  reader.body.checks += results.checks;
  for (Finding& finding : results.findings) {
    ++(finding.severity == Severity::kError ? reader.body.errors : reader.body.warnings);
    reader.contentFindings.push_back(std::move(finding));
  }
}

// The header read whole: its identifiers and its own rules.
void finishHeader(Reader& reader) {
  CheckResults results;
  checkIdentifiers(reader.header, results, reader.outcome->identifiersChecked);
  checkHeader(reader.header, results);
  addResults(reader, results, false);
}

// The number of the same issuer, year and kind as an earlier invoice of
// this file (00409) or of another file of the call (00404, a warning).
void checkRepeated(Reader& reader) {
  const BodyFacts& facts = reader.facts;
  std::optional<RepeatKey> key;
  if (facts.number && facts.date && facts.date->size() >= 10 && facts.documentType) {
    // A self-invoice issued by the buyer (SoggettoEmittente CC) is keyed
    // by the buyer, as the interchange system compares it.
    const PartyFacts& issuer =
        reader.header.issuer == "CC" ? reader.header.buyer : reader.header.seller;
    const std::string issuerId = issuer.country.value_or("") + issuer.vatCode.value_or("");
    const std::string& date = *facts.date;
    key = RepeatKey{invoiceKeys(issuerId, *facts.number, date.substr(0, 10),
                                facts.documentType == "TD04", facts.art73),
                    *facts.number, date.substr(0, 4)};
    ++reader.body.checks;
  }
  if (reader.call->repeatLater) {
    reader.repeatAt = reader.contentFindings.size();
    reader.repeatKey = std::move(key);
    reader.repeatHeld = true;
    return;
  }
  std::optional<RepeatedNumber> repeated = repeatedFinding(*reader.call, key);
  if (!repeated) return;
  ++(repeated->sameFile ? reader.body.errors : reader.body.warnings);
  reader.contentFindings.push_back(std::move(repeated->finding));
}

void stop(Reader& reader, std::string message) {
  if (reader.stopped) return;
  reader.stopped = true;
  reader.outcome->kind = FileOutcome::kUnreadable;
  reader.outcome->message = std::move(message);
  if (!reader.piped) XML_StopParser(reader.parser, XML_FALSE);
}

struct FieldOf {
  FieldText* field = nullptr;  // null for a field that is not read
  bool decimal = false;
};

// The texts the reader keeps, each read inside one or more places.
enum class Slot : std::uint8_t {
  kNone,
  kIssuer,
  kFormat,
  kRecipientCode,
  kCountry,  // of the place's party
  kVatCode,
  kTaxCode,
  kDocumentType,
  kNumber,
  kDate,
  kTotal,
  kRounding,
  kArt73,
  kLinkedDate,
  kDiscountType,
  kDiscountPercent,
  kDiscountAmount,
  kFundContribution,
  kFundRate,
  kFundNature,
  kFundWithheld,
  kLineNumber,
  kQuantity,
  kUnitPrice,
  kTotalPrice,
  kLineRate,
  kLineNature,
  kLineWithheld,
  kSummaryRate,
  kSummaryNature,
  kSummaryRounding,
  kTaxable,
  kTax,
  kChargeability,
};

struct SlotIn {
  Place place;
  std::uint16_t local;
  Slot slot;
  bool decimal = true;  // the format reads it as a decimal, whose blanks collapse
};

constexpr auto kSlots = std::to_array<SlotIn>({
    {Place::kHeader, nameNumber("SoggettoEmittente"), Slot::kIssuer, false},
    {Place::kTransmission, nameNumber("FormatoTrasmissione"), Slot::kFormat, false},
    {Place::kTransmission, nameNumber("CodiceDestinatario"), Slot::kRecipientCode, false},
    {Place::kTransmitterId, nameNumber("IdPaese"), Slot::kCountry, false},
    {Place::kTransmitterId, nameNumber("IdCodice"), Slot::kVatCode, false},
    {Place::kSellerData, nameNumber("CodiceFiscale"), Slot::kTaxCode, false},
    {Place::kSellerVat, nameNumber("IdPaese"), Slot::kCountry, false},
    {Place::kSellerVat, nameNumber("IdCodice"), Slot::kVatCode, false},
    {Place::kAgentData, nameNumber("CodiceFiscale"), Slot::kTaxCode, false},
    {Place::kAgentVat, nameNumber("IdPaese"), Slot::kCountry, false},
    {Place::kAgentVat, nameNumber("IdCodice"), Slot::kVatCode, false},
    {Place::kBuyerData, nameNumber("CodiceFiscale"), Slot::kTaxCode, false},
    {Place::kBuyerVat, nameNumber("IdPaese"), Slot::kCountry, false},
    {Place::kBuyerVat, nameNumber("IdCodice"), Slot::kVatCode, false},
    {Place::kBuyerAgentVat, nameNumber("IdPaese"), Slot::kCountry, false},
    {Place::kBuyerAgentVat, nameNumber("IdCodice"), Slot::kVatCode, false},
    {Place::kDocument, nameNumber("TipoDocumento"), Slot::kDocumentType, false},
    {Place::kDocument, nameNumber("Numero"), Slot::kNumber, false},
    {Place::kDocument, nameNumber("Data"), Slot::kDate, false},
    {Place::kDocument, nameNumber("ImportoTotaleDocumento"), Slot::kTotal},
    {Place::kDocument, nameNumber("Arrotondamento"), Slot::kRounding},
    {Place::kDocument, nameNumber("Art73"), Slot::kArt73, false},
    {Place::kLinked, nameNumber("Data"), Slot::kLinkedDate, false},
    {Place::kDocumentDiscount, nameNumber("Tipo"), Slot::kDiscountType, false},
    {Place::kDocumentDiscount, nameNumber("Percentuale"), Slot::kDiscountPercent},
    {Place::kDocumentDiscount, nameNumber("Importo"), Slot::kDiscountAmount},
    {Place::kLineDiscount, nameNumber("Tipo"), Slot::kDiscountType, false},
    {Place::kLineDiscount, nameNumber("Percentuale"), Slot::kDiscountPercent},
    {Place::kLineDiscount, nameNumber("Importo"), Slot::kDiscountAmount},
    {Place::kPensionFund, nameNumber("ImportoContributoCassa"), Slot::kFundContribution},
    {Place::kPensionFund, nameNumber("AliquotaIVA"), Slot::kFundRate},
    {Place::kPensionFund, nameNumber("Natura"), Slot::kFundNature, false},
    {Place::kPensionFund, nameNumber("Ritenuta"), Slot::kFundWithheld, false},
    {Place::kLine, nameNumber("NumeroLinea"), Slot::kLineNumber, false},
    {Place::kLine, nameNumber("Quantita"), Slot::kQuantity},
    {Place::kLine, nameNumber("PrezzoUnitario"), Slot::kUnitPrice},
    {Place::kLine, nameNumber("PrezzoTotale"), Slot::kTotalPrice},
    {Place::kLine, nameNumber("AliquotaIVA"), Slot::kLineRate},
    {Place::kLine, nameNumber("Natura"), Slot::kLineNature, false},
    {Place::kLine, nameNumber("Ritenuta"), Slot::kLineWithheld, false},
    {Place::kSummary, nameNumber("AliquotaIVA"), Slot::kSummaryRate},
    {Place::kSummary, nameNumber("Natura"), Slot::kSummaryNature, false},
    {Place::kSummary, nameNumber("Arrotondamento"), Slot::kSummaryRounding},
    {Place::kSummary, nameNumber("ImponibileImporto"), Slot::kTaxable},
    {Place::kSummary, nameNumber("Imposta"), Slot::kTax},
    {Place::kSummary, nameNumber("EsigibilitaIVA"), Slot::kChargeability, false},
});

constexpr std::size_t kPlaces = static_cast<std::size_t>(Place::kIgnored) + 1;

// Each place's texts by name, found by the compiler: the row of kSlots
// plus one, 0 for a text that is not read.
constexpr auto kSlotOf = [] {
  std::array<std::array<std::uint8_t, kElementNames.size()>, kPlaces> rows{};
  for (std::size_t k = 0; k < kSlots.size(); ++k)
    rows[static_cast<std::size_t>(kSlots[k].place)][kSlots[k].local] =
        static_cast<std::uint8_t>(k + 1);
  return rows;
}();

// The party whose identifiers are read at a place.
PartyFacts& partyAt(HeaderFacts& header, Place place) {
  switch (place) {
    case Place::kTransmitterId: return header.transmitter;
    case Place::kSellerData:
    case Place::kSellerVat: return header.seller;
    case Place::kAgentData:
    case Place::kAgentVat: return header.sellerAgent;
    case Place::kBuyerData:
    case Place::kBuyerVat: return header.buyer;
    default: return header.buyerAgent;
  }
}

FieldText* slotText(Reader& reader, Place place, Slot slot) {
  HeaderFacts& header = reader.header;
  switch (slot) {
    case Slot::kNone: return nullptr;
    case Slot::kIssuer: return &header.issuer;
    case Slot::kFormat: return &header.format;
    case Slot::kRecipientCode: return &header.recipientCode;
    case Slot::kCountry: return &partyAt(header, place).country;
    case Slot::kVatCode: return &partyAt(header, place).vatCode;
    case Slot::kTaxCode: return &partyAt(header, place).taxCode;
    case Slot::kDocumentType: return &reader.facts.documentType;
    case Slot::kNumber: return &reader.number;
    case Slot::kDate: return &reader.date;
    case Slot::kTotal: return &reader.body.total;
    case Slot::kRounding: return &reader.body.rounding;
    case Slot::kArt73: return &reader.art73;
    case Slot::kLinkedDate: return &reader.linkedDate;
    case Slot::kDiscountType: return &reader.discount.type;
    case Slot::kDiscountPercent: return &reader.discount.percent;
    case Slot::kDiscountAmount: return &reader.discount.amount;
    case Slot::kFundContribution: return &reader.fund.contribution;
    case Slot::kFundRate: return &reader.fund.rate;
    case Slot::kFundNature: return &reader.fund.nature;
    case Slot::kFundWithheld: return &reader.fundWithheld;
    case Slot::kLineNumber: return &reader.line.number;
    case Slot::kQuantity: return &reader.line.quantity;
    case Slot::kUnitPrice: return &reader.line.unitPrice;
    case Slot::kTotalPrice: return &reader.line.totalPrice;
    case Slot::kLineRate: return &reader.line.rate;
    case Slot::kLineNature: return &reader.line.nature;
    case Slot::kLineWithheld: return &reader.lineWithheld;
    case Slot::kSummaryRate: return &reader.summary.rate;
    case Slot::kSummaryNature: return &reader.summary.nature;
    case Slot::kSummaryRounding: return &reader.summary.rounding;
    case Slot::kTaxable: return &reader.summary.taxable;
    case Slot::kTax: return &reader.summary.tax;
    case Slot::kChargeability: return &reader.summary.chargeability;
  }
  return nullptr;
}

// The text of the field named local inside the block at place, if it is
// one that is read; whether the format reads it as a decimal, whose
// blanks around it collapse away.
FieldOf fieldOf(Reader& reader, Place place, std::uint16_t local) {
  if (local == kUnknownName) return {};
  const std::uint8_t row = kSlotOf[static_cast<std::size_t>(place)][local];
  if (row == 0) return {};
  const SlotIn& in = kSlots[row - 1u];
  return {slotText(reader, place, in.slot), in.decimal};
}

// The place of a block named local opened inside one at parent.
Place blockOf(Place parent, std::uint16_t local) {
  struct Step {
    Place parent;
    std::uint16_t local;
    Place place;
  };
  static constexpr auto kSteps = std::to_array<Step>({
      {Place::kRoot, nameNumber("FatturaElettronicaHeader"), Place::kHeader},
      {Place::kHeader, nameNumber("DatiTrasmissione"), Place::kTransmission},
      {Place::kTransmission, nameNumber("IdTrasmittente"), Place::kTransmitterId},
      {Place::kHeader, nameNumber("CedentePrestatore"), Place::kSeller},
      {Place::kSeller, nameNumber("DatiAnagrafici"), Place::kSellerData},
      {Place::kSellerData, nameNumber("IdFiscaleIVA"), Place::kSellerVat},
      {Place::kHeader, nameNumber("RappresentanteFiscale"), Place::kAgent},
      {Place::kAgent, nameNumber("DatiAnagrafici"), Place::kAgentData},
      {Place::kAgentData, nameNumber("IdFiscaleIVA"), Place::kAgentVat},
      {Place::kHeader, nameNumber("CessionarioCommittente"), Place::kBuyer},
      {Place::kBuyer, nameNumber("DatiAnagrafici"), Place::kBuyerData},
      {Place::kBuyerData, nameNumber("IdFiscaleIVA"), Place::kBuyerVat},
      {Place::kBuyer, nameNumber("RappresentanteFiscale"), Place::kBuyerAgent},
      {Place::kBuyerAgent, nameNumber("IdFiscaleIVA"), Place::kBuyerAgentVat},
      {Place::kRoot, nameNumber("FatturaElettronicaBody"), Place::kBody},
      {Place::kDocument, nameNumber("DatiRitenuta"), Place::kWithholding},
      {Place::kGeneral, nameNumber("DatiFattureCollegate"), Place::kLinked},
      {Place::kBody, nameNumber("DatiGenerali"), Place::kGeneral},
      {Place::kGeneral, nameNumber("DatiGeneraliDocumento"), Place::kDocument},
      {Place::kDocument, nameNumber("ScontoMaggiorazione"), Place::kDocumentDiscount},
      {Place::kDocument, nameNumber("DatiCassaPrevidenziale"), Place::kPensionFund},
      {Place::kBody, nameNumber("DatiBeniServizi"), Place::kGoods},
      {Place::kGoods, nameNumber("DettaglioLinee"), Place::kLine},
      {Place::kLine, nameNumber("ScontoMaggiorazione"), Place::kLineDiscount},
      {Place::kGoods, nameNumber("DatiRiepilogo"), Place::kSummary},
  });
  // Each place's blocks by name, found by the compiler.
  static constexpr auto kBlocks = [] {
    std::array<std::array<Place, kElementNames.size()>, kPlaces> blocks{};
    for (auto& names : blocks) names.fill(Place::kIgnored);
    for (const Step& step : kSteps)
      blocks[static_cast<std::size_t>(step.parent)][step.local] = step.place;
    return blocks;
  }();
  if (local == kUnknownName) return Place::kIgnored;
  return kBlocks[static_cast<std::size_t>(parent)][local];
}

void openRoot(Reader& reader, std::string_view name, const XML_Char** attributes) {
  const std::size_t separator = name.rfind(kNamespaceSeparator);
  const std::string_view space =
      separator == std::string_view::npos ? std::string_view{} : name.substr(0, separator);
  const std::string_view local =
      separator == std::string_view::npos ? name : name.substr(separator + 1);
  if (space == kSimplifiedNamespace && local == "FatturaElettronicaSemplificata") {
    reader.simplified = true;
    reader.open.push_back({Place::kIgnored});
    return;
  }
  if (local != "FatturaElettronica" || space != kInvoiceNamespace) {
    std::string shown(local);
    if (!space.empty()) shown += " (spazio dei nomi " + std::string(space) + ")";
    stop(reader, "non e' una fattura elettronica: l'elemento radice e' " + shown +
                     ", atteso FatturaElettronica nello spazio dei nomi " +
                     std::string(kInvoiceNamespace));
    return;
  }
  std::string version;
  for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    if (std::string_view(attribute[0]) == "versione") version = attribute[1];
  }
  if (version != "FPA12" && version != "FPR12") {
    stop(reader, "versione \"" + version + "\" sconosciuta: attesa FPA12 o FPR12");
    return;
  }
  reader.header.version = version;
  beginFormat(reader.format);
  reader.open.push_back({Place::kRoot});
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  Reader& reader = *static_cast<Reader*>(data);
  reader.pieceBytes = 0;
  if (reader.open.size() >= static_cast<std::size_t>(kMostDepth)) {
    stop(reader, "elementi annidati oltre " + std::to_string(kMostDepth) + " livelli");
    return;
  }
  const std::string_view full(name);
  if (reader.open.empty()) {
    openRoot(reader, full, attributes);
    return;
  }
  const Place parent = reader.open.back().place;
  // Looked up once: every table below takes the name's number. A name of
  // the format has no namespace; only another may.
  const std::uint16_t number = elementNameNumber(full);
  const std::size_t separator =
      number != kUnknownName ? std::string_view::npos : full.rfind(kNamespaceSeparator);
  if (!reader.simplified) {
    openFormatElement(reader.format,
                      separator == std::string_view::npos ? full : full.substr(separator + 1),
                      number, separator != std::string_view::npos);
    takeFormatFaults(reader);
  }
  if (separator != std::string_view::npos) {
    // The blocks of an invoice are in no namespace; a signature inside is.
    if (full.substr(0, kSignatureNamespace.size()) == kSignatureNamespace &&
        full.substr(kSignatureNamespace.size()) == " Signature") {
      reader.outcome->signature = "XAdES";
    }
    reader.open.push_back({Place::kIgnored});
    return;
  }
  if (parent == Place::kIgnored || parent == Place::kField) {
    reader.open.push_back({Place::kIgnored});
    return;
  }
  if (const FieldOf field = fieldOf(reader, parent, number); field.field != nullptr) {
    field.field->emplace();
    reader.fieldCut = false;
    reader.open.push_back({Place::kField, field.field, field.decimal});
    return;
  }
  const Place place = blockOf(parent, number);
  switch (place) {
    case Place::kBody:
      beginBody(reader.body, reader.outcome->invoices + 1, reader.bodySink);
      reader.facts = {};
      break;
    case Place::kSellerData: reader.header.seller.given = true; break;
    case Place::kAgentData: reader.header.sellerAgent.given = true; break;
    case Place::kBuyerData: reader.header.buyer.given = true; break;
    case Place::kBuyerAgent: reader.header.buyerAgent.given = true; break;
    case Place::kWithholding: reader.facts.withholdingData = true; break;
    case Place::kLinked: reader.linkedDate.reset(); break;
    case Place::kDocumentDiscount:
    case Place::kLineDiscount: reader.discount = {}; break;
    case Place::kPensionFund:
      reader.fund = {};
      reader.fundWithheld.reset();
      break;
    case Place::kLine:
      // Field by field, so that the discounts keep their room.
      reader.line.discounts.clear();
      for (FieldText* field : {&reader.line.number, &reader.line.quantity, &reader.line.unitPrice,
                               &reader.line.totalPrice, &reader.line.rate, &reader.line.nature})
        field->reset();
      reader.lineWithheld.reset();
      break;
    case Place::kSummary: reader.summary = {}; break;
    default: break;
  }
  reader.open.push_back({place});
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  Reader& reader = *static_cast<Reader*>(data);
  reader.pieceBytes = 0;
  if (reader.open.empty()) return;
  if (!reader.simplified) {
    if (reader.open.size() == 1) {
      endFormat(reader.format);
    } else {
      closeFormatElement(reader.format);
    }
    takeFormatFaults(reader);
  }
  const Open closed = reader.open.back();
  reader.open.pop_back();
  BodyFacts& facts = reader.facts;
  switch (closed.place) {
    case Place::kField:
      if (closed.decimal && !reader.fieldCut) {
        std::string& text = closed.field->value();
        std::size_t end = text.size();
        while (end > 0 && isXmlBlank(text[end - 1])) --end;
        text.resize(end);
      }
      // The blocks after them in the document's data name the invoice by them.
      if (closed.field == &reader.number) reader.body.identity.number = *reader.number;
      if (closed.field == &reader.date) reader.body.identity.date = *reader.date;
      if (closed.field == &reader.art73) facts.art73 = reader.art73 == "SI";
      return;
    case Place::kHeader: finishHeader(reader); break;
    case Place::kLinked:
      if (reader.linkedDate && *reader.linkedDate > facts.latestLinkedDate)
        facts.latestLinkedDate = *reader.linkedDate;
      break;
    case Place::kDocumentDiscount: checkDocumentDiscount(reader.body, reader.discount); break;
    case Place::kLineDiscount: reader.line.discounts.push_back(reader.discount); break;
    case Place::kPensionFund:
      facts.fundWithheld = facts.fundWithheld || reader.fundWithheld == "SI";
      checkPensionFund(reader.body, reader.fund);
      break;
    case Place::kLine: {
      facts.lineWithheld = facts.lineWithheld || reader.lineWithheld == "SI";
      // 0.00, as the format writes a rate; any other writing is its fault.
      const bool zero = reader.line.rate &&
                        reader.line.rate->find_first_not_of("0.") == std::string::npos &&
                        reader.line.rate->find('.') != std::string::npos;
      facts.zeroRateLine = facts.zeroRateLine || zero;
      checkLine(reader.body, reader.line);
      break;
    }
    case Place::kSummary: checkSummary(reader.body, reader.summary); break;
    case Place::kBody: {
      facts.number = reader.number;
      facts.date = reader.date;
      CheckResults results;
      checkBodyContent(reader.header, facts, reader.call->today, results);
      addResults(reader, results, true);
      checkRepeated(reader);
      finishBody(reader.body);
      flushBody(reader);
      FileOutcome& outcome = *reader.outcome;
      ++outcome.invoices;
      outcome.checks += reader.body.checks;
      outcome.errors += reader.body.errors;
      outcome.warnings += reader.body.warnings;
      if (reader.sink->invoiceDone) reader.sink->invoiceDone();
      break;
    }
    default: return;
  }
  // A block may have made findings: where they can go nowhere, nothing
  // more is read.
  if (!reader.stopped && reader.sink->halted && reader.sink->halted(*reader.outcome)) {
    reader.stopped = true;
    reader.outcome->kind = FileOutcome::kHalted;
    if (!reader.piped) XML_StopParser(reader.parser, XML_FALSE);
  }
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
  Reader& reader = *static_cast<Reader*>(data);
  reader.pieceBytes += static_cast<std::size_t>(length);
  if (reader.pieceBytes > kMostPieceBytes) {
    stop(reader, "un testo di oltre " + std::to_string(kMostPieceBytes >> 20) + " MiB");
    return;
  }
  if (!reader.simplified && !reader.open.empty()) {
    addFormatText(reader.format, std::string_view(text, static_cast<std::size_t>(length)));
    takeFormatFaults(reader);
  }
  if (reader.open.empty() || reader.open.back().place != Place::kField) return;
  const Open& open = reader.open.back();
  std::string& field = open.field->value();
  std::string_view piece(text, static_cast<std::size_t>(length));
  if (open.decimal && field.empty()) {
    while (!piece.empty() && isXmlBlank(piece.front())) piece.remove_prefix(1);
  }
  // A figure that long is wrong anyway; what is kept is enough to show it,
  // and a figure's blanks beyond it change nothing.
  const std::size_t room = kMostFieldBytes + 1 - std::min(field.size(), kMostFieldBytes + 1);
  if (piece.size() > room &&
      (!open.decimal ||
       !std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(room), piece.end(), isXmlBlank))) {
    reader.fieldCut = true;
  }
  field.append(piece.substr(0, room));
}

// Invoices need no document type, and one is the way to entities that
// expand without end or read other files: any is refused.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  stop(*static_cast<Reader*>(data), "dichiarazione DOCTYPE rifiutata: una fattura non ne ha");
}

int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                             const XML_Char*) {
  // Expat takes this zero value as a failure and ends the parse.
  return XML_STATUS_ERROR;
}

// Expat's reasons, in Italian.
std::string expatReason(XML_Error error) {
  switch (error) {
    case XML_ERROR_NO_ELEMENTS: return "file troncato: manca la fine dell'elemento radice";
    case XML_ERROR_UNCLOSED_TOKEN: return "file troncato dentro un elemento";
    case XML_ERROR_PARTIAL_CHAR: return "file troncato dentro un carattere";
    case XML_ERROR_INVALID_TOKEN: return "carattere non valido (byte che non sono UTF-8?)";
    case XML_ERROR_TAG_MISMATCH: return "un elemento chiuso con un altro nome";
    case XML_ERROR_SYNTAX: return "errore di sintassi";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "altro dopo la fine dell'elemento radice";
    case XML_ERROR_UNDEFINED_ENTITY: return "entita' non definita";
    case XML_ERROR_RECURSIVE_ENTITY_REF: return "entita' ricorsiva";
    case XML_ERROR_UNKNOWN_ENCODING: return "codifica sconosciuta";
    case XML_ERROR_INCORRECT_ENCODING: return "la codifica dichiarata non corrisponde ai byte";
    case XML_ERROR_UNBOUND_PREFIX: return "prefisso di spazio dei nomi non dichiarato";
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return "attributo ripetuto";
    case XML_ERROR_BAD_CHAR_REF: return "riferimento a un carattere non ammesso";
    case XML_ERROR_MISPLACED_XML_PI: return "dichiarazione XML fuori posto";
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return "sezione CDATA non chiusa";
    // Any other reason keeps Expat's own English wording.
    default: return std::string("errore XML: ") + XML_ErrorString(error);
  }
}

}  // namespace

std::optional<RepeatedNumber> repeatedFinding(CallChecks& call,
                                              const std::optional<RepeatKey>& key) {
  const std::uint32_t ordinal = call.invoices++;
  if (!key) return std::nullopt;
  const std::optional<std::uint32_t> earlier = repeatedInvoice(call.seen, key->keys, ordinal);
  if (!earlier) return std::nullopt;
  // The file of the earlier invoice: the last to begin at or before it.
  std::size_t file = call.fileStarts.size();
  while (file > 0 && call.fileStarts[file - 1] > *earlier) --file;
  const std::uint32_t first = file > 0 ? call.fileStarts[file - 1] : 0;
  const bool sameFile = file == call.fileStarts.size();
  const std::string body = std::to_string(*earlier - first + 1);
  const std::string where = sameFile ? "la fattura " + body + " di questo file"
                                     : "la fattura " + body + " di " + call.names[file - 1];
  return RepeatedNumber{
      findingOf(sameFile ? Check::kRepeatedInLotto : Check::kRepeatedAcrossFiles,
                "DatiGenerali/DatiGeneraliDocumento/Numero",
                "il numero " + key->number + " dell'anno " + key->year + ", come " + where,
                "un numero non ripetuto nell'anno per lo stesso cedente"),
      sameFile};
}

namespace {

// Feeds expat the first piece, then the rest block by block, as long as
// ends.going(); ends hears why it stopped where the feeding decides it.
template <typename Ends>
void feedParser(XML_Parser parser, std::string_view start, const ByteSource& rest, Ends& ends) {
  XML_Index fed = 0;
  // One piece of the file to expat; false once it stops.
  const auto feed = [&](std::size_t length, bool last) {
    fed += static_cast<XML_Index>(length);
    if (XML_ParseBuffer(parser, static_cast<int>(length), last ? 1 : 0) == XML_STATUS_OK) {
      // A tag or a comment expat has not finished holds all its bytes.
      // Between two pieces the index is where expat stopped handing over.
      if (fed - XML_GetCurrentByteIndex(parser) >
          static_cast<XML_Index>(kMostPieceBytes + kChunkBytes)) {
        ends.stopWith("un elemento o un commento di oltre " +
                      std::to_string(kMostPieceBytes >> 20) + " MiB");
        return false;
      }
      return ends.going();
    }
    ends.notWellFormed("XML non ben formato alla riga " +
                       std::to_string(XML_GetCurrentLineNumber(parser)) + ", colonna " +
                       std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": " +
                       expatReason(XML_GetErrorCode(parser)));
    return false;
  };
  bool going = true;
  while (going && !start.empty()) {
    const std::size_t length = std::min(start.size(), kChunkBytes);
    void* buffer = XML_GetBuffer(parser, static_cast<int>(length));
    if (buffer == nullptr) {
      ends.stopWith("memoria esaurita");
      going = false;
      break;
    }
    std::copy_n(start.data(), length, static_cast<char*>(buffer));
    start.remove_prefix(length);
    going = feed(length, false);
  }
  while (going) {
    void* buffer = XML_GetBuffer(parser, static_cast<int>(kChunkBytes));
    if (buffer == nullptr) {
      ends.stopWith("memoria esaurita");
      break;
    }
    const std::ptrdiff_t count = rest ? rest(static_cast<char*>(buffer), kChunkBytes) : 0;
    if (count < 0) {
      ends.readFailed(static_cast<int>(-count));
      break;
    }
    going = feed(static_cast<std::size_t>(count), count == 0) && count != 0;
  }
}

#ifdef VELMORANTIS_READ_AHEAD

// The parser's steps written down by the reading thread, in blocks the
// checking thread takes in order: a kind's byte, then its bytes.
enum Step : char {
  kStepStart = 'S',      // name, then each attribute's name and value
  kStepEnd = 'E',        // an end tag
  kStepEmptyEnd = 'e',   // the end of an empty element, the same token as its start
  kStepText = 'T',       // a text
  kStepDoctype = 'D',    // a document type
  kStepStop = 'P',       // the feeding stopped, with why
  kStepReadError = 'R',  // a read failed, with the error's number
  kStepBadXml = 'X',     // expat stopped, with why
};

constexpr std::size_t kStepBlockBytes = 64u << 10;
// Blocks written ahead of the checks at most: what the read-ahead holds.
constexpr std::size_t kStepsAhead = 16;

// A block of steps: its bytes, of which the first `used` are written.
struct StepBlock {
  std::string bytes;
  std::size_t used = 0;
};

struct StepQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<StepBlock> full;
  std::vector<StepBlock> spare;
  bool ended = false;                // the reading thread has written its last
  std::atomic<bool> stopped{false};  // the checks have stopped: read no more
};

struct StepWriter {
  XML_Parser parser = nullptr;
  StepQueue* queue = nullptr;
  StepBlock block;
  bool stopped = false;  // told to stop: nothing more is written

  // Room for size more bytes, and where they go.
  char* reserve(std::size_t size) {
    if (block.used + size > block.bytes.size())
      block.bytes.resize(std::max(block.bytes.size() * 2, block.used + size + kStepBlockBytes));
    char* at = block.bytes.data() + block.used;
    block.used += size;
    return at;
  }
  void step(Step kind) { *reserve(1) = kind; }
  // A text with its length before it and a zero byte after it, so that
  // a name is handed on from the block as it stands.
  static char* putText(char* at, const char* text, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, text, size);
    at[sizeof length + size] = '\0';
    return at + sizeof length + size + 1;
  }
  static constexpr std::size_t textBytes(std::size_t size) {
    return sizeof(std::uint32_t) + size + 1;
  }
  void stepText(Step kind, const char* text, std::size_t size) {
    char* at = reserve(1 + textBytes(size));
    *at = kind;
    putText(at + 1, text, size);
  }
  // The block to the checks once full, waiting for room; false once the
  // checks have stopped.
  bool pass(bool last) {
    if (!last && block.used < kStepBlockBytes) return !stopped;
    std::unique_lock<std::mutex> lock(queue->mutex);
    queue->changed.wait(lock, [&] {
      return queue->full.size() < kStepsAhead || queue->stopped.load(std::memory_order_relaxed);
    });
    if (queue->stopped.load(std::memory_order_relaxed)) {
      stopped = true;
      block.used = 0;
    } else {
      queue->full.push_back(std::move(block));
      block = StepBlock{};
      if (!queue->spare.empty()) {
        block = std::move(queue->spare.back());
        queue->spare.pop_back();
      }
    }
    if (last) queue->ended = true;
    lock.unlock();
    queue->changed.notify_all();
    return !stopped;
  }
  // Before a step that may start a token: a block never parts a start
  // from the end of its empty element.
  bool room() {
    if (stopped) return false;
    if (pass(false)) return true;
    XML_StopParser(parser, XML_FALSE);
    return false;
  }
};

void XMLCALL writeStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  StepWriter& writer = *static_cast<StepWriter*>(data);
  if (!writer.room()) return;
  const std::size_t nameSize = std::strlen(name);
  std::uint32_t count = 0;
  std::size_t size = 1 + StepWriter::textBytes(nameSize) + sizeof count;
  for (; attributes[count] != nullptr; ++count)
    size += StepWriter::textBytes(std::strlen(attributes[count]));
  char* at = writer.reserve(size);
  *at++ = kStepStart;
  at = StepWriter::putText(at, name, nameSize);
  std::memcpy(at, &count, sizeof count);
  at += sizeof count;
  for (std::uint32_t k = 0; k < count; ++k)
    at = StepWriter::putText(at, attributes[k], std::strlen(attributes[k]));
}

void XMLCALL writeEnd(void* data, const XML_Char*) {
  StepWriter& writer = *static_cast<StepWriter*>(data);
  if (writer.stopped) return;
  // An empty element's end comes with no bytes of its own.
  writer.step(XML_GetCurrentByteCount(writer.parser) == 0 ? kStepEmptyEnd : kStepEnd);
}

void XMLCALL writeText(void* data, const XML_Char* text, int length) {
  StepWriter& writer = *static_cast<StepWriter*>(data);
  if (!writer.room()) return;
  writer.stepText(kStepText, text, static_cast<std::size_t>(length));
}

void XMLCALL writeDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  StepWriter& writer = *static_cast<StepWriter*>(data);
  if (!writer.room()) return;
  // The checks refuse any: nothing of it is read.
  writer.step(kStepDoctype);
  writer.stopped = true;
  XML_StopParser(writer.parser, XML_FALSE);
}

// The reading thread's ends, written down for the checks.
struct StepEnds {
  StepWriter& writer;
  void stopWith(const std::string& message) {
    if (!writer.stopped) writer.stepText(kStepStop, message.data(), message.size());
  }
  void readFailed(int error) {
    if (writer.stopped) return;
    char* at = writer.reserve(1 + sizeof error);
    *at = kStepReadError;
    std::memcpy(at + 1, &error, sizeof error);
  }
  void notWellFormed(const std::string& message) {
    if (!writer.stopped) writer.stepText(kStepBadXml, message.data(), message.size());
  }
  bool going() const {
    return !writer.stopped && !writer.queue->stopped.load(std::memory_order_relaxed);
  }
};

// Reads a step's text where at points, moving at past it.
std::string_view takeText(const char* block, std::size_t& at) {
  std::uint32_t length = 0;
  std::memcpy(&length, block + at, sizeof length);
  at += sizeof length;
  const std::string_view text(block + at, length);
  at += length + 1;
  return text;
}

// The steps of a block through the checks, as expat would have called
// them; false once the checks have stopped. A stop in a start is still
// followed by the end of an empty element, as expat ends its token.
bool checkSteps(Reader& reader, const StepBlock& steps, std::vector<const XML_Char*>& attributes) {
  const char* block = steps.bytes.data();
  const std::size_t size = steps.used;
  std::size_t at = 0;
  while (at < size) {
    const char step = block[at++];
    switch (step) {
      case kStepStart: {
        const char* name = takeText(block, at).data();
        std::uint32_t count = 0;
        std::memcpy(&count, block + at, sizeof count);
        at += sizeof count;
        attributes.clear();
        for (std::uint32_t k = 0; k < count; ++k) attributes.push_back(takeText(block, at).data());
        attributes.push_back(nullptr);
        onStart(&reader, name, attributes.data());
        if (reader.stopped) {
          if (at < size && block[at] == kStepEmptyEnd) onEnd(&reader, nullptr);
          return false;
        }
        break;
      }
      case kStepEnd:
      case kStepEmptyEnd: onEnd(&reader, nullptr); break;
      case kStepText: {
        const std::string_view text = takeText(block, at);
        onText(&reader, text.data(), static_cast<int>(text.size()));
        break;
      }
      case kStepDoctype: onDoctype(&reader, nullptr, nullptr, nullptr, 0); break;
      case kStepStop: stop(reader, std::string(takeText(block, at))); break;
      case kStepReadError: {
        int error = 0;
        std::memcpy(&error, block + at, sizeof error);
        at += sizeof error;
        if (!reader.stopped) {
          reader.outcome->kind = FileOutcome::kUnreadable;
          reader.outcome->readError = error;
        }
        return false;
      }
      case kStepBadXml: {
        const std::string_view message = takeText(block, at);
        if (!reader.stopped) {
          reader.outcome->kind = FileOutcome::kUnreadable;
          reader.outcome->message = std::string(message);
        }
        return false;
      }
      default: return false;
    }
    if (reader.stopped) return false;
  }
  return true;
}

// The file read and parsed by a thread of its own while this one checks
// what it has parsed, the same steps in the same order: the checks, not
// expat, are what the time goes on beside it.
// False, with nothing read, where no thread could be had.
bool readAheadXml(Reader& reader, std::string_view start, const ByteSource& rest) {
  StepQueue queue;
  StepWriter writer;
  writer.parser = reader.parser;
  writer.queue = &queue;
  writer.block.bytes.resize(2 * kStepBlockBytes);
  XML_SetUserData(reader.parser, &writer);
  XML_SetElementHandler(reader.parser, writeStart, writeEnd);
  XML_SetCharacterDataHandler(reader.parser, writeText);
  XML_SetStartDoctypeDeclHandler(reader.parser, writeDoctype);
  std::thread parsing;
  // What the reading thread threw, thrown here once the steps before it
  // are checked, as reading in this thread would have.
  std::exception_ptr failure;
  try {
    parsing = std::thread([&] {
      StepEnds ends{writer};
      try {
        feedParser(writer.parser, start, rest, ends);
      } catch (...) {
        failure = std::current_exception();
      }
      writer.pass(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  reader.piped = true;
  std::vector<const XML_Char*> attributes;
  const auto stopReading = [&] {
    {
      const std::lock_guard<std::mutex> lock(queue.mutex);
      queue.stopped = true;
    }
    queue.changed.notify_all();
  };
  try {
    for (;;) {
      StepBlock block;
      {
        std::unique_lock<std::mutex> lock(queue.mutex);
        queue.changed.wait(lock, [&] { return !queue.full.empty() || queue.ended; });
        if (queue.full.empty()) break;
        block = std::move(queue.full.front());
        queue.full.pop_front();
      }
      queue.changed.notify_all();
      const bool going = checkSteps(reader, block, attributes);
      block.used = 0;
      {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        queue.spare.push_back(std::move(block));
      }
      if (!going) break;
    }
  } catch (...) {
    stopReading();
    parsing.join();
    throw;
  }
  stopReading();
  parsing.join();
  if (failure && !reader.stopped) std::rethrow_exception(failure);
  return true;
}

#endif

}  // namespace

XmlParser::~XmlParser() {
  if (parser != nullptr) XML_ParserFree(parser);
}

void readInvoiceXml(XmlParser& kept, std::string_view start, const ByteSource& rest,
                    const InvoiceSink& sink, CallChecks& call, FileOutcome& outcome,
                    bool readAhead) {
  Reader reader;
  reader.sink = &sink;
  reader.outcome = &outcome;
  reader.call = &call;
  reader.bodySink.wantSummary = sink.wantSummary;
  reader.bodySink.finding = [&reader](const BodyIdentity&, const Finding& finding) {
    reader.contentFindings.push_back(finding);
  };
  reader.bodySink.summary = [&reader](const BodyIdentity& body,
                                      const std::vector<SummaryRow>& rows) {
    flushBody(reader);
    if (reader.sink->summary) reader.sink->summary(body, rows);
  };
  // A reset parser forgets its handlers and keeps its namespace processing.
  if (kept.parser != nullptr && XML_ParserReset(kept.parser, nullptr) == XML_FALSE) {
    XML_ParserFree(kept.parser);
    kept.parser = nullptr;
  }
  if (kept.parser == nullptr) kept.parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
  reader.parser = kept.parser;
  if (reader.parser == nullptr) {
    outcome.kind = FileOutcome::kUnreadable;
    outcome.message = "memoria esaurita";
    return;
  }
  XML_Parser parser = reader.parser;
  XML_SetExternalEntityRefHandler(parser, onExternalEntity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  // What ends the reading, as the checks see it.
  struct Ends {
    Reader& reader;
    void stopWith(std::string message) { stop(reader, std::move(message)); }
    void readFailed(int error) {
      reader.outcome->kind = FileOutcome::kUnreadable;
      reader.outcome->readError = error;
    }
    void notWellFormed(std::string message) {
      if (reader.stopped) return;
      reader.outcome->kind = FileOutcome::kUnreadable;
      reader.outcome->message = std::move(message);
    }
    static bool going() { return true; }
  };
  bool read = false;
#ifdef VELMORANTIS_READ_AHEAD
  read = readAhead && rest && readAheadXml(reader, start, rest);
#else
  (void)readAhead;
#endif
  if (!read) {
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    Ends ends{reader};
    feedParser(parser, start, rest, ends);
  }
  if (outcome.kind == FileOutcome::kUnreadable || outcome.kind == FileOutcome::kHalted) return;
  if (reader.simplified) {
    outcome.kind = FileOutcome::kSimplified;
  } else if (outcome.invoices == 0) {
    outcome.kind = FileOutcome::kUnreadable;
    outcome.message = "nessun FatturaElettronicaBody senza spazio dei nomi sotto la radice";
  }
}

}  // namespace velmorantis
