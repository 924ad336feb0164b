// Every check of an invoice, one row each: the interchange system's code,
// what it checks (in English, and in Italian for the manual), its
// tolerance, what a failure is, and whether it only approximates a check
// the system makes with what no file holds. The only place a code is
// written; findingOf makes every finding, and the manual and the README
// list the rows as they are here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/exact_decimal.hpp"
#include "invoice/invoice_findings.hpp"

namespace velmorantis {

// Names the checks and holds one constant table that gives each its code, texts, tolerance and
// severity. An enumerator's value is its row's index, so a lookup is one array access with no
// search, and a compile-time assertion keeps the two in the same order. The checking code passes a
// Check and its own texts to findingOf, which reads the row and fills in the rest. Code that
// compares figures asks toleranceOf for the allowed difference first. The table is constant, so
// there is no state to set up and no order of calls.
enum class Check : std::uint8_t {
  // The enumerators take their values by position from 0, since these index kCheckTable. Giving
  // one an explicit value or moving it without its row stops the build at the assertion below.
  kFileName,
  kFileRepeated,
  kFileSize,
  kSignature,
  kFileBroken,
  kFormat,
  // Stands for the faults left out once the limit is reached, so a reader can tell a cut list from
  // a complete one.
  kFormatLimit,
  kTransmitterCode,
  kSellerVat,
  kSellerTaxCode,
  kAgentVat,
  kAgentTaxCode,
  kBuyerVat,
  kBuyerTaxCode,
  // This and the next are the two sides of one rule: Natura is required at rate 0.00 and forbidden
  // above it, so one line can fail at most one of them. The pension-fund and summary pairs below
  // follow the same pattern.
  kLineNatureMissing,
  kLineNatureForbidden,
  kFutureDate,
  // Compares only the files given together, so its row is a warning and an approximation. The same
  // repetition inside one lotto is decided by that file alone, which makes kRepeatedInLotto an
  // exact error.
  kRepeatedAcrossFiles,
  kRepeatedInLotto,
  kLineWithholding,
  kFundNatureMissing,
  kFundNatureForbidden,
  kFundWithholding,
  kBuyerUnidentified,
  kCreditNoteEarly,
  // Compares counts only, while kRateWithoutSummary looks for each rate. With lines at 22.00 and
  // 10.00 and two summaries both at 22.00, the count of 2 against 2 passes here, yet the rate
  // 10.00 still lacks its summary.
  kSummaryCount,
  kReverseChargeSplit,
  // For example, 100.03 at rate 22.00 gives 22.0066, rounded to 22.01. With the row's tolerance of
  // one cent, a stated tax from 22.00 to 22.02 passes.
  kSummaryTax,
  // Its tolerance is 100 cents, far wider than the one cent of the other amount checks. Lines of
  // 60.00 and 40.00 with no Arrotondamento give 100.00, so a stated 101.00 passes and 101.01
  // fails.
  kRateTaxable,
  // Each discount applies to the price the one before it left, not to the first price. A unit
  // price of 10.00 less 10% is 9.00, less 5% is 8.55, and times 3 is 25.65, so 25.64 to 25.66
  // passes.
  kLinePrice,
  kRateAsFraction,
  kNumberWithoutDigit,
  kRecipientLength,
  kFormatVersion,
  kSummaryNatureMissing,
  kSummaryNatureForbidden,
  kDocumentDiscountEmpty,
  kLineDiscountEmpty,
  kRateWithoutSummary,
  kNatureWithoutSummary,
  kGenericNature,
  // The opposite of kCapExceededOtherParty: these document types need two different parties, while
  // a TD21 needs the same party on both sides.
  kSelfInvoiceSameParty,
  kCapExceededOtherParty,
  kSellerCountry,
  kCapExceededZeroRate,
  kBuyerVatMissing,
  kForeignParties,
  // The interchange system has no code for this one, so its row carries a word and only warns.
  kDocumentTotal,
  // Not a check but a row of output that travels as a finding. It has a row here so that findingOf
  // can make it like the others, and a severity of its own so that it can be told from a fault.
  kSummaryRow,
};

struct CheckRow {
  // Repeats the row's own index, which is what lets the assertion below prove the order.
  Check check;
  // A view of a string literal, valid for the whole run. A text built at run time could not be
  // kept here.
  std::string_view code;                  // the system's rejection code, or the program's word
  // Some rows word this as the fault, others as the rule that must hold, so text printed around it
  // has to suit both.
  std::string_view checks;                // what it checks
  std::string_view italian;               // the same in Italian, for the manual
  // Absent is not the same as zero to a reader of the finding: an absent tolerance leaves that
  // field empty.
  std::optional<ExactDecimal> tolerance;  // the difference that still passes; none: exact
  // Warnings are kept for the file's name and size, repeats across files and the document's total.
  // Only kSummaryRow has kSummary, and the remaining rows are errors.
  Severity severity;
  // The system decides it with what no file holds (the tax registry, the
  // files it has received, the day it receives this one): the check here
  // approximates it.
  bool approximation = false;
};

// A new check needs an enumerator, a row at the same position and a larger size here. The
// assertion walks the rows, not the enumerators, so an enumerator added at the end without its row
// would pass it and index past the array.
inline constexpr std::array<CheckRow, 49> kCheckTable = {{
    {Check::kFileName, "00001", "a file name that breaks the rule CountryCode_Progressive.xml",
     "nome del file fuori dalla regola PaeseCodice_Progressivo.xml", std::nullopt,
     Severity::kWarning, false},
    {Check::kFileRepeated, "00002", "two files given together with one name or the same bytes",
     "due file dati insieme con lo stesso nome o gli stessi byte", std::nullopt, Severity::kWarning,
     true},
    {Check::kFileSize, "00003", "a file over 5 MB", "file di oltre 5 MB", std::nullopt,
     Severity::kWarning, true},
    {Check::kSignature, "00102",
     "a CAdES signature that does not verify over the envelope's content",
     "firma CAdES che non corrisponde al contenuto della busta", std::nullopt, Severity::kError,
     false},
    {Check::kFileBroken, "00106", "an empty file or a broken .p7m envelope (in the message)",
     "file vuoto o busta .p7m rotta (nel messaggio)", std::nullopt, Severity::kError, false},
    {Check::kFormat, "00200",
     "an element missing, out of order or repeated, or a text written as the format forbids",
     "file fuori formato: elemento mancante, fuori ordine o ripetuto, testo sbagliato",
     std::nullopt, Severity::kError, false},
    {Check::kFormatLimit, "00201", "more than 50 format faults: the rest are not listed",
     "oltre 50 errori di formato: gli altri non sono elencati", std::nullopt, Severity::kError,
     false},
    {Check::kTransmitterCode, "00300",
     "the transmitter's tax code (IdTrasmittente): form and check character",
     "codice fiscale del trasmittente (IdTrasmittente) non valido", std::nullopt, Severity::kError,
     true},
    {Check::kSellerVat, "00301", "the seller's VAT number: form and check digit",
     "partita IVA del cedente non valida", std::nullopt, Severity::kError, true},
    {Check::kSellerTaxCode, "00302", "the seller's tax code: form and check character",
     "codice fiscale del cedente non valido", std::nullopt, Severity::kError, true},
    {Check::kAgentVat, "00303", "a fiscal representative's VAT number: form and check digit",
     "partita IVA del rappresentante fiscale non valida", std::nullopt, Severity::kError, true},
    {Check::kAgentTaxCode, "00304",
     "the fiscal representative's tax code: form and check character",
     "codice fiscale del rappresentante fiscale non valido", std::nullopt, Severity::kError, true},
    {Check::kBuyerVat, "00305", "the buyer's VAT number: form and check digit",
     "partita IVA del cessionario non valida", std::nullopt, Severity::kError, true},
    {Check::kBuyerTaxCode, "00306", "the buyer's tax code: form and check character",
     "codice fiscale del cessionario non valido", std::nullopt, Severity::kError, true},
    {Check::kLineNatureMissing, "00400", "a line at rate 0.00 without Natura",
     "linea ad aliquota 0 senza Natura", std::nullopt, Severity::kError, false},
    {Check::kLineNatureForbidden, "00401", "a line at a rate above zero with Natura",
     "linea con aliquota e Natura", std::nullopt, Severity::kError, false},
    {Check::kFutureDate, "00403", "an invoice dated after today in Italy",
     "data della fattura dopo oggi (in Italia)", std::nullopt, Severity::kError, true},
    {Check::kRepeatedAcrossFiles, "00404",
     "an issuer's number and year already in another file given",
     "fattura gia' in un altro file dato: cedente, numero e anno", std::nullopt, Severity::kWarning,
     true},
    {Check::kRepeatedInLotto, "00409", "two invoices of a lotto with one number in one year",
     "due fatture del lotto con lo stesso numero nello stesso anno", std::nullopt, Severity::kError,
     false},
    {Check::kLineWithholding, "00411", "a line withheld (Ritenuta SI) without DatiRitenuta",
     "linea con Ritenuta senza DatiRitenuta", std::nullopt, Severity::kError, false},
    {Check::kFundNatureMissing, "00413", "a pension-fund block at rate 0.00 without Natura",
     "cassa previdenziale ad aliquota 0 senza Natura", std::nullopt, Severity::kError, false},
    {Check::kFundNatureForbidden, "00414", "a pension-fund block at a rate above zero with Natura",
     "cassa previdenziale con aliquota e Natura", std::nullopt, Severity::kError, false},
    {Check::kFundWithholding, "00415", "a pension-fund block withheld without DatiRitenuta",
     "cassa previdenziale con Ritenuta senza DatiRitenuta", std::nullopt, Severity::kError, false},
    {Check::kBuyerUnidentified, "00417", "a buyer with neither VAT number nor tax code",
     "cessionario senza partita IVA ne' codice fiscale", std::nullopt, Severity::kError, false},
    {Check::kCreditNoteEarly, "00418", "a credit note dated before the invoice it corrects",
     "nota di credito anteriore alla fattura collegata", std::nullopt, Severity::kError, false},
    {Check::kSummaryCount, "00419",
     "no fewer summaries than distinct rates of the lines and pension-fund blocks",
     "meno riepiloghi che aliquote delle linee e della cassa", std::nullopt, Severity::kError,
     false},
    {Check::kReverseChargeSplit, "00420", "a reverse-charge nature (N6.x) with EsigibilitaIVA S",
     "inversione contabile (N6) con scissione dei pagamenti", std::nullopt, Severity::kError,
     false},
    {Check::kSummaryTax, "00421",
     "Imposta = AliquotaIVA x ImponibileImporto / 100, rounded half up to the cent",
     "Imposta di un riepilogo diversa dall'aliquota dell'imponibile", exactDecimalCents(1),
     Severity::kError, false},
    {Check::kRateTaxable, "00422",
     "a rate's ImponibileImporto = its lines, pension-fund blocks and Arrotondamento",
     "ImponibileImporto diverso dalla somma delle linee", exactDecimalCents(100), Severity::kError,
     false},
    {Check::kLinePrice, "00423",
     "PrezzoTotale = PrezzoUnitario through each discount and surcharge, x Quantita",
     "PrezzoTotale di una linea diverso da prezzo, sconti e quantita'", exactDecimalCents(1),
     Severity::kError, false},
    {Check::kRateAsFraction, "00424", "a rate written as a percentage, not as 0.22",
     "aliquota scritta come frazione (0.22)", std::nullopt, Severity::kError, false},
    {Check::kNumberWithoutDigit, "00425", "an invoice number without a digit",
     "numero della fattura senza cifre", std::nullopt, Severity::kError, false},
    {Check::kRecipientLength, "00427",
     "a CodiceDestinatario of the wrong length for the format (6 for FPA12, 7 else)",
     "CodiceDestinatario della lunghezza sbagliata per il formato", std::nullopt, Severity::kError,
     false},
    {Check::kFormatVersion, "00428", "a FormatoTrasmissione other than the root's versione",
     "FormatoTrasmissione diverso dalla versione della radice", std::nullopt, Severity::kError,
     false},
    {Check::kSummaryNatureMissing, "00429", "a summary at rate 0.00 without Natura",
     "riepilogo ad aliquota 0 senza Natura", std::nullopt, Severity::kError, false},
    {Check::kSummaryNatureForbidden, "00430", "a summary at a rate above zero with Natura",
     "riepilogo con aliquota e Natura", std::nullopt, Severity::kError, false},
    {Check::kDocumentDiscountEmpty, "00437",
     "a document ScontoMaggiorazione with Percentuale or Importo",
     "sconto del documento senza Percentuale ne' Importo", std::nullopt, Severity::kError, false},
    {Check::kLineDiscountEmpty, "00438", "a line ScontoMaggiorazione with Percentuale or Importo",
     "sconto di una linea senza Percentuale ne' Importo", std::nullopt, Severity::kError, false},
    {Check::kRateWithoutSummary, "00443",
     "each rate of the lines and pension-fund blocks has its summary",
     "aliquota delle linee o della cassa senza riepilogo", std::nullopt, Severity::kError, false},
    {Check::kNatureWithoutSummary, "00444",
     "each Natura of the lines and pension-fund blocks has its summary",
     "Natura delle linee o della cassa senza riepilogo", std::nullopt, Severity::kError, false},
    {Check::kGenericNature, "00445", "no generic N2, N3 or N6 from 2021-01-01",
     "Natura generica (N2, N3, N6) dal 2021", std::nullopt, Severity::kError, false},
    {Check::kSelfInvoiceSameParty, "00471",
     "a self-invoice (TD16-TD20, TD29) whose seller is its buyer",
     "autofattura (TD16-TD20, TD29) con cedente uguale al cessionario", std::nullopt,
     Severity::kError, false},
    {Check::kCapExceededOtherParty, "00472", "a TD21 whose seller is not its buyer",
     "autofattura per splafonamento (TD21) con cedente diverso dal cessionario", std::nullopt,
     Severity::kError, false},
    {Check::kSellerCountry, "00473",
     "TD17, TD18, TD19, TD28 from an Italian seller, TD29 from a foreign one",
     "TD17, TD18, TD19, TD28 con cedente italiano, TD29 con cedente estero", std::nullopt,
     Severity::kError, false},
    {Check::kCapExceededZeroRate, "00474", "a TD21 with a line at rate 0.00",
     "TD21 con una linea ad aliquota 0", std::nullopt, Severity::kError, false},
    {Check::kBuyerVatMissing, "00475",
     "a reverse charge or self-invoice to a buyer without VAT number",
     "inversione contabile o autofattura senza partita IVA del cessionario", std::nullopt,
     Severity::kError, false},
    {Check::kForeignParties, "00476", "a seller and a buyer both foreign",
     "cedente e cessionario entrambi esteri", std::nullopt, Severity::kError, false},
    {Check::kDocumentTotal, "avviso",
     "ImportoTotaleDocumento = the summaries, Arrotondamento and document discounts",
     "ImportoTotaleDocumento che non torna con i riepiloghi", exactDecimalCents(1),
     Severity::kWarning, false},
    {Check::kSummaryRow, "riepilogo", "no check: a summary as the lines give it",
     "nessun controllo: un riepilogo come lo danno le linee", std::nullopt, Severity::kSummary,
     false},
}};

// The reference is to the constant table, so it stays valid for the whole run and callers may keep
// it.
constexpr const CheckRow& checkRow(Check check) {
  // The index is not checked against the size, so check must be one of the named enumerators. For
  // example, kFormat has the value 5 and finds the sixth row, code 00200.
  return kCheckTable[static_cast<std::size_t>(check)];
}

// The rows in the order of their names, so that checkRow finds each.
static_assert([] {
  for (std::size_t k = 0; k < kCheckTable.size(); ++k) {
    // Swapping the rows of kSellerVat (8) and kSellerTaxCode (9) puts 9 at index 8 and stops the
    // build. A row too few does as well: the last element is then filled with zeros, and its check
    // 0 differs from 48.
    if (static_cast<std::size_t>(kCheckTable[k].check) != k) return false;
  }
  // Reached only when each row sits at its own index, which also rules out two rows for one check.
  return true;
}());

// The tolerance of a check that compares within one.
constexpr ExactDecimal toleranceOf(Check check) {
  // A row without a tolerance gives a default ExactDecimal, the same value the sums in BodyChecks
  // start from. The result alone therefore does not tell whether the row states a tolerance.
  return checkRow(check).tolerance.value_or(ExactDecimal{});
}

// A finding of the check: its code, tolerance and severity from the table;
// fileText when found is the file's own text.
inline Finding findingOf(Check check, std::string element, std::string found, std::string expected,
                         bool fileText = false) {
  // Callers pass no code or severity of their own, so a change to the row reaches every finding
  // made here.
  const CheckRow& row = checkRow(check);
  // The values go in by position, and the first five are all strings. Two of them swapped, here or
  // in Finding, would still compile and put texts in the wrong fields. The three texts arrive by
  // value and are moved, so a caller that hands over temporaries pays for no copy.
  return Finding{std::string(row.code),
                 std::move(element),
                 std::move(found),
                 std::move(expected),
                 row.tolerance ? italianText(*row.tolerance) : std::string(),
                 row.severity,
                 fileText};
}

}  // namespace velmorantis
