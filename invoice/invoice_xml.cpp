#include "invoice/invoice_xml.hpp"

#include <expat.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "invoice/amount_checks.hpp"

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
constexpr std::string_view kXmlBlanks = " \t\r\n";

// Where an open element stands among the blocks that carry amounts.
enum class Place : std::uint8_t {
  kRoot,
  kBody,
  kGeneral,   // DatiGenerali
  kDocument,  // DatiGeneraliDocumento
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
  const InvoiceSink* sink = nullptr;
  FileOutcome* outcome = nullptr;
  std::vector<Open> open;
  bool simplified = false;
  bool stopped = false;
  std::size_t pieceBytes = 0;  // of the text since the last tag
  bool fieldCut = false;       // the open field lost more than blanks past its room

  BodyChecks body;
  FieldText number;  // the document's Numero and Data
  FieldText date;
  DiscountBlock discount;
  PensionFundBlock fund;
  LineBlock line;
  SummaryBlock summary;
};

void stop(Reader& reader, std::string message) {
  if (reader.stopped) return;
  reader.stopped = true;
  reader.outcome->kind = FileOutcome::kUnreadable;
  reader.outcome->message = std::move(message);
  XML_StopParser(reader.parser, XML_FALSE);
}

struct FieldOf {
  FieldText* field = nullptr;  // null for a field that is not read
  bool decimal = false;
};

// The text of the field named local inside the block at place, if it is
// one that is read; whether the format reads it as a decimal, whose
// blanks around it collapse away.
FieldOf fieldOf(Reader& reader, Place place, std::string_view local) {
  struct Name {
    std::string_view local;
    FieldText* field;
    bool decimal = true;
  };
  const auto find = [&](std::initializer_list<Name> names) -> FieldOf {
    for (const Name& name : names) {
      if (name.local == local) return {name.field, name.decimal};
    }
    return {};
  };
  switch (place) {
    case Place::kDocument:
      return find({{"Numero", &reader.number, false},
                   {"Data", &reader.date, false},
                   {"ImportoTotaleDocumento", &reader.body.total},
                   {"Arrotondamento", &reader.body.rounding}});
    case Place::kDocumentDiscount:
    case Place::kLineDiscount:
      return find({{"Tipo", &reader.discount.type, false},
                   {"Percentuale", &reader.discount.percent},
                   {"Importo", &reader.discount.amount}});
    case Place::kPensionFund:
      return find({{"ImportoContributoCassa", &reader.fund.contribution},
                   {"AliquotaIVA", &reader.fund.rate},
                   {"Natura", &reader.fund.nature, false}});
    case Place::kLine:
      return find({{"NumeroLinea", &reader.line.number, false},
                   {"Quantita", &reader.line.quantity},
                   {"PrezzoUnitario", &reader.line.unitPrice},
                   {"PrezzoTotale", &reader.line.totalPrice},
                   {"AliquotaIVA", &reader.line.rate},
                   {"Natura", &reader.line.nature, false}});
    case Place::kSummary:
      return find({{"AliquotaIVA", &reader.summary.rate},
                   {"Natura", &reader.summary.nature, false},
                   {"Arrotondamento", &reader.summary.rounding},
                   {"ImponibileImporto", &reader.summary.taxable},
                   {"Imposta", &reader.summary.tax},
                   {"EsigibilitaIVA", &reader.summary.chargeability, false}});
    default: return {};
  }
}

