// The findings of a check as lines to read and as CSV records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice_findings.hpp"

namespace velmorantis {

inline constexpr std::string_view kFindingCsvHeader =
    "file;fattura;numero;data;codice;elemento;trovato;atteso;tolleranza;gravita\n";

// "FILE: fattura 1 (numero 7 del 2024-03-01): 00421 DatiRiepilogo[22,00]/Imposta:
// trovato 21,00, atteso 22,00 (tolleranza 0,01)" and a line end.
std::string findingLine(std::string_view file, const BodyIdentity& body, const Finding& finding);
// The same as one record of kFindingCsvHeader's fields.
std::string findingRecord(std::string_view file, const BodyIdentity& body, const Finding& finding);

// Said once when Italian identifiers were checked.
inline constexpr std::string_view kIdentifierNote =
    "nota: partite IVA e codici fiscali sono controllati nella forma e nel carattere di "
    "controllo; uno che li supera puo' non essere registrato all'anagrafe tributaria";

// "FILE: 12 controlli, 1 errori, 0 avvisi" (with the unverified signature,
// or the simplified invoice left unchecked) and a line end.
std::string outcomeLine(std::string_view file, const FileOutcome& outcome);

// A summary row as a line: the summary the lines call for, in the file's
// own writing so that it can be copied, beside the file's.
std::string summaryLine(std::string_view file, const BodyIdentity& body, const SummaryRow& row);
// The same as records of kFindingCsvHeader's fields, one for the taxable
// amount and one for the tax, "trovato" the file's and "atteso" the lines'.
std::vector<std::string> summaryRecords(std::string_view file, const BodyIdentity& body,
                                        const SummaryRow& row);

}  // namespace velmorantis
