// One file checked as an e-invoice: plain XML (with or without a
// signature inside) or a .p7m envelope, told apart by their first bytes.
#pragma once

#include <string>

#include "invoice/byte_source.hpp"
#include "invoice/invoice_findings.hpp"
#include "invoice/invoice_xml.hpp"

namespace velmorantis {

// What checking keeps from one file to the next: one for a whole call.
struct InvoiceReader {
  XmlParser xml;
  std::string start;  // the first piece of a file
};

// Reads the file from source to its end, handing each finding to sink.
FileOutcome checkInvoice(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink);
// The same for one file alone.
FileOutcome checkInvoice(const ByteSource& source, const InvoiceSink& sink);

}  // namespace velmorantis
