// E-invoices checked before they are sent: each file named on the command
// line ("-" for standard input) read and checked, the findings written as
// lines or CSV, a progress line on a terminal for a long call.
#pragma once

#include <string>
#include <vector>

namespace velmorantis {

struct InvoiceRequest {
  std::vector<std::string> files;
  bool csv = false;      // the findings as CSV records
  bool summary = false;  // each body's summary as its lines give it
  std::string today;     // AAAA-MM-GG for a test; empty: today in Italy
  // Threads that read files side by side where there are any: 0 for one
  // a core, 1 for none (the files are read one by one all the same).
  unsigned workers = 0;
};

// Checks the files, reading "-" from in, writing to out and err. The exit
// status: 0 when every check passed (warnings allowed), 1 when one failed
// or a write failed, 2 when a file could not be read or is no invoice.
int checkInvoices(const InvoiceRequest& request, int in, int out, int err);

}  // namespace velmorantis
