// One file checked as an e-invoice: plain XML (with or without a
// signature inside) or a .p7m envelope, told apart by their first bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/byte_source.hpp"
#include "invoice/invoice_findings.hpp"
#include "invoice/invoice_xml.hpp"

namespace velmorantis {

// What checking keeps from one file to the next: one for a whole call.
struct InvoiceReader {
  XmlParser xml;
  std::string start;  // the first piece of a file
  CallChecks call;
  // Each file's bytes hashed to find two files alike (00002): set when
  // the call has more than one file.
  bool compareBytes = false;
  std::vector<std::array<unsigned char, 32>> digests;  // of the files so far
};

// Reads the file from source to its end, handing each finding to sink.
// Name is the file's as given (empty for standard input): its rule is
// checked, and the findings across files name it.
FileOutcome checkInvoice(InvoiceReader& reader, std::string_view name, const ByteSource& source,
                         const InvoiceSink& sink);
FileOutcome checkInvoice(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink);
// The same for one file alone.
FileOutcome checkInvoice(const ByteSource& source, const InvoiceSink& sink);

}  // namespace velmorantis
