// One file checked as an e-invoice: plain XML (with or without a
// signature inside) or a .p7m envelope, told apart by their first bytes.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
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
  // The next file may be read ahead of its checks (readInvoiceXml): set
  // by the caller for a file that nothing else reads, file by file.
  bool readAhead = false;
  // The files so far by their own names and by their bytes' SHA-256.
  std::unordered_map<std::string, std::size_t> baseNames;
  std::unordered_map<std::string, std::size_t> digests;
};

// Reads the file from source to its end, handing each finding to sink.
// Name is the file's as given (empty for standard input): its rule is
// checked, and the findings across files name it.
FileOutcome checkInvoice(InvoiceReader& reader, std::string_view name, const ByteSource& source,
                         const InvoiceSink& sink);
FileOutcome checkInvoice(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink);
// The same in two steps, so that files may be read side by side: first
// the file apart, in a reader of its own whose call has repeatLater set
// (digest: its bytes' SHA-256 where compareBytes, else empty); then, in
// the order of the call and in its reader, beginCallFile before the
// repeated numbers the file handed over are made (repeatedFinding), and
// checkAcrossFiles after them.
FileOutcome checkFileApart(InvoiceReader& reader, std::string_view name, const ByteSource& source,
                           const InvoiceSink& sink, std::string& digest);
void beginCallFile(InvoiceReader& reader, std::string_view name);
void checkAcrossFiles(InvoiceReader& reader, std::string_view name, const std::string& digest,
                      FileOutcome& outcome, const InvoiceSink& sink);
// The same for one file alone.
FileOutcome checkInvoice(const ByteSource& source, const InvoiceSink& sink);

}  // namespace velmorantis
