// An invoice's XML read as a stream: each block of each body handed to
// the checks as it closes, nothing kept of the blocks already checked.
#pragma once

#include <string_view>

#include "invoice/byte_source.hpp"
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

// Reads the XML that begins with start and goes on with the bytes of
// rest, checking every body; the outcome's counts, kind and message are
// set.
void readInvoiceXml(XmlParser& kept, std::string_view start, const ByteSource& rest,
                    const InvoiceSink& sink, FileOutcome& outcome);

}  // namespace velmorantis
