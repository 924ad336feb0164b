/*
 * Runs whole invoices, built as XML from a small model, through the one-file checkInvoice and
 * compares the finding lines, as text, with those expected. Most tests begin with a body that
 * passes or carries one change, so that a finding can be put down to that change. Tables of rows
 * cover each check on both sides of its tolerance, and hand-computed prices cover cascaded
 * discounts and very large figures. A last test generates a thousand bills and compares the
 * checker with separate integer arithmetic. Changing the wording of a finding therefore changes
 * the expectations here.
 */
#include "invoice/invoice_check.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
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
  // Kept on the heap and shared, so that copies of the source go on from one common place instead
  // of each starting over.
  auto at = std::make_shared<std::size_t>(0);
  // The text is held by reference and must outlive the source. In check it does, even when given a
  // temporary, which lives until the call is over.
  return [&text, at](char* buffer, std::size_t size) -> std::ptrdiff_t {
    // At most 997 bytes a read, a number that does not divide the 65536 of the first piece: 65
    // reads give 64805, and the next is cut to the 731 still wanted. Past the end the middle term
    // is 0.
    const std::size_t count = std::min({size, text.size() - *at, std::size_t{997}});
    text.copy(buffer, count, *at);
    *at += count;
    // 0 tells the reader that the text has ended. A negative count would mean a failed read, which
    // this source does not produce.
    return static_cast<std::ptrdiff_t>(count);
  };
}

// What one run gives back: the findings as a user would read them, and the counts that go with
// them.
struct Checked {
  // In the order they were handed over, each closed by its newline; empty when there were none.
  std::string findings;  // the finding lines
  FileOutcome outcome;
};

// Uses the checkInvoice that makes a reader of its own, so nothing is kept between runs and the
// same invoice number may come in row after row.
Checked check(const std::string& xml) {
  Checked checked;
  InvoiceSink sink;
  // Captures checked by reference, which is sound because the sink is called only while
  // checkInvoice runs.
  sink.finding = [&](const BodyIdentity& body, const Finding& finding) {
    // "f.xml" is a label for the line only. The checker is given no name, so its rule on file
    // names stays out of these results.
    checked.findings += findingLine("f.xml", body, finding);
  };
  checked.outcome = checkInvoice(textSource(xml), sink);
  return checked;
}

// How a finding on the model body begins, up to the check's code. It holds that body's number and
// date, so rows that change the date must write the beginning out.
const std::string kFirst = "f.xml: fattura 1 (numero 7 del 2024-03-01): ";

// The ground the tables stand on: if the unchanged body had a finding, each row built from it
// would show that finding too.
TEST(InvoiceCheck, ACorrectInvoicePassesEveryCheck) {
  const Checked checked = check(invoiceXml({correctBody()}));
  EXPECT_EQ(checked.findings, "");
  EXPECT_EQ(checked.outcome.kind, FileOutcome::kChecked);
  // The 31 counts checks made, not only those failed, so adding a check moves it. The file's size
  // is among them; its name and its likeness to other files are not, as there is no name and only
  // one file.
  EXPECT_EQ(outcomeLine("f.xml", checked.outcome), "f.xml: 31 controlli, 0 errori, 0 avvisi\n");
}

