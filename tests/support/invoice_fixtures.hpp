// E-invoices written for the tests and the benchmarks from the format's
// description: a header, bodies, lines and summaries from their figures.
#pragma once

// A fixture names only the figures it is about, the rest left empty: the
// warning for designated initialisers that leave members out is off in
// the files that build them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string>
#include <string_view>
#include <vector>

namespace velmorantis::support {

// Builds invoice XML by joining strings, from small structs of figures up to a whole file. Each
// struct has a function that writes it, and bodyXml calls those for its lines and summaries;
// invoiceXml puts the bodies between a fixed header and the closing tag. The figures are text and
// go out as given: nothing is added up or checked, so a test can write an invoice whose sums
// disagree.
inline constexpr std::string_view kInvoiceNamespace =
    "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";

// An element with its text, left out when the text is empty.
inline std::string element(std::string_view name, std::string_view text) {
  // Empty means absent, so no fixture can get an empty element from here. Other text goes in
  // unescaped: an ampersand must come as an entity.
  if (text.empty()) return {};
  return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// Percent and amount are independent: either, both or neither may be written.
struct Discount {
  std::string type = "SC";
  std::string percent;
  std::string amount;
};

inline std::string discountXml(const Discount& discount) {
  return "<ScontoMaggiorazione>" + element("Tipo", discount.type) +
         element("Percentuale", discount.percent) + element("Importo", discount.amount) +
         "</ScontoMaggiorazione>";
}

// The default rate is written unless replaced, so a line without AliquotaIVA needs rate set to an
// empty string.
struct Line {
  std::string quantity;  // empty: no Quantita
  std::string unitPrice;
  std::string totalPrice;
  std::string rate = "22.00";
  std::string nature;
  std::vector<Discount> discounts;
};

inline std::string lineXml(int number, const Line& line) {
  std::string xml = "<DettaglioLinee>" + element("NumeroLinea", std::to_string(number)) +
                    "<Descrizione>Articolo " + std::to_string(number) + "</Descrizione>" +
                    element("Quantita", line.quantity) + element("PrezzoUnitario", line.unitPrice);
  // Discounts keep the vector's order, between the unit price and the total price.
  for (const Discount& discount : line.discounts) xml += discountXml(discount);
  return xml + element("PrezzoTotale", line.totalPrice) + element("AliquotaIVA", line.rate) +
         element("Natura", line.nature) + "</DettaglioLinee>";
}

// Stands apart from the lines: its taxable amount and tax are not derived from them, and must be
// given to appear.
struct Summary {
  std::string rate = "22.00";
  std::string nature;
  std::string rounding;
  std::string taxable;
  std::string tax;
  std::string chargeability = "I";
};

inline std::string summaryXml(const Summary& summary) {
  return "<DatiRiepilogo>" + element("AliquotaIVA", summary.rate) +
         element("Natura", summary.nature) + element("Arrotondamento", summary.rounding) +
         element("ImponibileImporto", summary.taxable) + element("Imposta", summary.tax) +
         element("EsigibilitaIVA", summary.chargeability) + "</DatiRiepilogo>";
}

struct Body {
  std::string number = "7";
  std::string date = "2024-03-01";
  std::vector<Line> lines;
  std::vector<Summary> summaries;
  std::string total;           // ImportoTotaleDocumento
  std::string documentBlocks;  // DatiCassaPrevidenziale and ScontoMaggiorazione, as XML
};

inline std::string bodyXml(const Body& body) {
  // The document blocks are inserted as raw XML, so they must be well formed by themselves; the
  // other fields pass through element and vanish when empty.
  std::string xml =
      "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>"
      "<TipoDocumento>TD01</TipoDocumento><Divisa>EUR</Divisa>" +
      element("Data", body.date) + element("Numero", body.number) + body.documentBlocks +
      element("ImportoTotaleDocumento", body.total) +
      "</DatiGeneraliDocumento></DatiGenerali><DatiBeniServizi>";
  // Line numbers start at 1 in each body: index 0 becomes NumeroLinea 1.
  for (std::size_t k = 0; k < body.lines.size(); ++k) {
    xml += lineXml(static_cast<int>(k + 1), body.lines[k]);
  }
  for (const Summary& summary : body.summaries) xml += summaryXml(summary);
  return xml +
         "</DatiBeniServizi><DatiPagamento><CondizioniPagamento>TP02</CondizioniPagamento>"
         "</DatiPagamento></FatturaElettronicaBody>";
}

inline std::string headerXml() {
  // The name holds an escaped ampersand, which an XML parser hands on as "Ditta di prova & figli".
  return "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
         "<IdCodice>01234567890</IdCodice></IdTrasmittente><ProgressivoInvio>00001"
         "</ProgressivoInvio><FormatoTrasmissione>FPR12</FormatoTrasmissione>"
         "<CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione>"
         "<CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese>"
         "<IdCodice>01234567890</IdCodice></IdFiscaleIVA><Anagrafica><Denominazione>Ditta "
         "di prova &amp; figli</Denominazione></Anagrafica><RegimeFiscale>RF01</RegimeFiscale>"
         "</DatiAnagrafici></CedentePrestatore></FatturaElettronicaHeader>";
}

// Leaves the root element open after the header, for bodies and then invoiceEnd with the same
// prefix. Only the root carries the prefix, which must not be empty, or the tag and its xmlns
// attribute are malformed.
inline std::string invoiceStart(std::string_view prefix = "p") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(prefix) +
         ":FatturaElettronica versione=\"FPR12\" xmlns:" + std::string(prefix) + "=\"" +
         std::string(kInvoiceNamespace) + "\">" + headerXml();
}

inline std::string invoiceEnd(std::string_view prefix = "p") {
  return "</" + std::string(prefix) + ":FatturaElettronica>\n";
}

// A whole file of one or more bodies.
inline std::string invoiceXml(const std::vector<Body>& bodies, std::string_view prefix = "p") {
  // With no bodies the result is still well formed: a root holding just the header.
  std::string xml = invoiceStart(prefix);
  for (const Body& body : bodies) xml += bodyXml(body);
  return xml + invoiceEnd(prefix);
}

// A correct invoice with two rates: 200,00 at 22 % and 10,00 at 10 %.
inline Body correctBody() {
  Body body;
  // Designated initialisers must follow the order of the members. The third line has no quantity,
  // so its Quantita is left out.
  body.lines = {{.quantity = "1.00", .unitPrice = "100.00", .totalPrice = "100.00"},
                {.quantity = "2.00", .unitPrice = "50.00", .totalPrice = "100.00"},
                {.unitPrice = "10.00", .totalPrice = "10.00", .rate = "10.00"}};
  // 22 % of 200.00 is 44.00, and 10 % of 10.00 is 1.00.
  body.summaries = {{.taxable = "200.00", .tax = "44.00"},
                    {.rate = "10.00", .taxable = "10.00", .tax = "1.00"}};
  // Taxable amounts plus tax: 210.00 + 45.00. A test that changes a figure must adjust this too if
  // the invoice is to stay correct.
  body.total = "255.00";
  return body;
}

}  // namespace velmorantis::support
