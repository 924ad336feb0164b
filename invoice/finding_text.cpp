/*
 * Turns findings, file outcomes and VAT summary rows into Italian text, as lines to read or as
 * records separated by semicolons. The line functions and the record functions take the same data,
 * and each result ends with its own newline. Summary records are built as findings and pass
 * through findingRecord, so they have the same columns as the rest. Nothing is kept between calls.
 */
#include "invoice/finding_text.hpp"

#include "invoice/check_table.hpp"
#include "text/csv_field.hpp"

namespace velmorantis {

namespace {

// A finding of the file or its header names no invoice.
std::string invoiceLabel(std::string_view file, const BodyIdentity& body) {
  // Index 0 stands for the file itself, so invoices are numbered from 1.
  if (body.index == 0) return std::string(file) + ": ";
  return std::string(file) + ": fattura " + std::to_string(body.index) + " (numero " + body.number +
         " del " + body.date + "): ";
}

// A field a spreadsheet would read as a formula (=, +, -, @, or a tab or
// CR before one) written as text: an apostrophe first, inside quotes.
void appendInertCsvField(std::string& out, std::string_view text, char separator) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (text.empty() || kFormulaStarts.find(text.front()) == std::string_view::npos) {
    appendCsvField(out, text, separator);
    return;
  }
  // The field is quoted whatever it holds, so a separator or line break inside needs no further
  // test. Quotes within are doubled: =A"1 becomes "'=A""1".
  out += "\"'";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

constexpr std::string_view severityName(Severity severity) {
  switch (severity) {
    case Severity::kError: return "errore";
    case Severity::kWarning: return "avviso";
    case Severity::kSummary: return "riepilogo";
  }
  // Reached only by a value outside the enumeration, which gives an empty column.
  return "";
}

}  // namespace

std::string findingLine(std::string_view file, const BodyIdentity& body, const Finding& finding) {
  // Quotes mark a value copied from the file, to tell it from a description worded by the program.
  const std::string found = finding.fileText ? '"' + finding.found + '"' : finding.found;
  std::string line = invoiceLabel(file, body) + finding.code + " " + finding.element +
                     ": trovato " + found + ", atteso " + finding.expected;
  if (!finding.tolerance.empty()) line += " (tolleranza " + finding.tolerance + ")";
  return line + "\n";
}

std::string findingRecord(std::string_view file, const BodyIdentity& body, const Finding& finding) {
  // Kept in a variable of its own because the fields below are only views and must not outlive
  // their text. Index 0 gives an empty column.
  const std::string index = body.index == 0 ? "" : std::to_string(body.index);
  // The texts that come from outside the program, which a spreadsheet
  // must never take for a formula.
  struct Field {
    std::string_view text;
    bool outside;
  };
  // The order here is the order of the columns, ten in every record.
  const Field fields[] = {{file, true},
                          {index, false},
                          {body.number, true},
                          {body.date, true},
                          {finding.code, false},
                          {finding.element, false},
                          {finding.found, finding.fileText},
                          {finding.expected, false},
                          {finding.tolerance, false},
                          {severityName(finding.severity), false}};
  std::string record;
  for (const Field& field : fields) {
    if (!record.empty()) record += ';';
    if (field.outside) {
      appendInertCsvField(record, field.text, ';');
    } else {
      appendCsvField(record, field.text, ';');
    }
  }
  return record + "\n";
}

std::string outcomeLine(std::string_view file, const FileOutcome& outcome) {
  std::string line(file);
  // A simplified invoice is not checked, so the line ends here without counts that could pass for
  // a clean result.
  if (outcome.kind == FileOutcome::kSimplified) {
    return line + ": fattura semplificata (FSM10), fuori dai controlli\n";
  }
  line += ": " + std::to_string(outcome.checks) + " controlli, " + std::to_string(outcome.errors) +
          " errori, " + std::to_string(outcome.warnings) + " avvisi";
  // An intact signature does not tell who signed, and the line says so. With no signature named
  // and none intact, nothing is added.
  if (outcome.signatureIntact) {
    line += "; firma " + outcome.signature + " integra, firmatario non verificato";
  } else if (!outcome.signature.empty()) {
    line += "; firma " + outcome.signature + " non verificata";
  }
  return line + "\n";
}

std::string summaryLine(std::string_view file, const BodyIdentity& body, const SummaryRow& row) {
  std::string line = invoiceLabel(file, body) + "riepilogo AliquotaIVA " + row.rate;
  if (!row.nature.empty()) line += " Natura " + row.nature;
  // An empty taxable marks a row that no invoice line supports, so neither amount is written.
  if (row.taxable.empty()) {
    line += ": nessuna linea";
  } else {
    line += ": ImponibileImporto " + row.taxable;
    if (!row.rounding.empty()) line += " (Arrotondamento " + row.rounding + ")";
    line += ", Imposta " + row.tax;
  }
  // The file's own side is judged separately by ownTaxable, so a row can show computed amounts and
  // still report that the file has no summary for them.
  return line + (row.ownTaxable.empty()
                     ? "; nel file nessun riepilogo\n"
                     : "; nel file " + row.ownTaxable + " e " + row.ownTax + "\n");
}

// Gives two records for a row, taxable amount first and then tax. The file's own figure goes in as
// found and the one from the lines as expected; a side that is absent leaves its column empty.
std::vector<std::string> summaryRecords(std::string_view file, const BodyIdentity& body,
                                        const SummaryRow& row) {
  const std::string element = "DatiRiepilogo[" + row.key + "]/";
  const auto record = [&](std::string_view name, const std::string& own, const std::string& lines) {
    return findingRecord(file, body,
                         findingOf(Check::kSummaryRow, element + std::string(name), own, lines));
  };
  return {record("ImponibileImporto", row.ownTaxable, row.taxable),
          record("Imposta", row.ownTax, row.tax)};
}

}  // namespace velmorantis
