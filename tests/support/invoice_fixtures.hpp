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

// Bound to the root's prefix by invoiceStart. It is an identifier to be matched as a string, not
// an address to fetch.
inline constexpr std::string_view kInvoiceNamespace =
    "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";

// An element with its text, left out when the text is empty.
inline std::string element(std::string_view name, std::string_view text) {
  // The text goes in as it is, without escaping, so a caller writes "&amp;amp;" for an ampersand.
  // An empty text drops the whole element, which is how a fixture leaves an optional one out.
  if (text.empty()) return {};
  return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// One discount or, with the type "MG", a surcharge. It is given by percent, by amount or by both.
struct Discount {
  std::string type = "SC";
  std::string percent;
  std::string amount;
};

// The outer element is written even when all three members are empty, unlike the elements inside
// it.
inline std::string discountXml(const Discount& discount) {
  return "<ScontoMaggiorazione>" + element("Tipo", discount.type) +
         element("Percentuale", discount.percent) + element("Importo", discount.amount) +
         "</ScontoMaggiorazione>";
}

// Figures are strings and reach the XML digit for digit: "1.00" keeps its decimals, and a test can
// give a figure that does not agree with the others. Nothing here computes a total.
struct Line {
  std::string quantity;  // empty: no Quantita
  std::string unitPrice;
  std::string totalPrice;
  // As a default it has to be cleared explicitly for a line without AliquotaIVA.
  std::string rate = "22.00";
  std::string nature;
  std::vector<Discount> discounts;
  std::string withheld;     // Ritenuta
  std::string description;  // empty: "Articolo N"
};

// The elements follow the sequence the format's schema lays down, so a new one belongs at its
// place there, not at the end.
inline std::string lineXml(int number, const Line& line) {
  // The third line without a description of its own becomes "Articolo 3".
  const std::string description =
      line.description.empty() ? "Articolo " + std::to_string(number) : line.description;
  std::string xml = "<DettaglioLinee>" + element("NumeroLinea", std::to_string(number)) +
                    element("Descrizione", description) + element("Quantita", line.quantity) +
                    element("PrezzoUnitario", line.unitPrice);
  // Discounts stand between the unit price and the total they lead to, in the order of the vector.
  for (const Discount& discount : line.discounts) xml += discountXml(discount);
  return xml + element("PrezzoTotale", line.totalPrice) + element("AliquotaIVA", line.rate) +
         element("Ritenuta", line.withheld) + element("Natura", line.nature) + "</DettaglioLinee>";
}

// The totals of one rate or nature. They are not summed from the lines: a fixture states taxable
// and tax itself, and so decides whether they agree.
struct Summary {
  std::string rate = "22.00";
  std::string nature;
  std::string rounding;
  std::string taxable;
  std::string tax;
  // "I" is VAT due at once; the format also knows "D" for deferred and "S" for split payment.
  std::string chargeability = "I";
};

// The rounding comes before the taxable amount, as in the schema, and is left out when empty.
inline std::string summaryXml(const Summary& summary) {
  return "<DatiRiepilogo>" + element("AliquotaIVA", summary.rate) +
         element("Natura", summary.nature) + element("Arrotondamento", summary.rounding) +
         element("ImponibileImporto", summary.taxable) + element("Imposta", summary.tax) +
         element("EsigibilitaIVA", summary.chargeability) + "</DatiRiepilogo>";
}

struct Body {
  std::string type = "TD01";  // TipoDocumento
  std::string number = "7";
  std::string date = "2024-03-01";
  std::vector<Line> lines;
  std::vector<Summary> summaries;
  std::string total;           // ImportoTotaleDocumento
  // Ready-made XML, unlike the plain texts around it: it is inserted unchanged between the number
  // and the document total, so its blocks must be well formed and in order.
  std::string documentBlocks;  // DatiRitenuta, DatiCassaPrevidenziale and ScontoMaggiorazione
  std::string art73;
  std::string generalBlocks;  // after DatiGeneraliDocumento: DatiFattureCollegate...
};

// Writes the general data, then lines and summaries, then a single payment. Currency and payment
// terms are fixed, as no member sets them.
inline std::string bodyXml(const Body& body) {
  std::string xml = "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>" +
                    element("TipoDocumento", body.type) + "<Divisa>EUR</Divisa>" +
                    element("Data", body.date) + element("Numero", body.number) +
                    body.documentBlocks + element("ImportoTotaleDocumento", body.total) +
                    element("Art73", body.art73) + "</DatiGeneraliDocumento>" + body.generalBlocks +
                    "</DatiGenerali><DatiBeniServizi>";
  // Lines are numbered from 1 by their place in the vector, so a fixture cannot repeat or skip a
  // number.
  for (std::size_t k = 0; k < body.lines.size(); ++k) {
    xml += lineXml(static_cast<int>(k + 1), body.lines[k]);
  }
  for (const Summary& summary : body.summaries) xml += summaryXml(summary);
  // The payment amount repeats the document total. Without a total that element is left out above,
  // but the payment still gets an amount, "0.00".
  return xml +
         "</DatiBeniServizi><DatiPagamento><CondizioniPagamento>TP02</CondizioniPagamento>"
         "<DettaglioPagamento><ModalitaPagamento>MP05</ModalitaPagamento>" +
         element("ImportoPagamento", body.total.empty() ? "0.00" : body.total) +
         "</DettaglioPagamento></DatiPagamento></FatturaElettronicaBody>";
}

// An IdFiscaleIVA, or nothing when the code is empty.
inline std::string vatIdXml(std::string_view country, std::string_view code) {
  // The country goes with the code: alone it would leave an identifier without its number.
  if (code.empty()) return {};
  return "<IdFiscaleIVA>" + element("IdPaese", country) + element("IdCodice", code) +
         "</IdFiscaleIVA>";
}

// Only the street number can be chosen; an empty one leaves NumeroCivico out.
inline std::string addressXml(std::string_view number = "1") {
  return "<Sede><Indirizzo>Via Roma</Indirizzo>" + element("NumeroCivico", number) +
         "<CAP>00184</CAP><Comune>Roma</Comune><Provincia>RM</Provincia><Nazione>IT</Nazione>"
         "</Sede>";
}

// The header's parties and codes; the figures of the defaults are valid.
struct Header {
  std::string format = "FPR12";  // FormatoTrasmissione
  std::string progressive = "00001";
  std::string recipient = "0000000";
  // Separate from sellerVat though equal by default: a test that changes the seller's number
  // leaves the transmitter's as it was.
  std::string transmitter = "12345670017";
  std::string sellerCountry = "IT";
  std::string sellerVat = "12345670017";
  std::string sellerTaxCode;
  std::string sellerName = "Ditta di prova &amp; figli";
  std::string regime = "RF01";
  std::string sellerNumber = "1";  // NumeroCivico
  // When given, it replaces the whole Sede element, and sellerNumber is then ignored.
  std::string sellerAddress;       // the seller's Sede as XML; empty: with sellerNumber
  // Inserted unchanged between seller and buyer, so it has to bring its own outer element.
  std::string agent;               // RappresentanteFiscale as XML
  std::string buyerCountry = "IT";
  std::string buyerVat = "00743110157";
  std::string buyerTaxCode;
  std::string buyerName = "Cliente di prova";
  std::string issuer;  // SoggettoEmittente
};

// Emptying sellerVat or buyerVat and setting the tax code gives a party known by its tax code
// alone. The buyer's address is always the default one.
inline std::string headerXml(const Header& header = {}) {
  return "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>" +
         element("IdCodice", header.transmitter) + "</IdTrasmittente>" +
         element("ProgressivoInvio", header.progressive) +
         element("FormatoTrasmissione", header.format) +
         element("CodiceDestinatario", header.recipient) + "</DatiTrasmissione>" +
         "<CedentePrestatore><DatiAnagrafici>" + vatIdXml(header.sellerCountry, header.sellerVat) +
         element("CodiceFiscale", header.sellerTaxCode) + "<Anagrafica>" +
         element("Denominazione", header.sellerName) + "</Anagrafica>" +
         element("RegimeFiscale", header.regime) + "</DatiAnagrafici>" +
         (header.sellerAddress.empty() ? addressXml(header.sellerNumber) : header.sellerAddress) +
         "</CedentePrestatore>" + header.agent + "<CessionarioCommittente>" + "<DatiAnagrafici>" +
         vatIdXml(header.buyerCountry, header.buyerVat) +
         element("CodiceFiscale", header.buyerTaxCode) + "<Anagrafica>" +
         element("Denominazione", header.buyerName) + "</Anagrafica></DatiAnagrafici>" +
         addressXml() + "</CessionarioCommittente>" + element("SoggettoEmittente", header.issuer) +
         "</FatturaElettronicaHeader>";
}

// Leaves the root element open, for bodies to be appended and invoiceEnd to close it with the same
// prefix. Only the root carries the prefix. The version attribute does not follow header.format,
// so a fixture of another format has to set both.
inline std::string invoiceStart(std::string_view prefix = "p", const Header& header = {},
                                std::string_view version = "FPR12") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(prefix) +
         ":FatturaElettronica versione=\"" + std::string(version) +
         "\" xmlns:" + std::string(prefix) + "=\"" + std::string(kInvoiceNamespace) + "\">" +
         headerXml(header);
}

