// The checks beyond the amounts: each as a pair of files written from the
// format's description, one that fires it and its twin that passes, and
// the identifiers', the format's, the date's and the names' rules alone.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "invoice/check_table.hpp"
#include "invoice/content_checks.hpp"
#include "invoice/file_checks.hpp"
#include "invoice/finding_text.hpp"
#include "invoice/fiscal_identifiers.hpp"
#include "invoice/format_check.hpp"
#include "invoice/invoice_check.hpp"
#include "support/invoice_fixtures.hpp"

namespace velmorantis {
namespace {

using support::Body;
using support::correctBody;

// A file as the fixtures write it.
struct Invoice {
  // Left at the fixtures' values this is an invoice from IT12345670017 to IT00743110157 with
  // recipient code 0000000, as the expected texts below show. The cases change a field or two of
  // it.
  support::Header header;
  // One body to start with, number 7 of 2024-03-01. Most cases change bodies[0]; those about
  // repeated numbers push a second one.
  std::vector<Body> bodies = {correctBody()};
  // The versione attribute of the root. It is kept apart from header.format, so that the two can
  // be made to disagree (00428); a case that wants a consistent public-body file has to set both
  // to FPA12.
  std::string version = "FPR12";
};

// Stands in for the clock, so that the results do not change with the day the tests run: an
// invoice of 2025-07-01 is in the future, one of 2025-06-30 is not.
constexpr std::string_view kToday = "2025-06-30";

struct Checked {
  // The lines of all findings joined in the order they reached the sink, each ending in a newline.
  // Comparing this one string checks the wording, the order and that nothing else was reported.
  std::string findings;
  FileOutcome outcome;
};

// Runs an invoice through the whole path of a real check: the fixtures write it as XML, a source
// hands the text out in pieces, and checkInvoice reports to a sink that turns each finding into
// its printed line.
Checked checked(const Invoice& invoice) {
  const std::string xml = support::invoiceXml(invoice.bodies, "p", invoice.header, invoice.version);
  std::size_t at = 0;
  // Serves the text as a read call would: at most size bytes a time, continuing at the offset kept
  // in at, and 0 once the text is used up. The offset stops at xml.size(), which copy still
  // accepts as a position, so calls after the end do no harm. It holds xml and at by reference, so
  // both must outlive the check.
  const ByteSource source = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
    const std::size_t count = std::min(size, xml.size() - at);
    xml.copy(buffer, count, at);
    at += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  Checked result;
  InvoiceSink sink;
  // The other callbacks stay empty and wantSummary stays false: these tests look at findings and
  // at the outcome's counts, not at summary rows or progress.
  sink.finding = [&](const BodyIdentity& body, const Finding& finding) {
    result.findings += findingLine("f.xml", body, finding);
  };
  InvoiceReader reader;
  // Has to be set before checkInvoice runs, since the check of 00403 measures the invoice's date
  // against it.
  reader.call.today = kToday;
  result.outcome = checkInvoice(reader, source, sink);
  return result;
}

// How a finding on the unchanged first body begins. A case that alters the number or the date must
// write its own beginning, as the line quotes both as they stand in the file; findings on the
// header have no invoice part, just "f.xml: ".
const std::string kFirst = "f.xml: fattura 1 (numero 7 del 2024-03-01): ";
// Element paths within a body start below FatturaElettronicaBody, whereas those of the header name
// FatturaElettronicaHeader first.
const std::string kDocument = "DatiGenerali/DatiGeneraliDocumento/";
// Includes the code 00200, so it serves the format faults of this block and not the 00427 or 00428
// found on the same elements.
const std::string kTransmission = "f.xml: 00200 FatturaElettronicaHeader/DatiTrasmissione/";
// The second half of an identifier's finding. One of the two endings below must follow, as the
// finding also tells which of the two rules failed.
const std::string kVat = "atteso una partita IVA: 11 cifre, l'ultima di controllo";
const std::string kTaxCode =
    "atteso un codice fiscale: 11 cifre, o 16 caratteri, l'ultimo di controllo";
// For a code whose length and characters are right but whose last character does not follow from
// the others, such as 12345670018, where 7 is due.
const std::string kWrongDigit = " (qui il carattere di controllo e' errato)\n";
// For a code that cannot be one at all, such as 1234567001 with ten digits: the check character is
// then not judged.
const std::string kWrongShape = " (qui la forma e' errata)\n";

// A fiscal representative's block, which the default header does not have. The country is fixed to
// IT, because the Italian identifier checks are what 00303 and 00304 are about.
std::string agent(std::string_view vat, std::string_view taxCode) {
  return "<RappresentanteFiscale><DatiAnagrafici>" + support::vatIdXml("IT", vat) +
         support::element("CodiceFiscale", taxCode) +
         "<Anagrafica><Denominazione>Rappresentante</Denominazione></Anagrafica>"
         "</DatiAnagrafici></RappresentanteFiscale>";
}

// The block that 00411 and 00415 miss. Where a pension-fund block is present too, this one is put
// in front of it, since the format check also holds elements to their order.
const std::string kWithholding =
    "<DatiRitenuta><TipoRitenuta>RT01</TipoRitenuta><ImportoRitenuta>20.00</ImportoRitenuta>"
    "<AliquotaRitenuta>20.00</AliquotaRitenuta><CausalePagamento>A</CausalePagamento>"
    "</DatiRitenuta>";
// A contribution of 8,00 at 22 %, withheld: the summary at 22 % grows by it.
const std::string kWithheldFund =
    "<DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
    "<ImportoContributoCassa>8.00</ImportoContributoCassa><AliquotaIVA>22.00</AliquotaIVA>"
    "<Ritenuta>SI</Ritenuta></DatiCassaPrevidenziale>";

// Puts the blocks in the body and moves its amounts along, so that the withholding is the one
// thing that can be at fault. A caller may put other blocks before the fund's, but the
// contribution must stay 8.00.
void withFund(Invoice& f, const std::string& blocks) {
  Body& body = f.bodies[0];
  body.documentBlocks = blocks;
  // The contribution of 8.00 is 4 % of the 200.00 of lines at this rate. The taxable amount
  // becomes 208.00 and its tax 208.00 x 22 % = 45.76; with the 11.00 of the other summary the
  // total is 208.00 + 45.76 + 11.00 = 264.76.
  body.summaries[0].taxable = "208.00";
  body.summaries[0].tax = "45.76";
  body.total = "264.76";
}

// Makes the body a credit note that refers to an invoice of the given date. The note itself keeps
// its date of 2024-03-01, so 2024-03-05 fires 00418 and the same day passes.
void linked(Invoice& f, std::string_view date) {
  f.bodies[0].type = "TD04";
  f.bodies[0].generalBlocks = "<DatiFattureCollegate><IdDocumento>5</IdDocumento>" +
                              support::element("Data", date) + "</DatiFattureCollegate>";
}

// Both countries are IT in the default header, so equal numbers make one and the same party. The
// seller's number is copied as it is at the call: a change to the seller has to come first.
void selfSupply(Invoice& f) { f.header.buyerVat = f.header.sellerVat; }

// Replaces the third line together with the summary it belongs to, so that the amounts still agree
// and the zero rate is the one thing left to report. The total becomes 200.00 + 44.00 + 10.00 +
// 0.00 = 254.00.
void zeroRateLine(Invoice& f) {
  Body& body = f.bodies[0];
  body.lines[2] = {.unitPrice = "10.00", .totalPrice = "10.00", .rate = "0.00", .nature = "N2.2"};
  body.summaries[1] = {.rate = "0.00", .nature = "N2.2", .taxable = "10.00", .tax = "0.00"};
  body.total = "254.00";
}

// The number would fail as an Italian one, since its first ten digits call for a final 3 and not
// 1. Its twins pass all the same, because the check digit is looked at for IT alone.
void foreignSeller(Invoice& f) {
  f.header.sellerCountry = "FR";
  f.header.sellerVat = "12345678901";
}

// Lines of one euro each, their descriptions with a character the
// format refuses.
void euroLines(Invoice& f, int count) {
  Body& body = f.bodies[0];
  // Replaces the lines of the correct body altogether; the fields not named here keep the
  // fixture's defaults, the rate among them.
  body.lines.assign(static_cast<std::size_t>(count),
                    {.unitPrice = "1.00", .totalPrice = "1.00", .description = "Articolo €"});
  // One summary for all the lines. The tax in cents is count x 22, its euros and its two decimals
  // written one by one so that a zero is not lost: 51 lines give 1122, thus "11.22", and 50 would
  // give 1100, thus "11.00".
  body.summaries = {{.taxable = std::to_string(count) + ".00",
                     .tax = std::to_string(count * 22 / 100) + "." +
                            std::to_string(count * 22 % 100 / 10) +
                            std::to_string(count * 22 % 10)}};
  // An empty total leaves ImportoTotaleDocumento out of the file, so there is no further amount to
  // keep in step with the count.
  body.total = "";
}

// The findings expected for the first count lines of such a body, one a line and numbered from 1
// as the element paths are.
std::string euroFaults(int count) {
  std::string lines;
  for (int k = 1; k <= count; ++k) {
    lines += kFirst + "00200 DatiBeniServizi/DettaglioLinee[" + std::to_string(k) +
             "]/Descrizione: trovato il carattere U+20AC, atteso solo caratteri Latin-1 (fino a "
             "U+00FF)\n";
  }
  return lines;
}

struct Pair {
  // Shown by the trace when a row fails; it takes no part in the comparison.
  std::string name;
  // Gets a fresh, correct invoice and spoils it. It should break one rule alone, or the text of
  // the other finding belongs in findings as well.
  std::function<void(Invoice&)> firing;
  std::function<void(Invoice&)> passing;  // the twin, which every check passes
  std::string findings;                   // of the firing file
};

// Each row is checked twice. The firing file must give exactly the expected text, which also
// proves that no neighbouring check speaks up; the twin, as close to it as the rule permits, must
// give nothing, which shows where the rule's limit lies.
TEST(InvoiceRules, EachCheckFiresOnItsFileAndNotOnItsTwin) {
  const Pair pairs[] = {
      {"00300 the transmitter's code", [](Invoice& f) { f.header.transmitter = "12345670018"; },
       [](Invoice& f) { f.header.transmitter = "RSIZPU31L50T390K"; },
       "f.xml: 00300 FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdCodice: trovato "
       "\"12345670018\", " +
           kTaxCode + kWrongDigit},
      {"00301 the seller's VAT number", [](Invoice& f) { f.header.sellerVat = "12345670018"; },
       [](Invoice& f) { f.header.sellerVat = "03189950961"; },
       "f.xml: 00301 FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/"
       "IdCodice: trovato \"12345670018\", " +
           kVat + kWrongDigit},
      {"00301 a VAT number of ten digits", [](Invoice& f) { f.header.sellerVat = "1234567001"; },
       [](Invoice& f) { f.header.sellerVat = "12345670017"; },
       "f.xml: 00301 FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/"
       "IdCodice: trovato \"1234567001\", " +
           kVat + kWrongShape},
      {"00302 the seller's tax code",
       [](Invoice& f) { f.header.sellerTaxCode = "BLTMHL77S04E889H"; },
       [](Invoice& f) { f.header.sellerTaxCode = "BLTMHL77S04E889G"; },
       "f.xml: 00302 FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/CodiceFiscale: "
       "trovato \"BLTMHL77S04E889H\", " +
           kTaxCode + kWrongDigit},
      {"00303 the representative's VAT number",
       [](Invoice& f) { f.header.agent = agent("00743110158", ""); },
       [](Invoice& f) { f.header.agent = agent("00743110157", ""); },
       "f.xml: 00303 FatturaElettronicaHeader/RappresentanteFiscale/DatiAnagrafici/IdFiscaleIVA/"
       "IdCodice: trovato \"00743110158\", " +
           kVat + kWrongDigit},
      {"00304 the representative's tax code",
       [](Invoice& f) { f.header.agent = agent("00743110157", "RSSARP93O84E291C"); },
       [](Invoice& f) { f.header.agent = agent("00743110157", "RSIZPU31L50T390K"); },
       "f.xml: 00304 FatturaElettronicaHeader/RappresentanteFiscale/DatiAnagrafici/CodiceFiscale: "
       "trovato \"RSSARP93O84E291C\", " +
           kTaxCode + kWrongDigit},
      {"00305 the buyer's VAT number", [](Invoice& f) { f.header.buyerVat = "00743110158"; },
       [](Invoice& f) { f.header.buyerVat = "00743110157"; },
       "f.xml: 00305 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/"
       "IdCodice: trovato \"00743110158\", " +
           kVat + kWrongDigit},
      {"00306 the buyer's tax code", [](Invoice& f) { f.header.buyerTaxCode = "RSSARP93O84E291C"; },
       [](Invoice& f) { f.header.buyerTaxCode = "RSIZPU31L50T390K"; },
       "f.xml: 00306 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/"
       "CodiceFiscale: trovato \"RSSARP93O84E291C\", " +
           kTaxCode + kWrongDigit},
      {"00306 with letters for digits",
       [](Invoice& f) { f.header.buyerTaxCode = "RSSMRA85T10A56NA"; },
       [](Invoice& f) { f.header.buyerTaxCode = "RSSMRA85T10A56NH"; },
       "f.xml: 00306 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/"
       "CodiceFiscale: trovato \"RSSMRA85T10A56NA\", " +
           kTaxCode + kWrongDigit},
      {"00306 a letter that stands for no digit",
       [](Invoice& f) { f.header.buyerTaxCode = "RSSMRA85T10A56WH"; },
       [](Invoice& f) { f.header.buyerTaxCode = "RSSMRA85T10A56NH"; },
       "f.xml: 00306 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/"
       "CodiceFiscale: trovato \"RSSMRA85T10A56WH\", " +
           kTaxCode + kWrongShape},
      {"a foreign VAT number is not checked",
       [](Invoice& f) {
         // The same number is reported under 00305 when the buyer is Italian. Here it must go
         // unmentioned, while the tax code beside it is still checked, whatever the country.
         f.header.buyerCountry = "DE";
         f.header.buyerVat = "00743110158";
         f.header.buyerTaxCode = "RSSARP93O84E291C";
       },
       [](Invoice& f) {
         f.header.buyerCountry = "DE";
         f.header.buyerVat = "00743110158";
       },
       "f.xml: 00306 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/"
       "CodiceFiscale: trovato \"RSSARP93O84E291C\", " +
           kTaxCode + kWrongDigit},
      {"00417 a buyer without identifiers", [](Invoice& f) { f.header.buyerVat = ""; },
       [](Invoice& f) {
         // The tax code alone is enough: 00417 asks for one of the two identifiers, not for both.
         f.header.buyerVat = "";
         f.header.buyerTaxCode = "RSIZPU31L50T390K";
       },
       "f.xml: 00417 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici: trovato ne' "
       "IdFiscaleIVA ne' CodiceFiscale, atteso la partita IVA o il codice fiscale del "
       "cessionario\n"},
      {"00427 seven characters to a public body",
       [](Invoice& f) {
         // Header and root are changed together, so that 00428 stays quiet and what remains is the
         // default code of seven characters, one too many for FPA12.
         f.header.format = "FPA12";
         f.version = "FPA12";
       },
       [](Invoice& f) {
         f.header.format = "FPA12";
         f.version = "FPA12";
         f.header.recipient = "UFABCD";
       },
       "f.xml: 00427 FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario: trovato "
       "7 caratteri (0000000) con FPA12, atteso 6 caratteri (codice ufficio) con FPA12\n"},
      {"00427 six characters between private parties",
       [](Invoice& f) { f.header.recipient = "ABCDEF"; },
       [](Invoice& f) { f.header.recipient = "ABCDEF1"; },
       "f.xml: 00427 FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario: trovato "
       "6 caratteri (ABCDEF) con FPR12, atteso 7 caratteri con FPR12\n"},
      {"00428 a format other than the root's",
       [](Invoice& f) {
         // The recipient gets the six characters that FPA12 wants, or its length would be a second
         // finding. What is left is the header's FPA12 against the root's FPR12.
         f.header.format = "FPA12";
         f.header.recipient = "UFABCD";
       },
       [](Invoice& f) {
         f.header.format = "FPA12";
         f.header.recipient = "UFABCD";
         f.version = "FPA12";
       },
       "f.xml: 00428 FatturaElettronicaHeader/DatiTrasmissione/FormatoTrasmissione: trovato "
       "\"FPA12\", atteso FPR12, come l'attributo versione della radice\n"},
      {"00476 two foreign parties",
       [](Invoice& f) {
         // Nine digits would be the wrong shape for an Italian number, but the buyer is German.
         // The twin leaves the buyer in Italy, and one Italian party is enough for 00476.
         foreignSeller(f);
         f.header.buyerCountry = "DE";
         f.header.buyerVat = "123456789";
       },
       [](Invoice& f) { foreignSeller(f); },
       "f.xml: 00476 FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/"
       "IdPaese: trovato IdPaese DE del cessionario e FR del cedente, atteso IT per il cedente o "
       "per "
       "il cessionario\n"},
      {"00403 a date after today", [](Invoice& f) { f.bodies[0].date = "2025-07-01"; },
       [](Invoice& f) { f.bodies[0].date = std::string(kToday); },
       "f.xml: fattura 1 (numero 7 del 2025-07-01): 00403 " + kDocument +
           "Data: trovato \"2025-07-01\", atteso una data fino a oggi (2025-06-30)\n"},
      {"00409 one number twice in a year",
       [](Invoice& f) {
         // The second body repeats number 7 two months later: the year counts here, not the day.
         // The finding falls on the later invoice and names the earlier one.
         f.bodies.push_back(correctBody());
         f.bodies[1].date = "2024-05-01";
       },
       [](Invoice& f) {
         // Same number, same date, but a credit note: those are counted apart from invoices, so
         // nothing is repeated.
         f.bodies.push_back(correctBody());
         f.bodies[1].type = "TD04";
       },
       "f.xml: fattura 2 (numero 7 del 2024-05-01): 00409 " + kDocument +
           "Numero: trovato il numero 7 dell'anno 2024, come la fattura 1 di questo file, atteso "
           "un "
           "numero non ripetuto nell'anno per lo stesso cedente\n"},
      {"00409 under Art73 on one day",
       [](Invoice& f) {
         // Set before the body is copied, so that both carry the mark. With it the day counts
         // rather than the year, and two equal bodies fall on the same day.
         f.bodies[0].art73 = "SI";
         f.bodies.push_back(f.bodies[0]);
       },
       [](Invoice& f) {
         // One day apart is enough under Art73, although the number and the year are the same.
         f.bodies[0].art73 = "SI";
         f.bodies.push_back(f.bodies[0]);
         f.bodies[1].date = "2024-03-02";
       },
       "f.xml: fattura 2 (numero 7 del 2024-03-01): 00409 " + kDocument +
           "Numero: trovato il numero 7 dell'anno 2024, come la fattura 1 di questo file, atteso "
           "un "
           "numero non ripetuto nell'anno per lo stesso cedente\n"},
      {"00411 a line withheld without the withholding",
       [](Invoice& f) { f.bodies[0].lines[0].withheld = "SI"; },
       [](Invoice& f) {
         // The line keeps its mark; the added DatiRitenuta is what satisfies the rule, not the
         // removal of Ritenuta SI.
         f.bodies[0].lines[0].withheld = "SI";
         f.bodies[0].documentBlocks = kWithholding;
       },
       kFirst + "00411 " + kDocument +
           "DatiRitenuta: trovato nessun DatiRitenuta, atteso DatiRitenuta per le linee con "
           "Ritenuta SI\n"},
      {"00415 a contribution withheld without the withholding",
       [](Invoice& f) { withFund(f, kWithheldFund); },
       [](Invoice& f) { withFund(f, kWithholding + kWithheldFund); },
       kFirst + "00415 " + kDocument +
           "DatiRitenuta: trovato nessun DatiRitenuta, atteso DatiRitenuta per la cassa "
           "previdenziale con Ritenuta SI\n"},
      {"00418 a credit note before its invoice", [](Invoice& f) { linked(f, "2024-03-05"); },
       [](Invoice& f) { linked(f, "2024-03-01"); },
       kFirst + "00418 " + kDocument +
           "Data: trovato \"2024-03-01\", atteso una data non anteriore a quella della fattura "
           "collegata (2024-03-05)\n"},
      {"00425 a number without a digit", [](Invoice& f) { f.bodies[0].number = "FT/A"; },
       [](Invoice& f) { f.bodies[0].number = "FT/1"; },
       "f.xml: fattura 1 (numero FT/A del 2024-03-01): 00425 " + kDocument +
           "Numero: trovato \"FT/A\", atteso almeno una cifra\n"},
      {"00471 a self-invoice to oneself",
       [](Invoice& f) {
         // The parties have to be one and the same for this to fire, the reverse of TD21 in the
         // next case, where they must be.
         f.bodies[0].type = "TD16";
         selfSupply(f);
       },
       [](Invoice& f) { f.bodies[0].type = "TD16"; },
       kFirst + "00471 " + kDocument +
           "TipoDocumento: trovato TD16 con cedente e cessionario IT12345670017, atteso un "
           "cessionario diverso dal cedente\n"},
      {"00472 a TD21 to another", [](Invoice& f) { f.bodies[0].type = "TD21"; },
       [](Invoice& f) {
         f.bodies[0].type = "TD21";
         selfSupply(f);
       },
       kFirst + "00472 " + kDocument +
           "TipoDocumento: trovato TD21 con cedente IT12345670017 e cessionario IT00743110157, "
           "atteso lo stesso soggetto come cedente e cessionario (autofattura per "
           "splafonamento)\n"},
      {"00473 a TD17 from an Italian seller", [](Invoice& f) { f.bodies[0].type = "TD17"; },
       [](Invoice& f) {
         // The default seller is Italian, which is just what a TD17 may not have. TD29 below turns
         // the condition round and passes with the default header.
         f.bodies[0].type = "TD17";
         foreignSeller(f);
       },
       kFirst + "00473 " + kDocument +
           "TipoDocumento: trovato TD17 con cedente IT, atteso un cedente estero\n"},
      {"00473 a TD29 from a foreign seller",
       [](Invoice& f) {
         f.bodies[0].type = "TD29";
         foreignSeller(f);
       },
       [](Invoice& f) { f.bodies[0].type = "TD29"; },
       kFirst + "00473 " + kDocument +
           "TipoDocumento: trovato TD29 con cedente FR, atteso un cedente italiano (IT)\n"},
      {"00474 a TD21 with a line at rate 0",
       [](Invoice& f) {
         // A TD21 needs equal parties, or 00472 would fire as well; zeroRateLine sees to the
         // amounts. That leaves the line without tax as the single fault.
         f.bodies[0].type = "TD21";
         selfSupply(f);
         zeroRateLine(f);
       },
       [](Invoice& f) {
         f.bodies[0].type = "TD21";
         selfSupply(f);
       },
       kFirst + "00474 " + kDocument +
           "TipoDocumento: trovato TD21 con una linea ad aliquota 0.00, atteso linee con "
           "aliquota IVA\n"},
      {"00475 a reverse charge to a buyer without a VAT number",
       [](Invoice& f) {
         // The tax code replaces the VAT number so that the buyer is still identified and 00417
         // has nothing to say. A reverse charge wants the VAT number in particular.
         f.bodies[0].type = "TD22";
         f.header.buyerVat = "";
         f.header.buyerTaxCode = "RSIZPU31L50T390K";
       },
       [](Invoice& f) { f.bodies[0].type = "TD22"; },
       kFirst + "00475 " + kDocument +
           "TipoDocumento: trovato TD22 con un cessionario senza IdFiscaleIVA, atteso la partita "
           "IVA del cessionario\n"},
      {"00200 the euro sign in a description",
       [](Invoice& f) { f.bodies[0].lines[0].description = "Articolo da 5 €"; },
       [](Invoice& f) { f.bodies[0].lines[0].description = "Caffè, 5 EUR"; },
       kFirst + "00200 DatiBeniServizi/DettaglioLinee[1]/Descrizione: trovato il carattere U+20AC, "
                "atteso solo caratteri Latin-1 (fino a U+00FF)\n"},
      {"00200 a typographic apostrophe in a name",
       [](Invoice& f) { f.header.sellerName = "L’Ape srl"; },
       [](Invoice& f) { f.header.sellerName = "L'Ape srl"; },
       "f.xml: 00200 FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica/"
       "Denominazione: trovato il carattere U+2019, atteso solo caratteri Latin-1 (fino a "
       "U+00FF)\n"},
      {"00200 an empty civic number",
       [](Invoice& f) {
         // The whole Sede is written by hand, since an empty sellerNumber makes the fixture leave
         // the element out, as the twin shows. Absent is allowed; present but empty is not.
         f.header.sellerAddress =
             "<Sede><Indirizzo>Via Roma</Indirizzo><NumeroCivico></NumeroCivico><CAP>00184</CAP>"
             "<Comune>Roma</Comune><Nazione>IT</Nazione></Sede>";
       },
       [](Invoice& f) { f.header.sellerNumber = ""; },
       "f.xml: 00200 FatturaElettronicaHeader/CedentePrestatore/Sede/NumeroCivico: trovato vuoto, "
       "atteso da 1 a 8 caratteri\n"},
      {"00200 a degree sign where only ASCII goes",
       [](Invoice& f) { f.header.sellerNumber = "3°"; },
       [](Invoice& f) { f.header.sellerNumber = "3/A"; },
       "f.xml: 00200 FatturaElettronicaHeader/CedentePrestatore/Sede/NumeroCivico: trovato il "
       "carattere U+00B0, atteso solo caratteri ASCII (fino a U+007F)\n"},
      {"00200 no tax regime", [](Invoice& f) { f.header.regime = ""; },
       [](Invoice& f) { f.header.regime = "RF19"; },
       "f.xml: 00200 FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/RegimeFiscale: "
       "trovato nessun elemento, atteso l'elemento RegimeFiscale\n"},
      {"00200 a recipient code in lower case", [](Invoice& f) { f.header.recipient = "abc1234"; },
       [](Invoice& f) { f.header.recipient = "ABC1234"; },
       kTransmission +
           "CodiceDestinatario: trovato \"abc1234\", atteso da 6 a 7 lettere maiuscole o cifre\n"},
      {"00200 a progressive of eleven characters",
       [](Invoice& f) { f.header.progressive = "00000000001"; },
       [](Invoice& f) { f.header.progressive = "0000000001"; },
       kTransmission + "ProgressivoInvio: trovato 11 caratteri, atteso da 1 a 10 caratteri\n"},
      {"00200 a rate written 22", [](Invoice& f) { f.bodies[0].summaries[0].rate = "22"; },
       [](Invoice& f) { f.bodies[0].summaries[0].rate = "22.00"; },
       kFirst + "00200 DatiBeniServizi/DatiRiepilogo[1]/AliquotaIVA: trovato \"22\", atteso una "
                "percentuale con 2 decimali dopo il punto, al piu' 100.00 (22.00)\n"},
      {"00200 a kind of document the format has not", [](Invoice& f) { f.bodies[0].type = "TD07"; },
       [](Invoice& f) { f.bodies[0].type = "TD02"; },
       kFirst + "00200 " + kDocument +
           "TipoDocumento: trovato \"TD07\", atteso uno di TD01, TD02, TD03, TD04, TD05, TD06, "
           "TD16, TD17, TD18, TD19, TD20, TD21, TD22, TD23, TD24, TD25, TD26, TD27, TD28, "
           "TD29\n"},
      {"00200 a day the calendar has not", [](Invoice& f) { f.bodies[0].date = "2023-02-29"; },
       [](Invoice& f) { f.bodies[0].date = "2024-02-29"; },
       "f.xml: fattura 1 (numero 7 del 2023-02-29): 00200 " + kDocument +
           "Data: trovato \"2023-02-29\", atteso una data AAAA-MM-GG dal 1970-01-01\n"},
      {"00200 an element out of its order",
       [](Invoice& f) { f.bodies[0].documentBlocks = "<Causale>Saldo</Causale>"; },
       [](Invoice& f) {
         // The fixture writes these blocks before the total, while the format wants Causale after
         // it. With the total left out, nothing that ought to come earlier follows Causale, and
         // the same block passes.
         f.bodies[0].documentBlocks = "<Causale>Saldo</Causale>";
         f.bodies[0].total = "";
       },
       kFirst + "00200 " + kDocument +
           "ImportoTotaleDocumento: trovato l'elemento ImportoTotaleDocumento dopo Causale, "
           "atteso ImportoTotaleDocumento prima di Causale\n"},
      {"00201 the list stops after 50 format faults", [](Invoice& f) { euroLines(f, 51); },
       [](Invoice& f) {
         // The descriptions are cleaned after euroLines, which assigns the lines anew. That this
         // twin passes proves the amounts of the 51 lines right, so the firing file's findings
         // come from the format alone.
         euroLines(f, 51);
         for (support::Line& line : f.bodies[0].lines) line.description = "Articolo";
       },
       euroFaults(50) + kFirst +
           "00201 FatturaElettronica: trovato oltre 50 errori di formato, atteso un file "
           "conforme al formato: gli altri errori di formato non sono elencati\n"},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    // A new invoice for each half of each row, so that no change is carried over from one check to
    // the next.
    Invoice firing;
    pair.firing(firing);
    const Checked fired = checked(firing);
    EXPECT_EQ(fired.findings, pair.findings);
    // Findings do not make a file unreadable: even the one that goes past 50 format faults is read
    // to its end as an ordinary invoice.
    EXPECT_EQ(fired.outcome.kind, FileOutcome::kChecked);
    Invoice twin;
    pair.passing(twin);
    const Checked passed = checked(twin);
    EXPECT_EQ(passed.findings, "");
    // Looks at the counts besides the text, so a fault that was counted but never handed to the
    // sink would show as well.
    EXPECT_EQ(passed.outcome.errors + passed.outcome.warnings, 0);
  }
}

// Each format fault is counted and comes before the body's other faults,
// as the interchange system checks the format first.
TEST(InvoiceRules, FormatFaultsComeBeforeContentFaults) {
  // Two faults of different kinds in one body: a tax of 45.00 where 200.00 at 22 % gives 44.00,
  // and a euro sign in the third line. The total is left out so that the wrong tax is not measured
  // against it too. The è of the description is Latin-1 and must not be reported.
  Invoice invoice;
  invoice.bodies[0].summaries[0].tax = "45.00";
  invoice.bodies[0].total = "";
  invoice.bodies[0].lines[2].description = "Tè verde, 3 €";
  EXPECT_EQ(checked(invoice).findings,
            kFirst +
                "00200 DatiBeniServizi/DettaglioLinee[3]/Descrizione: trovato il carattere "
                "U+20AC, atteso solo caratteri Latin-1 (fino a U+00FF)\n" +
                kFirst +
                "00421 DatiRiepilogo[22,00]/Imposta: trovato 45,00, atteso 44,00 (tolleranza "
                "0,01)\n");
}

// The two identifier checks called directly, without an invoice around them. The shape is judged
// first: a code in lower case or with a day 32 is kShape, and kCheckDigit is left for codes that
// are well formed.
TEST(FiscalIdentifiers, PublishedExamplesAndTheirFaults) {
  struct Row {
    std::string_view code;
    // Chooses the function under test, and the same text may fare differently: sixteen characters
    // are never a VAT number, while eleven digits are accepted as a tax code too.
    bool vatNumber;
    IdentifierFault fault;
  };
  // The last of eleven digits brings the sum to a multiple of ten. For 12345670017 the odd places
  // give 1+3+5+7+0 = 16, the even ones, doubled and less 9 when above 9, 4+8+3+0+2 = 17; 33 needs
  // 7. In a tax code written with a letter for a digit the check character follows the letter: the
  // code ending in 562S becomes 56NH.
  const Row rows[] = {
      {"00743110157", true, IdentifierFault::kNone},
      {"03189950961", true, IdentifierFault::kNone},
      {"12345670017", true, IdentifierFault::kNone},
      {"00743110158", true, IdentifierFault::kCheckDigit},
      {"01234567890", true, IdentifierFault::kCheckDigit},
      {"0074311015", true, IdentifierFault::kShape},
      {"007431101570", true, IdentifierFault::kShape},
      {"0074311015A", true, IdentifierFault::kShape},
      {"RSIZPU31L50T390K", true, IdentifierFault::kShape},
      {"RSIZPU31L50T390K", false, IdentifierFault::kNone},
      {"BLTMHL77S04E889G", false, IdentifierFault::kNone},
      {"RSSMRA85T10A56NH", false, IdentifierFault::kNone},  // 2 written N
      {"RSSARP93O84E291C", false, IdentifierFault::kCheckDigit},
      {"rssmra85t10a562s", false, IdentifierFault::kShape},
      {"RSSMRA85X10A562S", false, IdentifierFault::kShape},  // no month X
      {"RSSMRA85T32A562S", false, IdentifierFault::kShape},  // day 32
      {"RSSMRA85T72A562S", false, IdentifierFault::kShape},  // day 72 (women from 41)
      {"1SSMRA85T10A562S", false, IdentifierFault::kShape},
      {"RSSMRA85T10A5Z2S", false, IdentifierFault::kShape},  // Z stands for no digit
      {"00743110157", false, IdentifierFault::kNone},        // a company's: as a VAT number
      {"00743110158", false, IdentifierFault::kCheckDigit},
      {"RSSMRA85T10A562", false, IdentifierFault::kShape},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.code) + (row.vatNumber ? " as a VAT number" : ""));
    EXPECT_EQ(row.vatNumber ? vatNumberFault(row.code) : taxCodeFault(row.code), row.fault);
  }
}

