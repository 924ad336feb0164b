#include "invoice/finding_text.hpp"

#include "text/csv_field.hpp"

namespace velmorantis {

namespace {

// A finding of the file or its header names no invoice.
std::string invoiceLabel(std::string_view file, const BodyIdentity& body) {
  if (body.index == 0) return std::string(file) + ": ";
  return std::string(file) + ": fattura " + std::to_string(body.index) + " (numero " + body.number +
         " del " + body.date + "): ";
}

constexpr std::string_view severityName(Severity severity) {
  switch (severity) {
    case Severity::kError: return "errore";
    case Severity::kWarning: return "avviso";
    case Severity::kSummary: return "riepilogo";
  }
  return "";
}

}  // namespace

std::string findingLine(std::string_view file, const BodyIdentity& body, const Finding& finding) {
  std::string line = invoiceLabel(file, body) + finding.code + " " + finding.element +
                     ": trovato " + finding.found + ", atteso " + finding.expected;
  if (!finding.tolerance.empty()) line += " (tolleranza " + finding.tolerance + ")";
  return line + "\n";
}

std::string findingRecord(std::string_view file, const BodyIdentity& body, const Finding& finding) {
  const std::string index = body.index == 0 ? "" : std::to_string(body.index);
  const std::string_view fields[] = {file,
                                     index,
                                     body.number,
                                     body.date,
                                     finding.code,
                                     finding.element,
                                     finding.found,
                                     finding.expected,
                                     finding.tolerance,
                                     severityName(finding.severity)};
  std::string record;
  for (std::string_view field : fields) {
    if (!record.empty()) record += ';';
    appendCsvField(record, field, ';');
  }
  return record + "\n";
}

std::string outcomeLine(std::string_view file, const FileOutcome& outcome) {
  std::string line(file);
  if (outcome.kind == FileOutcome::kSimplified) {
    return line + ": fattura semplificata (FSM10), fuori dai controlli\n";
  }
  line += ": " + std::to_string(outcome.checks) + " controlli, " + std::to_string(outcome.errors) +
          " errori, " + std::to_string(outcome.warnings) + " avvisi";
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
  if (row.taxable.empty()) {
    line += ": nessuna linea";
  } else {
    line += ": ImponibileImporto " + row.taxable;
    if (!row.rounding.empty()) line += " (Arrotondamento " + row.rounding + ")";
    line += ", Imposta " + row.tax;
  }
  return line + (row.ownTaxable.empty()
                     ? "; nel file nessun riepilogo\n"
                     : "; nel file " + row.ownTaxable + " e " + row.ownTax + "\n");
}

std::vector<std::string> summaryRecords(std::string_view file, const BodyIdentity& body,
                                        const SummaryRow& row) {
  const std::string element =
      "DatiRiepilogo[" + row.rate + (row.nature.empty() ? "" : " " + row.nature) + "]/";
  const auto record = [&](std::string_view name, const std::string& own, const std::string& lines) {
    return findingRecord(
        file, body, {"riepilogo", element + std::string(name), own, lines, "", Severity::kSummary});
  };
  return {record("ImponibileImporto", row.ownTaxable, row.taxable),
          record("Imposta", row.ownTax, row.tax)};
}

}  // namespace velmorantis