inline std::string invoiceEnd(std::string_view prefix = "p") {
  return "</" + std::string(prefix) + ":FatturaElettronica>\n";
}

// A whole file of one or more bodies.
inline std::string invoiceXml(const std::vector<Body>& bodies, std::string_view prefix = "p",
                              const Header& header = {}, std::string_view version = "FPR12") {
  // Header and version concern the file, so all its bodies share one seller and one buyer.
  std::string xml = invoiceStart(prefix, header, version);
  for (const Body& body : bodies) xml += bodyXml(body);
  return xml + invoiceEnd(prefix);
}

// A correct invoice with two rates: 200,00 at 22 % and 10,00 at 10 %.
inline Body correctBody() {
  Body body;
  // The third line has no quantity, so its total is the unit price itself. Designated members must
  // keep the order of their declaration.
  body.lines = {{.quantity = "1.00", .unitPrice = "100.00", .totalPrice = "100.00"},
                {.quantity = "2.00", .unitPrice = "50.00", .totalPrice = "100.00"},
                {.unitPrice = "10.00", .totalPrice = "10.00", .rate = "10.00"}};
  body.summaries = {{.taxable = "200.00", .tax = "44.00"},
                    {.rate = "10.00", .taxable = "10.00", .tax = "1.00"}};
  // 200.00 + 44.00 + 10.00 + 1.00. A test that alters one figure of this body has to alter those
  // that depend on it, or means them to disagree.
  body.total = "255.00";
  return body;
}

}  // namespace velmorantis::support