// The format's check alone, fed as a stream hands it elements: a small
// text of tags, each "<Name>", "</Name>" or a text between.
std::vector<FormatFault> formatFaults(std::string_view xml) {
  // Faults are gathered in the check itself, so the caller has to collect them. The root element
  // is not fed: beginFormat comes before the first tag, and the text starts with the root's
  // children.
  FormatCheck check;
  beginFormat(check);
  std::vector<FormatFault> all;
  while (!xml.empty()) {
    // The length of the next piece: a tag up to and including its '>', or a text up to the next
    // '<'. Every tag in the text must be closed, since the loop moves on by this length.
    const std::size_t end = xml.front() == '<' ? xml.find('>') + 1 : xml.find('<');
    const std::string_view piece = xml.substr(0, end);
    // A text at the very end has no '<' after it, so end is npos. substr cuts that down by itself,
    // remove_prefix does not, hence the minimum.
    xml.remove_prefix(std::min(end, xml.size()));
    // The closing tag is tested first, because it begins with '<' as well and would otherwise be
    // taken for an opening one.
    if (piece.starts_with("</")) {
      closeFormatElement(check);
    } else if (piece.starts_with("<")) {
      // Takes the angle brackets off: "<Nome>" has six characters, and the four from the second on
      // are "Nome".
      openFormatElement(check, piece.substr(1, piece.size() - 2), false);
    } else {
      addFormatText(check, piece);
    }
    // Emptied after each piece, so that a fault is taken once and the order of the result is the
    // order in which the faults came up.
    all.insert(all.end(), check.faults.begin(), check.faults.end());
    check.faults.clear();
  }
  // What is missing at the very end, such as the whole FatturaElettronicaBody, can be known only
  // now; so the faults are collected once more afterwards.
  endFormat(check);
  all.insert(all.end(), check.faults.begin(), check.faults.end());
  return all;
}

