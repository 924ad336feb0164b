// One file checked as an e-invoice: plain XML (with or without a
// signature inside) or a .p7m envelope, told apart by their first bytes.
#pragma once

#include "invoice/byte_source.hpp"
#include "invoice/invoice_findings.hpp"

namespace velmorantis {

// Reads the file from source to its end, handing each finding to sink.
FileOutcome checkInvoice(const ByteSource& source, const InvoiceSink& sink);

}  // namespace velmorantis