// The place of a block named local opened inside one at parent.
Place blockOf(Place parent, std::string_view local) {
  struct Step {
    Place parent;
    std::string_view local;
    Place place;
  };
  static constexpr std::array<Step, 9> kSteps = {{
      {Place::kRoot, "FatturaElettronicaBody", Place::kBody},
      {Place::kBody, "DatiGenerali", Place::kGeneral},
      {Place::kGeneral, "DatiGeneraliDocumento", Place::kDocument},
      {Place::kDocument, "ScontoMaggiorazione", Place::kDocumentDiscount},
      {Place::kDocument, "DatiCassaPrevidenziale", Place::kPensionFund},
      {Place::kBody, "DatiBeniServizi", Place::kGoods},
      {Place::kGoods, "DettaglioLinee", Place::kLine},
      {Place::kLine, "ScontoMaggiorazione", Place::kLineDiscount},
      {Place::kGoods, "DatiRiepilogo", Place::kSummary},
  }};
  for (const Step& step : kSteps) {
    if (step.parent == parent && step.local == local) return step.place;
  }
  return Place::kIgnored;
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
  if (full.find(kNamespaceSeparator) != std::string_view::npos) {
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
  if (const FieldOf field = fieldOf(reader, parent, full); field.field != nullptr) {
    field.field->emplace();
    reader.fieldCut = false;
    reader.open.push_back({Place::kField, field.field, field.decimal});
    return;
  }
  const Place place = blockOf(parent, full);
  switch (place) {
    case Place::kBody: beginBody(reader.body, reader.outcome->invoices + 1, *reader.sink); break;
    case Place::kDocumentDiscount:
    case Place::kLineDiscount: reader.discount = {}; break;
    case Place::kPensionFund: reader.fund = {}; break;
    case Place::kLine: reader.line = {}; break;
    case Place::kSummary: reader.summary = {}; break;
    default: break;
  }
  reader.open.push_back({place});
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  Reader& reader = *static_cast<Reader*>(data);
  reader.pieceBytes = 0;
  if (reader.open.empty()) return;
  const Open closed = reader.open.back();
  reader.open.pop_back();
  switch (closed.place) {
    case Place::kField:
      if (closed.decimal && !reader.fieldCut) {
        std::string& text = closed.field->value();
        text.erase(std::min(text.size(), text.find_last_not_of(kXmlBlanks) + 1));
      }
      // The blocks after them in the document's data name the invoice by them.
      if (closed.field == &reader.number) reader.body.identity.number = *reader.number;
      if (closed.field == &reader.date) reader.body.identity.date = *reader.date;
      return;
    case Place::kDocumentDiscount: checkDocumentDiscount(reader.body, reader.discount); break;
    case Place::kLineDiscount: reader.line.discounts.push_back(reader.discount); break;
    case Place::kPensionFund: checkPensionFund(reader.body, reader.fund); break;
    case Place::kLine: checkLine(reader.body, reader.line); break;
    case Place::kSummary: checkSummary(reader.body, reader.summary); break;
    case Place::kBody: {
      finishBody(reader.body);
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
  if (reader.sink->halted && reader.sink->halted() && !reader.stopped) {
    reader.stopped = true;
    reader.outcome->kind = FileOutcome::kHalted;
    XML_StopParser(reader.parser, XML_FALSE);
  }
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
  Reader& reader = *static_cast<Reader*>(data);
  reader.pieceBytes += static_cast<std::size_t>(length);
  if (reader.pieceBytes > kMostPieceBytes) {
    stop(reader, "un testo di oltre " + std::to_string(kMostPieceBytes >> 20) + " MiB");
    return;
  }
  if (reader.open.empty() || reader.open.back().place != Place::kField) return;
  const Open& open = reader.open.back();
  std::string& field = open.field->value();
  std::string_view piece(text, static_cast<std::size_t>(length));
  if (open.decimal && field.empty())
    piece.remove_prefix(std::min(piece.size(), piece.find_first_not_of(kXmlBlanks)));
  // A figure that long is wrong anyway; what is kept is enough to show it,
  // and a figure's blanks beyond it change nothing.
  const std::size_t room = kMostFieldBytes + 1 - std::min(field.size(), kMostFieldBytes + 1);
  if (piece.size() > room &&
      (!open.decimal || piece.find_first_not_of(kXmlBlanks, room) != std::string_view::npos)) {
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
    default: return std::string("errore XML: ") + XML_ErrorString(error);
  }
}

}  // namespace

XmlParser::~XmlParser() {
  if (parser != nullptr) XML_ParserFree(parser);
}

void readInvoiceXml(XmlParser& kept, std::string_view start, const ByteSource& rest,
                    const InvoiceSink& sink, FileOutcome& outcome) {
  Reader reader;
  reader.sink = &sink;
  reader.outcome = &outcome;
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
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetStartDoctypeDeclHandler(parser, onDoctype);
  XML_SetExternalEntityRefHandler(parser, onExternalEntity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  XML_Index fed = 0;
  // One piece of the file to expat; false once it stops.
  const auto feed = [&](std::size_t length, bool last) {
    fed += static_cast<XML_Index>(length);
    if (XML_ParseBuffer(parser, static_cast<int>(length), last ? 1 : 0) == XML_STATUS_OK) {
      // A tag or a comment expat has not finished holds all its bytes.
      // Between two pieces the index is where expat stopped handing over.
      if (fed - XML_GetCurrentByteIndex(parser) >
          static_cast<XML_Index>(kMostPieceBytes + kChunkBytes)) {
        stop(reader, "un elemento o un commento di oltre " + std::to_string(kMostPieceBytes >> 20) +
                         " MiB");
        return false;
      }
      return true;
    }
    if (!reader.stopped) {
      outcome.kind = FileOutcome::kUnreadable;
      outcome.message = "XML non ben formato alla riga " +
                        std::to_string(XML_GetCurrentLineNumber(parser)) + ", colonna " +
                        std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": " +
                        expatReason(XML_GetErrorCode(parser));
    }
    return false;
  };
  bool going = true;
  while (going && !start.empty()) {
    const std::size_t length = std::min(start.size(), kChunkBytes);
    void* buffer = XML_GetBuffer(parser, static_cast<int>(length));
    if (buffer == nullptr) {
      stop(reader, "memoria esaurita");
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
      stop(reader, "memoria esaurita");
      break;
    }
    const std::ptrdiff_t count = rest ? rest(static_cast<char*>(buffer), kChunkBytes) : 0;
    if (count < 0) {
      outcome.kind = FileOutcome::kUnreadable;
      outcome.readError = static_cast<int>(-count);
      break;
    }
    going = feed(static_cast<std::size_t>(count), count == 0) && count != 0;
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
