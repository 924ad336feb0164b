// What a check of an e-invoice tells: each finding as it is found, the
// summary the lines call for, and the outcome of a whole file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmorantis {

// Which invoice of a file a finding is about.
struct BodyIdentity {
  int index = 0;       // from 1, in the order of the file
  std::string number;  // Numero, as written
  std::string date;    // Data, as written (AAAA-MM-GG)
};

// A summary row is no finding, but goes out as one in CSV.
enum class Severity { kError, kWarning, kSummary };

// One check that did not pass; the figures already in Italian writing.
struct Finding {
  std::string code;       // the interchange system's code, or "avviso"
  std::string element;    // e.g. "DettaglioLinee[2]/PrezzoTotale"
  std::string found;      // what the file has
  std::string expected;   // what the rule wants
  std::string tolerance;  // empty when the rule compares exactly
  Severity severity = Severity::kError;
  bool fileText = false;  // found is the file's own text: quoted in a line
};

// One rate (or nature) of a body's summary, as the lines give it and as
// the file has it, each figure as a data file writes it ("100.00").
struct SummaryRow {
  std::string key;         // "22,00 N2.2", as the findings name the summary
  std::string rate;        // AliquotaIVA
  std::string nature;      // Natura, empty for none
  std::string taxable;     // ImponibileImporto from the lines and pension-fund blocks
  std::string rounding;    // the Arrotondamento the lines' decimals need, empty for none
  std::string tax;         // Imposta from that taxable amount
  std::string ownTaxable;  // the file's, summed over its summaries of that key; empty: none
  std::string ownTax;
};

struct FileOutcome;

// Where the findings of a file go, as they are found: memory stays flat
// whatever the number of invoices.
struct InvoiceSink {
  std::function<void(const BodyIdentity&, const Finding&)> finding;
  // At the end of each invoice: its summary rows (only when asked for).
  std::function<void(const BodyIdentity&, const std::vector<SummaryRow>&)> summary;
  // After each invoice, for a progress line.
  std::function<void()> invoiceDone;
  // Whether the findings can go nowhere any more: then the file is read
  // no further. Asked after each block, with the file's outcome so far.
  std::function<bool(const FileOutcome&)> halted;
  bool wantSummary = false;
};

struct FileOutcome {
  enum Kind {
    kChecked,     // an ordinary invoice, every body checked
    kSimplified,  // a simplified invoice, recognised and left unchecked
    kUnreadable,  // not read, not XML, not an invoice: message says why
    kHalted,      // left unfinished because the sink halted
  } kind = kChecked;
  std::string message;  // Italian, for kUnreadable
  int readError = 0;    // the system's error number when reading failed
  int invoices = 0;
  int checks = 0;
  int errors = 0;
  int warnings = 0;
  // A signature seen: "CAdES" (a .p7m envelope) or "XAdES" (inside the
  // XML); empty for none.
  std::string signature;
  // A CAdES signature verified over its content; its signer never is.
  bool signatureIntact = false;
  // An Italian VAT number or tax code checked for its form: a pass proves
  // no more than that, which the output says once.
  bool identifiersChecked = false;
};

}  // namespace velmorantis
