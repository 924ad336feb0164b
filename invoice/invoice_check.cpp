#include "invoice/invoice_check.hpp"

#include <string>

#include "invoice/invoice_xml.hpp"
#include "invoice/signed_envelope.hpp"

namespace velmorantis {

namespace {

constexpr std::size_t kFirstBytes = 64u << 10;

// XML begins with "<", after a byte order mark or blanks at most, in
// UTF-8 or in UTF-16 of either order, which XML tells by the first two
// bytes: a mark, or "<" with a zero byte beside it. An envelope begins
// with DER's tag or base64 letters.
bool looksLikeXml(std::string_view start) {
  std::size_t step = 1;  // bytes a character of the blanks and "<" takes
  std::size_t low = 0;   // where in it the ASCII byte is
  if (start.substr(0, 3) == "\xEF\xBB\xBF") {
    start.remove_prefix(3);
  } else if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") {
    step = 2;
    low = start[0] == '\xFF' ? 0 : 1;
    start.remove_prefix(2);
  } else if (start.size() >= 2 && (start[0] == '\0') != (start[1] == '\0')) {
    step = 2;
    low = start[0] == '\0' ? 1 : 0;
  }
  for (std::size_t at = 0; at + step <= start.size(); at += step) {
    if (step == 2 && start[at + 1 - low] != '\0') return false;
    const char c = start[at + low];
    if (c == '<') return true;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return false;
}

// Reads on into bytes until the end, at most limit in all; false with
// outcome set when reading fails or the limit is passed.
bool readAll(const ByteSource& source, std::string& bytes, std::size_t limit,
             FileOutcome& outcome) {
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kFirstBytes);
    const std::ptrdiff_t count = source(bytes.data() + had, kFirstBytes);
    bytes.resize(had + static_cast<std::size_t>(count > 0 ? count : 0));
    if (count < 0) {
      outcome.kind = FileOutcome::kUnreadable;
      outcome.readError = static_cast<int>(-count);
      return false;
    }
    if (count == 0) return true;
    if (bytes.size() > limit) {
      outcome.kind = FileOutcome::kUnreadable;
      outcome.message = "busta .p7m di oltre " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
}

}  // namespace

FileOutcome checkInvoice(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink) {
  FileOutcome outcome;
  // The first piece whole, so that a slow pipe's first bytes do not decide.
  std::string& start = reader.start;
  if (start.size() < kFirstBytes) start.resize(kFirstBytes);
  std::size_t filled = 0;
  while (filled < kFirstBytes) {
    const std::ptrdiff_t count = source(start.data() + filled, kFirstBytes - filled);
    if (count < 0) {
      outcome.kind = FileOutcome::kUnreadable;
      outcome.readError = static_cast<int>(-count);
      return outcome;
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  const bool ended = filled < kFirstBytes;
  const std::string_view first(start.data(), filled);
  if (first.empty()) {
    outcome.kind = FileOutcome::kUnreadable;
    outcome.message = "file vuoto";
    return outcome;
  }
  if (looksLikeXml(first)) {
    readInvoiceXml(reader.xml, first, ended ? ByteSource{} : source, sink, outcome);
    return outcome;
  }
  std::string envelope(first);
  if (!ended && !readAll(source, envelope, kMostEnvelopeBytes, outcome)) return outcome;
  std::string message;
  const std::optional<std::string> content = envelopedContent(envelope, message);
  if (!content) {
    outcome.kind = FileOutcome::kUnreadable;
    outcome.message = message;
    return outcome;
  }
  outcome.signature = "CAdES";
  readInvoiceXml(reader.xml, *content, ByteSource{}, sink, outcome);
  return outcome;
}

FileOutcome checkInvoice(const ByteSource& source, const InvoiceSink& sink) {
  InvoiceReader reader;
  return checkInvoice(reader, source, sink);
}

}  // namespace velmorantis
