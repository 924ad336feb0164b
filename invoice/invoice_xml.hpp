// An invoice's XML read as a stream: each block of each body handed to
// the checks as it closes, nothing kept of the blocks already checked.
#pragma once

#include <string_view>

#include "invoice/byte_source.hpp"
#include "invoice/invoice_findings.hpp"

namespace velmorantis {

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
void readInvoiceXml(std::string_view start, const ByteSource& rest, const InvoiceSink& sink,
                    FileOutcome& outcome);

}  // namespace velmorantis