// Each check once failing just past its tolerance and once passing within
// it; a difference of exactly the tolerance passes.
TEST(InvoiceCheck, EachCheckFailsJustPastItsToleranceAndPassesWithin) {
  // One change to the correct body and the exact findings it must cause, no more and no fewer.
  struct Row {
    std::string name;
    std::function<void(Body&)> change;
    // All the lines in their order; empty means the changed invoice must still pass.
    std::string findings;
  };
  // Figures that were computed with are printed with a decimal comma, texts quoted from the file
  // as they were written.
  const Row rows[] = {
      {"00423 a cent and a little over", [](Body& b) { b.lines[1].totalPrice = "100.01000001"; },
       kFirst + "00423 DettaglioLinee[2]/PrezzoTotale: trovato 100,01000001, atteso 100,00 "
                "(tolleranza 0,01)\n"},
      {"00423 exactly a cent", [](Body& b) { b.lines[1].totalPrice = "99.99"; }, ""},
      {"00422 a euro and a cent",
       [](Body& b) {
         // 1,01 over the 200,00 of the lines, so a cent past the tolerance of 1,00.
         b.summaries[0].taxable = "201.01";
         // 22 % of the changed 201,01, as the tax is compared with the summary's own taxable
         // amount. Left at 44,00 it would bring a 00421 as well.
         b.summaries[0].tax = "44.22";
         // Without a stated total, the changed amounts cannot also raise the warning about the
         // sum.
         b.total = "";
       },
       kFirst + "00422 DatiRiepilogo[22,00]/ImponibileImporto: trovato 201,01, atteso 200,00 "
                "(tolleranza 1,00)\n"},
      {"00422 exactly a euro",
       [](Body& b) {
         // 1,00 below the lines' 200,00, which still passes, with 43,78 as its 22 %.
         b.summaries[0].taxable = "199.00";
         b.summaries[0].tax = "43.78";
         b.total = "";
       },
       ""},
      {"00422 with the summary's rounding",
       [](Body& b) {
         // The lines come to 200,0003, and the summary's rounding of -0,0003 brings them to
         // 200,00, exactly a euro from the 201,00 declared.
         b.lines[0].totalPrice = "100.0003";
         b.lines[0].unitPrice = "100.0003";
         b.summaries[0].rounding = "-0.0003";
         b.summaries[0].taxable = "201.00";
         b.summaries[0].tax = "44.22";
         b.total = "";
       },
       ""},
      {"00421 two cents",
       [](Body& b) {
         // 22 % of 200,00 is 44,00, so this is two cents off where one is allowed.
         b.summaries[0].tax = "44.02";
         b.total = "";
       },
       kFirst + "00421 DatiRiepilogo[22,00]/Imposta: trovato 44,02, atteso 44,00 (tolleranza "
                "0,01)\n"},
      {"00421 one cent", [](Body& b) { b.summaries[0].tax = "43.99"; }, ""},
      {"00443 and 00419 a rate without summary",
       [](Body& b) {
         // A third rate among the lines while the summaries stay two: the rate is missed by 00443
         // and the count by 00419.
         b.lines.push_back({.unitPrice = "5.00", .totalPrice = "5.00", .rate = "4.00"});
       },
       kFirst +
           "00443 DatiRiepilogo[4,00]: trovato nessun riepilogo, atteso un riepilogo per "
           "l'aliquota 4,00 delle linee\n" +
           kFirst +
           "00419 DatiRiepilogo: trovato 2 riepiloghi, atteso almeno 3, quante le aliquote "
           "delle linee e della cassa\n"},
      {"00443 alone where the summaries are as many as the rates",
       [](Body& b) {
         b.lines.push_back({.unitPrice = "5.00", .totalPrice = "5.00", .rate = "4.00"});
         // Brings the summaries up to three, as many as the rates, so that 00419 is silent. It has
         // a nature because rate 0,00 needs one, and no amounts, so nothing else is compared with
         // it.
         b.summaries.push_back(
             {.rate = "0.00", .nature = "N2.1", .taxable = "0.00", .tax = "0.00"});
       },
       kFirst + "00443 DatiRiepilogo[4,00]: trovato nessun riepilogo, atteso un riepilogo per "
                "l'aliquota 4,00 delle linee\n"},
      {"a summary without lines answers to 00422 for its amounts",
       [](Body& b) {
         // No line has the rate 4,00, so 0,00 is expected and 5,00 is past the tolerance. The tax
         // is right for the amount, 4 % of 5,00.
         b.summaries.push_back({.rate = "4.00", .taxable = "5.00", .tax = "0.20"});
         b.total = "";
       },
       kFirst + "00422 DatiRiepilogo[4,00]/ImponibileImporto: trovato 5,00, atteso 0,00 "
                "(tolleranza 1,00)\n"},
      {"a summary without lines and of no amounts passes",
       [](Body& b) { b.summaries.push_back({.rate = "4.00", .taxable = "0.00", .tax = "0.00"}); },
       ""},
      {"00444 a nature of the lines without summary, not the other way",
       [](Body& b) {
         b.lines.push_back(
             {.unitPrice = "5.00", .totalPrice = "5.00", .rate = "0.00", .nature = "N2.1"});
         // Same rate and same amount as the new line but another nature. Only the line's N2.1 is
         // reported; the N2.2 that no line has is not.
         b.summaries.push_back(
             {.rate = "0.00", .nature = "N2.2", .taxable = "5.00", .tax = "0.00"});
         b.total = "";
       },
       kFirst + "00444 DatiRiepilogo[N2.1]: trovato nessun riepilogo, atteso un riepilogo con "
                "natura N2.1 delle linee\n"},
      {"00400 and 00429 rate 0 without nature",
       [](Body& b) {
         // The nature is missing in the line and in its summary, and each place has a finding of
         // its own.
         b.lines.push_back({.unitPrice = "5.00", .totalPrice = "5.00", .rate = "0.00"});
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
         // With a nature the summary is expected to have no tax, which is why its 1,00 also brings
         // a 00421.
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
         // The first fund has rate 0,00 and no nature, the second a rate and a nature: one fault
         // of each kind, numbered by the fund's place.
         b.documentBlocks =
             "<DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
             "<ImportoContributoCassa>4.40</ImportoContributoCassa><AliquotaIVA>0.00"
             "</AliquotaIVA></DatiCassaPrevidenziale>"
             "<DatiCassaPrevidenziale><TipoCassa>TC22</TipoCassa><AlCassa>4.00</AlCassa>"
             "<ImportoContributoCassa>4.00</ImportoContributoCassa><AliquotaIVA>22.00"
             "</AliquotaIVA><Natura>N4</Natura></DatiCassaPrevidenziale>";
         // The second fund's 4,00 joins the 200,00 of the lines at 22 %, and 44,88 is the tax on
         // 204,00. The first fund's 4,40 has the summary of rate 0,00, so only the natures are at
         // fault.
         b.summaries[0].taxable = "204.00";
         b.summaries[0].tax = "44.88";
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
         // The 255,00 of the correct body and the new 5,00 without tax.
         b.total = "260.00";
       },
       kFirst + "00420 DatiRiepilogo[0,00 N6.3]/EsigibilitaIVA: trovato S, atteso I o D "
                "(inversione contabile, N6.3)\n"},
      {"00424 a fraction for a rate", [](Body& b) { b.lines[2].rate = "0.10"; },
       kFirst +
           "00424 DettaglioLinee[3]/AliquotaIVA: trovato \"0.10\", atteso una percentuale "
           "da 1.00 a 100.00, o 0.00 (22.00)\n" +
           kFirst +
           "00443 DatiRiepilogo[0,10]: trovato nessun riepilogo, atteso un riepilogo "
           "per l'aliquota 0,10 delle linee\n" +
           kFirst +
           "00422 DatiRiepilogo[10,00]/ImponibileImporto: trovato 10,00, atteso 0,00 "
           "(tolleranza 1,00)\n"},
      {"00437 a document discount without figures",
       [](Body& b) {
         // Neither a percentage nor an amount, both of which the format allows to be missing, so
         // only the check itself can find this.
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
         // The first day on which the generic natures are refused; the next row takes the day
         // before.
         b.date = "2021-01-01";
         b.lines[2] = {.unitPrice = "10.00", .totalPrice = "10.00", .rate = "0.00", .nature = "N2"};
         b.summaries[1] = {.rate = "0.00", .nature = "N2", .taxable = "10.00", .tax = "0.00"};
         // 200,00 with 44,00 of tax and 10,00 now without any.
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
      {"figures with XML's blanks around them",
       [](Body& b) {
         b.summaries[1].tax = " 1.00\n\t";
         b.lines[2].rate = "\r\n10.00 ";
         // 600 blanks around six characters: the blanks are no part of the figure, however many
         // there are.
         b.lines[0].totalPrice = std::string(300, ' ') + "100.00" + std::string(300, '\t');
       },
       ""},
      {"a no-break space is no blank",
       [](Body& b) {
         // U+00A0 in UTF-8. The literal is split because a hex escape takes all the hex digits
         // after it, and would read "\xA01" as one character.
         b.summaries[1].tax =
             "\xC2\xA0"
             "1.00";
       },
       kFirst + "00200 DatiBeniServizi/DatiRiepilogo[2]/Imposta: trovato \"\xC2\xA0"
                "1.00\", atteso un importo con 2 decimali dopo il punto (1234.50)\n"},
      {"a figure whose rest comes after the reader's room",
       [](Body& b) { b.summaries[1].tax = "1.00" + std::string(300, ' ') + "5"; },
       kFirst + "00200 DatiBeniServizi/DatiRiepilogo[2]/Imposta: trovato \"1.00" +
           std::string(36, ' ') +
           "...\", atteso un importo con 2 decimali dopo il punto (1234.50)\n"},
      {"a figure that is not one", [](Body& b) { b.summaries[1].tax = "1,00"; },
       kFirst + "00200 DatiBeniServizi/DatiRiepilogo[2]/Imposta: trovato \"1,00\", atteso un "
                "importo con 2 decimali dopo il punto (1234.50)\n"},
      {"a rate written without decimals is the format's, not 00424",
       [](Body& b) { b.lines[2].rate = "10"; },
       kFirst + "00200 DatiBeniServizi/DettaglioLinee[3]/AliquotaIVA: trovato \"10\", atteso una "
                "percentuale con 2 decimali dopo il punto, al piu' 100.00 (22.00)\n"},
  };
  for (const Row& row : rows) {
    // Names the row in a failure's message, as the lines of code are the same for all rows.
    SCOPED_TRACE(row.name);
    // A new body each time, so that one row's change does not reach the next.
    Body body = correctBody();
    row.change(body);
    const Checked checked = check(invoiceXml({body}));
    EXPECT_EQ(checked.findings, row.findings);
    EXPECT_EQ(checked.outcome.kind, FileOutcome::kChecked);
    // Ties the counts to the text: a finding must be counted as an error or a warning, and nothing
    // counted without a finding.
    EXPECT_EQ(checked.outcome.warnings == 0 && checked.outcome.errors == 0, row.findings.empty());
  }
}

// Discounts in cascade, an amount beside a percentage, a line without
// quantity, and the tax of three lines of 19,99 gross at 22 %, which
// per-line splitting gets wrong.
TEST(InvoiceCheck, LinePricesAndSummaryTaxesAsTheRulesComputeThem) {
  Body body;
  // In turn: 2 × 100 × 0,90 × 0,95 = 171,00; an amount taken before the percentage beside it, 100
  // − 10 = 90,00; a surcharge, 3 × 10 × 1,10 = 33,00; and three lines whose missing quantity
  // counts as one.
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
  // 171 + 90 + 33 = 294,00, with 64,68 at 22 %; 3 × 16,39 = 49,17, whose 10 % is 4,917 and rounds
  // to 4,92.
  body.summaries = {{.taxable = "294.00", .tax = "64.68"},
                    {.rate = "10.00", .taxable = "49.17", .tax = "4.92"}};
  EXPECT_EQ(check(invoiceXml({body})).findings, "");

  // The three lines at 22 % gross: 10,82 on 49,17, not the 10,80 of the
  // lines' taxes summed.
  body.lines[3].rate = body.lines[4].rate = body.lines[5].rate = "22.00";
  // All six lines at one rate: 22 % of 343,17 is 75,4974, written 75,50.
  body.summaries = {{.taxable = "343.17", .tax = "75.50"}};
  EXPECT_EQ(check(invoiceXml({body})).findings, "");
  body.summaries = {{.taxable = "49.17", .tax = "10.82"}};
  // Leaves only the three lines of 16,39, where 22 % of 49,17 is 10,8174 and so 10,82.
  body.lines.erase(body.lines.begin(), body.lines.begin() + 3);
  EXPECT_EQ(check(invoiceXml({body})).findings, "");
  // 19,99 − 16,39 is 3,60 a line and 10,80 for three: two cents short, so refused.
  body.summaries = {{.taxable = "49.17", .tax = "10.80"}};
  EXPECT_EQ(check(invoiceXml({body})).findings,
            kFirst +
                "00421 DatiRiepilogo[22,00]/Imposta: trovato 10,80, atteso 10,82 "
                "(tolleranza 0,01)\n");
}

// A line's price computed exactly however many steps and digits it has,
// and compared once with the tolerance: rounding at a step and then
// multiplying by a large quantity would refuse correct lines and pass
// wrong ones. Each row is a line of its own, outside VAT so that its
// summary needs only its figure.
TEST(InvoiceCheck, LinePricesAreComputedExactlyAndComparedOnce) {
  using support::Discount;
  struct Row {
    std::string name;
    // Empty for a line without a quantity, priced as one unit.
    std::string quantity;
    std::string unitPrice;
    std::vector<Discount> discounts;
    std::string totalPrice;
    std::string finding;  // the 00423 finding's figures, empty when the line passes
  };
  // 100 × 0,9 × 0,9 × 0,9 = 72,90, so 72.91 is exactly at the tolerance and 72.91000001 just past
  // it.
  const std::vector<Discount> threeTimesTen = {
      {.percent = "10.00"}, {.percent = "10.00"}, {.percent = "10.00"}};
  // Each surcharge multiplies the price by about a thousand million, so forty of them give a
  // figure of over 360 digits.
  std::vector<Discount> beyondRoom(40, {.type = "MG", .percent = "99999999999.00"});
  // In the row with an amount among percentages, the discounts act on the unit price before the
  // quantity: 19,99 × 0,875 − 0,99 = 16,50125, then × 1,0001 × 3 = 49,508700375, within a cent of
  // 49,51.
  const Row rows[] = {
      {"energy: 73983.84500396 is written 73983.85",
       "1234567.891",
       "0.06210043",
       {{.percent = "3.50"}},
       "73983.85",
       ""},
      {"energy: 73983.83 is 0.015 off",
       "1234567.891",
       "0.06210043",
       {{.percent = "3.50"}},
       "73983.83",
       "trovato 73.983,83, atteso 73.983,84500396"},
      {"three cascaded discounts, off by exactly the tolerance", "", "100.00", threeTimesTen,
       "72.91", ""},
      {"three cascaded discounts, just past it", "", "100.00", threeTimesTen, "72.91000001",
       "trovato 72,91000001, atteso 72,90"},
      {"an amount and percentages in turn",
       "3.00",
       "19.99",
       {{.percent = "12.50"}, {.amount = "0.99"}, {.type = "MG", .percent = "0.01"}},
       "49.51",
       ""},
      {"a credit line within a cent", "3.00", "-19.99", {{.percent = "12.50"}}, "-52.47", ""},
      {"a credit line two cents off",
       "3.00",
       "-19.99",
       {{.percent = "12.50"}},
       "-52.49",
       "trovato -52,49, atteso -52,47375"},
      {"a discount past the whole price", "2.00", "10.00", {{.percent = "150.00"}}, "-10.00", ""},
      {"an expected figure far past the format's",
       "99999999999.00",
       "99999999999.00",
       {{.type = "MG", .percent = "99999999999.00"}},
       "1.00",
       "trovato 1,00, atteso 10.000.000.009.699.999.999.803.000.000.000,99"},
      {"an expected figure past the check's room", "", "99999999999.00", beyondRoom, "1.00",
       "trovato 1,00, atteso un importo oltre le cifre che il controllo calcola"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Body body;
    body.lines = {{.quantity = row.quantity,
                   .unitPrice = row.unitPrice,
                   .totalPrice = row.totalPrice,
                   .rate = "0.00",
                   .nature = "N2.2",
                   .discounts = row.discounts}};
    // Cut to two decimals, the only number a summary's taxable amount may have, while a line's
    // total may have eight: "72.91000001" gives "72.91".
    const std::string taxable = row.totalPrice.substr(0, row.totalPrice.find('.') + 3);
    body.summaries = {{.rate = "0.00", .nature = "N2.2", .taxable = taxable, .tax = "0.00"}};
    // The arithmetic's findings alone: percentages past 100 are the
    // format's faults too, reported apart.
    std::string prices;
    const std::string findings = check(invoiceXml({body})).findings;
    // Goes line by line; each finding ends with a newline, so the search for one succeeds as long
    // as text is left.
    for (std::size_t at = 0; at < findings.size();) {
      const std::size_t end = findings.find('\n', at) + 1;
      const std::string line = findings.substr(at, end - at);
      // With the blanks on both sides only the code matches, not the same digits within a figure.
      if (line.find(" 00423 ") != std::string::npos) prices += line;
      at = end;
    }
    EXPECT_EQ(prices, row.finding.empty() ? ""
                                          : kFirst + "00423 DettaglioLinee[1]/PrezzoTotale: " +
                                                row.finding + " (tolleranza 0,01)\n");
  }
}

// A scaled count written with its decimals, at least two: 123456789, 8 →
// "1.23456789".
std::string scaledText(unsigned long long count, int decimals) {
  std::string digits = std::to_string(count);
  // Makes sure of a digit before the point: 5 with 2 decimals becomes "005" and then "0.05".
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  // Zeros at the end are then dropped down to two decimals, the fewest the format takes: 12000000
  // with 8 gives "0.12000000" and then "0.12".
  std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)) + "." +
                     digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  while (text.size() - text.find('.') > 3 && text.back() == '0') text.pop_back();
  return text;
}

// 1,000 energy bills as a supplier writes them (quantities up to ten
// million kWh, unit prices of eight decimals, up to three percentage
// discounts in cascade), their PrezzoTotale computed here in integers of
// the test's own: not one correct line refused, and every line written
// more than the tolerance off caught.
TEST(InvoiceCheck, GeneratedEnergyBillsAgreeWithAnExactComputation) {
  // 64 bits would overflow. The largest numerator is 10^15 × 6·10^7 × 10^12, or 6·10^34, and 100
  // times that still fits in 128 bits.
  __extension__ using Count = unsigned __int128;
  // A fixed seed, so that a failure comes back with the same bills on the next run.
  std::mt19937_64 random(20260102);
  const auto uniform = [&](unsigned long long low, unsigned long long high) {
    return std::uniform_int_distribution<unsigned long long>(low, high)(random);
  };
  constexpr int kBills = 1000;
  std::vector<Body> correct, wrong;
  int wrongLines = 0;
  for (int bill = 0; bill < kBills; ++bill) {
    const unsigned long long quantity = uniform(1, 1'000'000'000'000'000ULL);  // 8 decimals
    const unsigned long long unit = uniform(1, 60'000'000);                    // up to 0,6 €
    // Σ = quantity × unit × Π (10000 − p) / 10^(16 + 4k), rounded half up to cents.
    Count numerator = Count{quantity} * unit;
    // 10^16, for the eight decimals of the quantity and the eight of the unit price.
    Count denominator = Count{10'000'000'000'000'000ULL};
    Body body;
    // The bills go into one file, where a repeated number would be a finding of its own.
    body.number = std::to_string(bill + 1);
    support::Line line{.quantity = scaledText(quantity, 8), .unitPrice = scaledText(unit, 8)};
    const unsigned long long discounts = uniform(0, 3);
    for (unsigned long long k = 0; k < discounts; ++k) {
      const unsigned long long percent = uniform(1, 4000);  // 0,01 % to 40 %
      line.discounts.push_back({.percent = scaledText(percent, 2)});
      // The percentage is in hundredths, so 10000 is 100,00 %: a discount of 3,50 % multiplies by
      // 9650 / 10000.
      numerator *= 10'000 - percent;
      denominator *= 10'000;
    }
    // Half the denominator added before the division, which cuts off, rounds half a cent up.
    const auto cents =
        static_cast<unsigned long long>((numerator * 100 + denominator / 2) / denominator);
    // The summary follows the figure as written, right or wrong, so that a wrong bill fails on its
    // line's price alone and not on the summary too.
    const auto bodyOf = [&](unsigned long long written) {
      Body made = body;
      line.totalPrice = scaledText(written, 2);
      made.lines = {line};
      // In cents, rounded half up: 4917 × 22 + 50 = 108224, and divided by 100 that is 1082, or
      // 10,82.
      const unsigned long long tax = (written * 22 + 50) / 100;
      made.summaries = {{.taxable = line.totalPrice, .tax = scaledText(tax, 2)}};
      return made;
    };
    correct.push_back(bodyOf(cents));
    // One bill in ten written 0,02 € to 0,99 € off, either way.
    if (bill % 10 == 0 && cents > 100) {
      // At least two cents: rounding can hide half a cent, which leaves 1,5 and so more than the
      // tolerance. At most 99, so that taking it from more than 100 cents leaves a positive price.
      const unsigned long long off = uniform(2, 99);
      // Among the bills picked, every tenth one, those divisible by 20 are written too high and
      // the others too low.
      wrong.push_back(bodyOf(bill % 20 == 0 ? cents + off : cents - off));
      ++wrongLines;
    }
  }
  const Checked right = check(invoiceXml(correct));
  EXPECT_EQ(right.findings, "");
  // Guards the empty findings above: they mean something only if all the bills were read.
  EXPECT_EQ(right.outcome.invoices, kBills);
  EXPECT_EQ(right.outcome.errors, 0) << "of " << kBills << " correct bills";

  const Checked caught = check(invoiceXml(wrong));
  // Exactly one error for each wrong bill, so none is missed and none is reported twice.
  EXPECT_EQ(caught.outcome.errors, wrongLines);
  // Counted again from the text, to show that the errors are those of the line's price and not
  // others that happen to be as many.
  std::size_t refused = 0;
  for (std::size_t at = 0;
       (at = caught.findings.find(" 00423 DettaglioLinee[1]/", at)) != std::string::npos; ++at) {
    ++refused;
  }
  EXPECT_EQ(refused, static_cast<std::size_t>(wrongLines));
}

}  // namespace
}  // namespace velmorantis
