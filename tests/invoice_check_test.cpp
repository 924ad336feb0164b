/*
 * Runs the invoice checker on XML built from fixtures and compares the Italian finding lines it
 * produces, character by character. An invoice body is changed, turned into XML and fed to the
 * checker in pieces; a callback turns each finding into a line and appends it to one string. The
 * order of the findings therefore matters as much as their wording. One table breaks a correct
 * body in one way per row, while a further test works through discounts and tax rounding with
 * bodies of its own.
 */
#include "invoice/invoice_check.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "invoice/finding_text.hpp"
#include "support/invoice_fixtures.hpp"

namespace velmorantis {
namespace {

using support::Body;
using support::correctBody;
using support::invoiceXml;

// The bytes of text in uneven pieces, so that every element is cut
// somewhere between two reads.
ByteSource textSource(const std::string& text) {
  // The position lives behind a shared pointer, so copies of the source go on from the same place,
  // and the lambda can advance it although its call operator is const. The text is held by
  // reference and must outlive the source.
  auto at = std::make_shared<std::size_t>(0);
  return [&text, at](char* buffer, std::size_t size) -> std::ptrdiff_t {
    // The smallest of the buffer, the rest of the text and 997 bytes. With a large buffer, 2500
    // bytes arrive as 997, 997 and 506, and then 0 at the end.
    const std::size_t count = std::min({size, text.size() - *at, std::size_t{997}});
    text.copy(buffer, count, *at);
    *at += count;
    return static_cast<std::ptrdiff_t>(count);
  };
}

struct Checked {
  std::string findings;  // the finding lines
  FileOutcome outcome;
};

// Checks the XML text under the name f.xml, which only labels the lines; no file is opened. The
// callback writes into a local of this function, so it is valid only while checkInvoice runs.
Checked check(const std::string& xml) {
  Checked checked;
  InvoiceSink sink;
  sink.finding = [&](const BodyIdentity& body, const Finding& finding) {
    checked.findings += findingLine("f.xml", body, finding);
  };
  checked.outcome = checkInvoice(textSource(xml), sink);
  return checked;
}

// The start of each finding line for a body that keeps the fixture's number and date. A row that
// changes the date has to spell the start out itself.
const std::string kFirst = "f.xml: fattura 1 (numero 7 del 2024-03-01): ";

TEST(InvoiceCheck, ACorrectInvoicePassesEveryCheck) {
  const Checked checked = check(invoiceXml({correctBody()}));
  EXPECT_EQ(checked.findings, "");
  EXPECT_EQ(checked.outcome.kind, FileOutcome::kChecked);
  // Pins the number of checks made on the correct fixture along with the absence of errors and
  // warnings.
  EXPECT_EQ(outcomeLine("f.xml", checked.outcome), "f.xml: 32 controlli, 0 errori, 0 avvisi\n");
}

// Each check once failing just past its tolerance and once passing within
// it; a difference of exactly the tolerance passes.
TEST(InvoiceCheck, EachCheckFailsJustPastItsToleranceAndPassesWithin) {
  struct Row {
    std::string name;
    std::function<void(Body&)> change;
    // The expected lines in the order they are reported; empty where the change must pass.
    std::string findings;
  };
  // The unchanged body has 200,00 taxable at 22 % with 44,00 of tax, and 10,00 at 10 % with 1,00,
  // which makes 255,00. One change may break several checks, and then each finding is listed: a
  // line rate of 0.10 is out of range, has no summary of its own, and leaves the 10,00 summary
  // without lines.
  const Row rows[] = {
      {"00423 a cent and a little over", [](Body& b) { b.lines[1].totalPrice = "100.01000001"; },
       kFirst + "00423 DettaglioLinee[2]/PrezzoTotale: trovato 100,01000001, atteso 100,00 "
                "(tolleranza 0,01)\n"},
      {"00423 exactly a cent", [](Body& b) { b.lines[1].totalPrice = "99.99"; }, ""},
      {"00422 a euro and a cent",
       [](Body& b) {
         // 1,01 away from the 200,00 of the lines, a cent past the tolerance of one euro.
         b.summaries[0].taxable = "201.01";
         // 22 % of 201,01 is 44,2222, so the tax follows the changed taxable amount and 00421
         // stays silent.
         b.summaries[0].tax = "44.22";
         // The old total would no longer add up and would bring a warning of its own; an empty one
         // brings none.
         b.total = "";
       },
       kFirst + "00422 DatiRiepilogo[22,00]/ImponibileImporto: trovato 201,01, atteso 200,00 "
                "(tolleranza 1,00)\n"},
      {"00422 exactly a euro",
       [](Body& b) {
         // Exactly 1,00 below the lines, with 43,78 as its 22 %, so both figures pass.
         b.summaries[0].taxable = "199.00";
         b.summaries[0].tax = "43.78";
         b.total = "";
       },
       ""},
      {"00422 with the summary's rounding",
       [](Body& b) {
         b.lines[0].totalPrice = "100.0003";
         b.lines[0].unitPrice = "100.0003";
         // The lines add up to 200,0003, and this rounding brings them to 200,0000, exactly one
         // euro from the 201.00 below.
         b.summaries[0].rounding = "-0.0003";
         b.summaries[0].taxable = "201.00";
         b.summaries[0].tax = "44.22";
         b.total = "";
       },
       ""},
      {"00421 two cents",
       [](Body& b) {
         b.summaries[0].tax = "44.02";
         b.total = "";
       },
       kFirst + "00421 DatiRiepilogo[22,00]/Imposta: trovato 44,02, atteso 44,00 (tolleranza "
                "0,01)\n"},
      {"00421 one cent", [](Body& b) { b.summaries[0].tax = "43.99"; }, ""},
      {"00419 a rate without summary",
       [](Body& b) {
         // The total stays as it was and draws no warning, because it is compared with the
         // summaries, not with the lines.
         b.lines.push_back({.unitPrice = "5.00", .totalPrice = "5.00", .rate = "4.00"});
       },
       kFirst + "00419 DatiRiepilogo[4,00]: trovato nessun riepilogo, atteso un riepilogo per "
                "l'aliquota 4,00 delle linee\n"},
      {"00443 a summary without lines",
       [](Body& b) {
         // The tax is right for the rate, 4 % of 5,00 being 0,20, so that only the missing lines
         // are reported.
         b.summaries.push_back({.rate = "4.00", .taxable = "5.00", .tax = "0.20"});
         b.total = "";
       },
       kFirst + "00443 DatiRiepilogo[4,00]/AliquotaIVA: trovato 4,00, atteso un'aliquota delle "
                "linee o della cassa\n"},
      {"00444 natures that differ",
       [](Body& b) {
         b.lines.push_back(
             {.unitPrice = "5.00", .totalPrice = "5.00", .rate = "0.00", .nature = "N2.1"});
         // At rate 0 the nature also has to match. N2.1 lacks a summary and N2.2 lacks lines, so
         // one mismatch gives two findings.
         b.summaries.push_back(
             {.rate = "0.00", .nature = "N2.2", .taxable = "5.00", .tax = "0.00"});
         b.total = "";
       },
       kFirst +
           "00444 DatiRiepilogo[N2.1]: trovato nessun riepilogo, atteso un riepilogo con "
           "natura N2.1 delle linee\n" +
           kFirst +
           "00444 DatiRiepilogo[N2.2]/Natura: trovato N2.2, atteso una natura delle "
           "linee o della cassa\n"},
      {"00400 and 00429 rate 0 without nature",
       [](Body& b) {
         b.lines.push_back({.unitPrice = "5.00", .totalPrice = "5.00", .rate = "0.00"});
         // Line and summary both lack the nature, so they still match each other and only the two
         // missing natures are reported.
         b.summaries.push_back({.rate = "0.00", .taxable = "5.00", .tax = "0.00"});
         b.total = "";
       },
       kFirst +
           "00400 DettaglioLinee[4]/Natura: trovato nessuna natura, atteso una natura "
           "(aliquota 0,00)\n" +
           kFirst +
           "00429 DatiRiepilogo[0,00]/Natura: trovato nessuna natura, atteso una "
           "natura (aliquota 0,00)\n"},
      {"00401 and 00430 a nature beside a rate",
       [](Body& b) {
         b.lines[2].nature = "N4";
         // A nature makes the expected tax 0,00, so the 1,00 left in this summary adds a 00421 to
         // the two findings about the nature itself.
         b.summaries[1].nature = "N4";
       },
       kFirst +
           "00401 DettaglioLinee[3]/Natura: trovato N4, atteso nessuna natura (aliquota "
           "10,00)\n" +
           kFirst +
           "00430 DatiRiepilogo[10,00 N4]/Natura: trovato N4, atteso nessuna natura "
           "(aliquota 10,00)\n" +
           kFirst +
           "00421 DatiRiepilogo[10,00 N4]/Imposta: trovato 1,00, atteso 0,00 "
           "(tolleranza 0,01)\n"},
      {"00413 and 00414 the pension fund's",
       [](Body& b) {
         // Two contributions with opposite faults: the first has rate 0 and no nature, the second
         // has rate 22 and a nature.
         b.documentBlocks =
             "<DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
             "<ImportoContributoCassa>4.40</ImportoContributoCassa><AliquotaIVA>0.00"
             "</AliquotaIVA></DatiCassaPrevidenziale>"
             "<DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
             "<ImportoContributoCassa>4.00</ImportoContributoCassa><AliquotaIVA>22.00"
             "</AliquotaIVA><Natura>N4</Natura></DatiCassaPrevidenziale>";
         // The 200,00 of the lines plus the second contribution of 4,00, which is also at 22 %;
         // the tax is then 44,88.
         b.summaries[0].taxable = "204.00";
         b.summaries[0].tax = "44.88";
         // Carries the 4,40 of the first contribution. Its N4 counts as known because the second
         // contribution names it, so no 00444 is expected.
         b.summaries.push_back({.rate = "0.00", .nature = "N4", .taxable = "4.40", .tax = "0.00"});
         b.total = "";
       },
       kFirst +
           "00413 DatiCassaPrevidenziale[1]/Natura: trovato nessuna natura, atteso una "
           "natura (aliquota 0,00)\n" +
           kFirst +
           "00414 DatiCassaPrevidenziale[2]/Natura: trovato N4, atteso nessuna natura "
           "(aliquota 22,00)\n"},
      {"00420 reverse charge with split payment",
       [](Body& b) {
         b.lines.push_back(
             {.unitPrice = "5.00", .totalPrice = "5.00", .rate = "0.00", .nature = "N6.3"});
         b.summaries.push_back({.rate = "0.00",
                                .nature = "N6.3",
                                .taxable = "5.00",
                                .tax = "0.00",
                                .chargeability = "S"});
         // The earlier 255,00 plus 5,00 without tax, so the total still adds up and only the
         // chargeability is reported.
         b.total = "260.00";
       },
       kFirst + "00420 DatiRiepilogo[0,00 N6.3]/EsigibilitaIVA: trovato S, atteso I o D "
                "(inversione contabile, N6.3)\n"},
      {"00424 a fraction for a rate", [](Body& b) { b.lines[2].rate = "0.10"; },
       kFirst +
           "00424 DettaglioLinee[3]/AliquotaIVA: trovato \"0.10\", atteso una percentuale "
           "da 1.00 a 100.00, o 0.00 (22.00)\n" +
           kFirst +
           "00419 DatiRiepilogo[0,10]: trovato nessun riepilogo, atteso un riepilogo "
           "per l'aliquota 0,10 delle linee\n" +
           kFirst +
           "00443 DatiRiepilogo[10,00]/AliquotaIVA: trovato 10,00, atteso un'aliquota "
           "delle linee o della cassa\n"},
      {"00437 a document discount without figures",
       [](Body& b) {
         // The discount states its type but neither a percentage nor an amount.
         b.documentBlocks = "<ScontoMaggiorazione><Tipo>SC</Tipo></ScontoMaggiorazione>";
         b.total = "";
       },
       kFirst + "00437 DatiGeneraliDocumento/ScontoMaggiorazione[1]: trovato SC senza "
                "Percentuale ne' Importo, atteso Percentuale o Importo\n"},
      {"00438 a line discount without figures",
       [](Body& b) { b.lines[0].discounts = {{.type = "MG"}}; },
       kFirst + "00438 DettaglioLinee[1]/ScontoMaggiorazione[1]: trovato MG senza Percentuale "
                "ne' Importo, atteso Percentuale o Importo\n"},
      {"00445 a generic nature from 2021",
       [](Body& b) {
         // The first day on which a bare N2 is refused; the row for 2020-12-31 has the same
         // figures and passes.
         b.date = "2021-01-01";
         b.lines[2] = {.unitPrice = "10.00", .totalPrice = "10.00", .rate = "0.00", .nature = "N2"};
         b.summaries[1] = {.rate = "0.00", .nature = "N2", .taxable = "10.00", .tax = "0.00"};
         // The second summary now carries no tax, so the total loses 1,00: 244,00 plus 10,00.
         b.total = "254.00";
       },
       "f.xml: fattura 1 (numero 7 del 2021-01-01): 00445 DettaglioLinee[3]/Natura: trovato N2, "
       "atteso N2.x (le nature generiche valgono fino al 2020-12-31)\n"
       "f.xml: fattura 1 (numero 7 del 2021-01-01): 00445 DatiRiepilogo[0,00 N2]/Natura: "
       "trovato N2, atteso N2.x (le nature generiche valgono fino al 2020-12-31)\n"},
      {"a generic nature in 2020",
       [](Body& b) {
         b.date = "2020-12-31";
         b.lines[2] = {.unitPrice = "10.00", .totalPrice = "10.00", .rate = "0.00", .nature = "N2"};
         b.summaries[1] = {.rate = "0.00", .nature = "N2", .taxable = "10.00", .tax = "0.00"};
         b.total = "254.00";
       },
       ""},
      {"a total that does not add up is a warning", [](Body& b) { b.total = "254.98"; },
       kFirst + "avviso DatiGeneraliDocumento/ImportoTotaleDocumento: trovato 254,98, atteso "
                "255,00 (tolleranza 0,01)\n"},
      {"a total within a cent", [](Body& b) { b.total = "254.99"; }, ""},
      {"a figure that is not one", [](Body& b) { b.summaries[1].tax = "1,00"; },
       kFirst + "00200 DatiBeniServizi/DatiRiepilogo[2]/Imposta: trovato \"1,00\", atteso un "
                "importo con 2 decimali dopo il punto (1234.50)\n"},
      {"a rate written without decimals is the format's, not 00424",
       [](Body& b) { b.lines[2].rate = "10"; },
       kFirst + "00200 DatiBeniServizi/DettaglioLinee[3]/AliquotaIVA: trovato \"10\", atteso una "
                "percentuale con 2 decimali dopo il punto, al piu' 100.00 (22.00)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh correct body, so that no change reaches the next row.
    Body body = correctBody();
    row.change(body);
    const Checked checked = check(invoiceXml({body}));
    EXPECT_EQ(checked.findings, row.findings);
    // An invoice with errors still counts as checked: the kind tells that the checks were run, not
    // that they passed.
    EXPECT_EQ(checked.outcome.kind, FileOutcome::kChecked);
    // Ties the counts to the text: both are zero exactly when no finding is expected. A warning
    // counts here like an error.
    EXPECT_EQ(checked.outcome.warnings == 0 && checked.outcome.errors == 0, row.findings.empty());
  }
}

// Discounts in cascade, an amount beside a percentage, a line without
// quantity, and the tax of three lines of 19,99 gross at 22 %, which
// per-line splitting gets wrong.
TEST(InvoiceCheck, LinePricesAndSummaryTaxesAsTheRulesComputeThem) {
  Body body;
  // Discounts apply in turn: 200,00 less 10 % and then 5 % is 171,00. An amount takes precedence
  // over a percentage, so 100,00 less 10,00 is 90,00, not 50,00. MG adds: 30,00 plus 10 % is
  // 33,00. A line without quantity counts its unit price once.
  body.lines = {
      {.quantity = "2.00",
       .unitPrice = "100.00",
       .totalPrice = "171.00",
       .discounts = {{.percent = "10.00"}, {.percent = "5.00"}}},
      {.quantity = "1.00",
       .unitPrice = "100.00",
       .totalPrice = "90.00",
       .discounts = {{.percent = "50.00", .amount = "10.00"}}},
      {.quantity = "3.00",
       .unitPrice = "10.00",
       .totalPrice = "33.00",
       .discounts = {{.type = "MG", .percent = "10.00"}}},
      {.unitPrice = "16.39", .totalPrice = "16.39", .rate = "10.00"},
      {.unitPrice = "16.39", .totalPrice = "16.39", .rate = "10.00"},
      {.unitPrice = "16.39", .totalPrice = "16.39", .rate = "10.00"},
  };
  // 171,00, 90,00 and 33,00 make 294,00, with 64,68 of tax. Three times 16,39 is 49,17, whose 10 %
  // rounds from 4,917 to 4,92.
  body.summaries = {{.taxable = "294.00", .tax = "64.68"},
                    {.rate = "10.00", .taxable = "49.17", .tax = "4.92"}};
  EXPECT_EQ(check(invoiceXml({body})).findings, "");

  // The three lines at 22 % gross: 10,82 on 49,17, not the 10,80 of the
  // lines' taxes summed.
  body.lines[3].rate = body.lines[4].rate = body.lines[5].rate = "22.00";
  // All six lines now share one rate: 294,00 plus 49,17 is 343,17, and its tax rounds from 75,4974
  // to 75,50.
  body.summaries = {{.taxable = "343.17", .tax = "75.50"}};
  EXPECT_EQ(check(invoiceXml({body})).findings, "");
  body.summaries = {{.taxable = "49.17", .tax = "10.82"}};
  // Drops the three discounted lines, leaving the 49,17 that the summary above already states; its
  // 22 % rounds from 10,8174 to 10,82.
  body.lines.erase(body.lines.begin(), body.lines.begin() + 3);
  EXPECT_EQ(check(invoiceXml({body})).findings, "");
  // Each line's own tax is 19,99 less 16,39, or 3,60, and three of them make 10,80. That is two
  // cents off, past the tolerance.
  body.summaries = {{.taxable = "49.17", .tax = "10.80"}};
  EXPECT_EQ(check(invoiceXml({body})).findings,
            kFirst +
                "00421 DatiRiepilogo[22,00]/Imposta: trovato 10,80, atteso 10,82 "
                "(tolleranza 0,01)\n");
}

}  // namespace
}  // namespace velmorantis
