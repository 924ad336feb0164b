// An invoice's XML read as a stream: each block of each body handed to
// the checks as it closes, nothing kept of the blocks already checked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/byte_source.hpp"
#include "invoice/file_checks.hpp"
#include "invoice/invoice_findings.hpp"

struct XML_ParserStruct;  // expat's, seen only by the reader

namespace velmorantis {

// Expat's parser, made once and reset for each file: many small files
// would otherwise each pay for making and freeing one.
struct XmlParser {
  XML_ParserStruct* parser = nullptr;
  XmlParser() = default;
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;
};

// The most an element's text or any other single piece of the file may
// hold: far above any figure or attachment of a real invoice, and what
// the reader's memory is bounded by.
inline constexpr std::size_t kMostPieceBytes = 16u << 20;
// The deepest elements may nest: an invoice with a signature inside
// needs about fifteen.
inline constexpr int kMostDepth = 64;

// The format's faults listed in a file before the list stops (00201).
inline constexpr int kMostFormatFaults = 50;

// An invoice as the check of repeated numbers sees it: its keys, and its
// number and year as a finding names them.
struct RepeatKey {
  InvoiceKeys keys;
  std::string number;
  std::string year;
};

// What the checks of a file take from the whole call.
struct CallChecks {
  std::string today;                      // the date in Italy, AAAA-MM-GG; empty: no 00403
  SeenInvoices seen;                      // every invoice of the call so far
  std::uint32_t invoices = 0;             // of the call so far, to number them
  std::vector<std::uint32_t> fileStarts;  // of each file, its first invoice's number
  std::uint32_t file = 0;                 // the file being read, from 0
  std::vector<std::string> names;         // of the files read so far, this one last
  // Where set, a file is checked apart from the call: each invoice's
  // check of repeated numbers is handed here, where its finding would go
  // among the others (no key: a number, date or kind missing), and the
  // call makes it in order with repeatedFinding.
  std::function<void(const BodyIdentity&, const std::optional<RepeatKey>&)> repeatLater;
};

// The finding of a number repeated from an earlier invoice of the call,
// for each invoice in the call's order (the file's start already noted
// in call), with whether the earlier one is of the same file.
struct RepeatedNumber {
  Finding finding;
  bool sameFile = false;
};
std::optional<RepeatedNumber> repeatedFinding(CallChecks& call,
                                              const std::optional<RepeatKey>& key);

// Reads the XML that begins with start and goes on with the bytes of
// rest, checking every body; the outcome's counts, kind and message are
// set. With readAhead, where there are threads, rest is read and parsed
// by a thread of its own, ahead of the checks by a few blocks: only for
// a source that nothing else reads and whose bytes no one awaits.
void readInvoiceXml(XmlParser& kept, std::string_view start, const ByteSource& rest,
                    const InvoiceSink& sink, CallChecks& call, FileOutcome& outcome,
                    bool readAhead = false);

}  // namespace velmorantis