// Writes one fault a line as "element: found / expected", so that a failed comparison can be read
// at a glance.
std::string faultText(const std::vector<FormatFault>& faults) {
  std::string text;
  for (const FormatFault& fault : faults)
    text += fault.element + ": " + fault.found + " / " + fault.expected + "\n";
  return text;
}

TEST(InvoiceRules, TheFormatsBlocksTheirOrderAndAlternatives) {
  // Left open on purpose: each row adds its seller and then closes the header. The code "1" is no
  // valid identifier, yet gives no fault, because check digits are not the format's business.
  const std::string header =
      "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
      "<IdCodice>1</IdCodice></IdTrasmittente><ProgressivoInvio>1</ProgressivoInvio>"
      "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>0000000"
      "</CodiceDestinatario></DatiTrasmissione>";
  struct Row {
    std::string name;
    std::string anagrafica;  // the seller's Anagrafica's content
    // Just the faults of the Anagrafica under test; the ones common to all the rows are added in
    // the comparison.
    std::string faults;
  };
  const std::string at = "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica";
  // A company name or a first name with a surname, never a mixture and never half a pair. The
  // block's alternatives are judged as a whole, so "both" gives one fault on Anagrafica and not
  // one for each name.
  const Row rows[] = {
      {"a name", "<Denominazione>Ditta</Denominazione>", ""},
      {"a person", "<Nome>Mario</Nome><Cognome>Rossi</Cognome>", ""},
      {"both", "<Denominazione>Ditta</Denominazione><Nome>Mario</Nome><Cognome>Rossi</Cognome>",
       at + ": Denominazione insieme a Nome o Cognome / Denominazione, oppure Nome e Cognome\n"},
      {"a first name alone", "<Nome>Mario</Nome>",
       at + ": Nome o Cognome da solo / Denominazione, oppure Nome e Cognome\n"},
      {"neither", "<Titolo>Dott</Titolo>",
       at + ": nessuno dei due / Denominazione, oppure Nome e Cognome\n"},
      {"a name twice", "<Denominazione>A</Denominazione><Denominazione>B</Denominazione>",
       at + "/Denominazione: l'elemento Denominazione ripetuto / un solo elemento "
            "Denominazione\n"},
      {"text in a block", "<Denominazione>A</Denominazione>parola",
       at + ": parola / solo elementi, nessun testo\n"},
      {"an element the block has not", "<Denominazione>A</Denominazione><Via>1</Via>",
       at + "/Via: l'elemento Via / nessun elemento Via in questo blocco\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The seller is complete but for its Sede, and the text ends with the header. Every row
    // therefore ends in the same three faults, for Sede, for the buyer and for the body.
    const std::string xml = header +
                            "<CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT"
                            "</IdPaese><IdCodice>1</IdCodice></IdFiscaleIVA><Anagrafica>" +
                            row.anagrafica +
                            "</Anagrafica><RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici>"
                            "</CedentePrestatore></FatturaElettronicaHeader>";
    // The row's own faults come first, since Anagrafica is closed before anything can be missed in
    // the blocks around it.
    EXPECT_EQ(faultText(formatFaults(xml)),
              row.faults +
                  "FatturaElettronicaHeader/CedentePrestatore/Sede: nessun elemento / "
                  "l'elemento Sede\n"
                  "FatturaElettronicaHeader/CessionarioCommittente: nessun elemento / "
                  "l'elemento CessionarioCommittente\n"
                  "FatturaElettronicaBody: nessun elemento / l'elemento "
                  "FatturaElettronicaBody\n");
  }
}

// Italy is one hour ahead of UTC in winter and two in summer, so its date changes at 23:00 or at
// 22:00 UTC. The rows sit on either side of those moments and of the day the clocks go back.
TEST(InvoiceRules, TodayIsTheDateInItaly) {
  struct Row {
    std::string_view utc;  // for the trace
    // Seconds since 1970-01-01 00:00 UTC, which is the moment written in utc; the two must be
    // changed together.
    std::int64_t seconds;
    std::string_view date;
  };
  // 1736982000 is 23:00 UTC on 15 January; one hour more is midnight, so the date is the 16th. On
  // 26 October 2025 both offsets occur: at 22:59:59 UTC summer time would already give the 27th,
  // but the clocks went back at 01:00 UTC and it is still the 26th.
  const Row rows[] = {
      {"2025-01-15 22:59:59", 1736981999, "2025-01-15"},
      {"2025-01-15 23:00:00", 1736982000, "2025-01-16"},  // winter: one hour ahead
      {"2025-03-30 00:59:59", 1743296399, "2025-03-30"},
      {"2025-06-30 21:59:59", 1751320799, "2025-06-30"},
      {"2025-06-30 22:00:00", 1751320800, "2025-07-01"},  // summer: two hours ahead
      {"2025-10-25 22:00:00", 1761429600, "2025-10-26"},  // still summer
      {"2025-10-26 22:59:59", 1761519599, "2025-10-26"},  // winter again from 01:00
      {"2025-10-26 23:00:00", 1761519600, "2025-10-27"},
      {"2024-12-31 23:00:00", 1735686000, "2025-01-01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utc);
    EXPECT_EQ(italianDate(row.seconds), row.date);
  }
}

TEST(InvoiceRules, TheRuleOfTheFileName) {
  // Two capital letters for the country, the identifier, an underscore, a progressive of one to
  // five letters or digits, then .xml, .xml.p7m or .zip. Italy's identifier has a length to meet,
  // while FR12 passes with two characters. Small letters are allowed in the progressive, and
  // capitals in the extension, but "it" is refused.
  const std::pair<std::string_view, bool> rows[] = {
      {"IT01234567890_00001.xml", true},
      {"IT01234567890_1.xml.p7m", true},
      {"IT01234567890_ABCDE.zip", true},
      {"ITRSIZPU31L50T390K_0001a.XML", true},
      {"FR12_1.xml", true},
      {"IT0123456789_1.xml", false},  // ten characters for Italy
      {"IT01234567890_123456.xml", false},
      {"it01234567890_1.xml", false},
      {"IT01234567890-1.xml", false},
      {"IT01234567890_.xml", false},
      {"IT01234567890_1.txt", false},
      {"IT01234567890_1", false},
      {"fattura.xml", false},
  };
  for (const auto& [name, fits] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fileNameFits(name), fits);
  }
}

// Tests what makes two invoices of one seller the same: the number with the year, kept apart for
// credit notes, and with the day when both are under Art73.
TEST(InvoiceRules, RepeatedNumbersByKindAndArt73) {
  struct Numbered {
    // The rest has defaults, so a row with a date alone is an ordinary invoice.
    std::string_view date;
    bool creditNote = false;
    bool art73 = false;
  };
  struct Row {
    std::string name;
    Numbered earlier;
    Numbered later;
    bool repeated;
  };
  // The last two rows fix the mixed case: with Art73 on one side alone the year still decides, so
  // 1 and 2 March clash in either order.
  const Row rows[] = {
      {"two invoices of a year", {"2024-03-01"}, {"2024-09-01"}, true},
      {"two years", {"2024-03-01"}, {"2025-03-01"}, false},
      {"an invoice and a credit note", {"2024-03-01"}, {"2024-03-01", true}, false},
      {"two credit notes", {"2024-03-01", true}, {"2024-03-01", true}, true},
      {"Art73 on two days", {"2024-03-01", false, true}, {"2024-03-02", false, true}, false},
      {"Art73 on one day", {"2024-03-01", false, true}, {"2024-03-01", false, true}, true},
      {"Art73 on the first alone", {"2024-03-01", false, true}, {"2024-03-02"}, true},
      {"Art73 on the second alone", {"2024-03-01"}, {"2024-03-02", false, true}, true},
  };
  // The seller is the same throughout, so what tells the keys apart is the number, the date and
  // the two marks.
  const auto keys = [](std::string_view number, const Numbered& invoice) {
    return invoiceKeys("IT12345670017", number, invoice.date, invoice.creditNote, invoice.art73);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A table for each row, as all rows use number 7 and would otherwise find one another.
    SeenInvoices seen;
    // The call both asks and remembers: it must find nothing in an empty table, and it leaves the
    // earlier invoice there under index 0 for the next call to find.
    EXPECT_FALSE(repeatedInvoice(seen, keys("7", row.earlier), 0));
    const std::optional<std::uint32_t> earlier = repeatedInvoice(seen, keys("7", row.later), 1);
    EXPECT_EQ(earlier.has_value(), row.repeated);
    // Holds when nothing was found, too; together with the line above it says that a repeat names
    // index 0, the earlier invoice.
    EXPECT_EQ(earlier.value_or(0), 0u);
  }
  // Past the table's growth the first of a number is still the one named.
  SeenInvoices seen;
  // Numbers 0 to 4999 of one year, all different, so that none may be taken for another while the
  // table fills.
  for (std::uint32_t k = 0; k < 5000; ++k)
    EXPECT_FALSE(repeatedInvoice(seen, keys(std::to_string(k), {"2024-01-01"}), k));
  // Number 1 again on the last day of the same year: the answer is the index it was first stored
  // under, not that of this call.
  EXPECT_EQ(repeatedInvoice(seen, keys("1", {"2024-12-31"}), 5000),
            std::optional<std::uint32_t>(1));
  // Asked once more, it still names 1 and not 5000: a repeat does not take the place of the first.
  EXPECT_EQ(repeatedInvoice(seen, keys("1", {"2024-12-31"}), 5001),
            std::optional<std::uint32_t>(1));
}

// VELMORANTIS_SOURCE_DIR has to be defined by the build as a string. A file that cannot be opened
// gives an empty text and no error, so the caller must test for that.
std::string sourceFile(const std::string& path) {
  std::ifstream file(std::string(VELMORANTIS_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The manual and the guide to the command line list the table of codes as
// the program has it.
TEST(InvoiceRules, EveryCodeIsListedInTheManualAndTheGuide) {
  const std::string page = sourceFile("docs/velmorantis.1");
  const std::string readme = sourceFile("docs/command-line.md");
  // Stops the test here when a page was not found, instead of failing once for every code of the
  // table.
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(readme.empty());
  // Goes from the table to the pages: a new code, or a changed text, severity or kind, needs the
  // same change in both documents before this passes.
  for (const CheckRow& row : kCheckTable) {
    SCOPED_TRACE(row.code);
    const std::string severity = row.severity == Severity::kError     ? "errore"
                                 : row.severity == Severity::kWarning ? "avviso"
                                                                      : "riepilogo";
    const std::string kind = row.approximation ? "approssimato" : "esatto";
    // The manual must have the code after ".B " on a line of its own and the Italian text,
    // severity and kind on the next. The match is literal, so wrapping that line differently is
    // enough to break it.
    EXPECT_NE(page.find(".B " + std::string(row.code) + "\n" + std::string(row.italian) + "; " +
                        severity + ", " + kind + ".\n"),
              std::string::npos);
    // In the guide the same facts are a row of a Markdown table, with the text taken from checks
    // instead of italian. Spaces and bars count here as well.
    EXPECT_NE(readme.find("| `" + std::string(row.code) + "` | " + std::string(row.checks) + " | " +
                          severity + " | " + kind + " |\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace velmorantis
