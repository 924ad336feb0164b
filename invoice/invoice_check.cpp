#include "invoice/invoice_check.hpp"

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "invoice/check_table.hpp"
#include "invoice/file_checks.hpp"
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

// A finding about the file itself.
void fileFinding(FileOutcome& outcome, const InvoiceSink& sink, Finding finding) {
  ++outcome.checks;
  ++(finding.severity == Severity::kError ? outcome.errors : outcome.warnings);
  if (sink.finding) sink.finding(BodyIdentity{}, finding);
}

std::string_view baseName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The bytes of a file counted, and hashed when asked, as they are read.
struct Tally {
  std::uint64_t bytes = 0;
  std::unique_ptr<EVP_MD_CTX, DigestFree> digest;
};

FileOutcome checkFile(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink);

}  // namespace

void beginCallFile(InvoiceReader& reader, std::string_view name) {
  CallChecks& call = reader.call;
  call.file = static_cast<std::uint32_t>(call.names.size());
  call.names.emplace_back(name.empty() ? "(ingresso)" : name);
  call.fileStarts.push_back(call.invoices);
}

FileOutcome checkFileApart(InvoiceReader& reader, std::string_view name, const ByteSource& source,
                           const InvoiceSink& sink, std::string& digest) {
  Tally tally;
  if (reader.compareBytes) {
    tally.digest.reset(EVP_MD_CTX_new());
    if (tally.digest && EVP_DigestInit_ex(tally.digest.get(), EVP_sha256(), nullptr) != 1)
      tally.digest.reset();
  }
  const ByteSource counted = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
    const std::ptrdiff_t count = source(buffer, size);
    if (count > 0) {
      tally.bytes += static_cast<std::uint64_t>(count);
      if (tally.digest)
        EVP_DigestUpdate(tally.digest.get(), buffer, static_cast<std::size_t>(count));
    }
    return count;
  };
  // Before the file's other findings, as the interchange system looks at
  // a name first; a warning only, since files are often checked before
  // they are named.
  const std::string_view base = baseName(name);
  FileOutcome outcome;
  const Finding badName =
      findingOf(Check::kFileName, "file", std::string(base),
                "un nome PaeseCodice_Progressivo.xml (IT01234567890_00001.xml)", true);
  const bool nameFits = base.empty() || fileNameFits(base);
  if (!nameFits && sink.finding) sink.finding(BodyIdentity{}, badName);
  outcome = checkFile(reader, counted, sink);
  if (!base.empty()) {
    ++outcome.checks;
    if (!nameFits) ++outcome.warnings;
  }
  digest.clear();
  if (outcome.kind == FileOutcome::kUnreadable) return outcome;
  if (tally.bytes > kMostFileBytes) {
    fileFinding(outcome, sink,
                findingOf(Check::kFileSize, "file", std::to_string(tally.bytes) + " byte",
                          "al piu' 5 MB (" + std::to_string(kMostFileBytes) + " byte)"));
  } else {
    ++outcome.checks;
  }
  digest.assign(EVP_MAX_MD_SIZE, '\0');
  unsigned int digestSize = 0;
  if (tally.digest &&
      EVP_DigestFinal_ex(tally.digest.get(), reinterpret_cast<unsigned char*>(digest.data()),
                         &digestSize) == 1) {
    digest.resize(digestSize);
  } else {
    digest.clear();
  }
  return outcome;
}

void checkAcrossFiles(InvoiceReader& reader, std::string_view name, const std::string& digest,
                      FileOutcome& outcome, const InvoiceSink& sink) {
  if (outcome.kind == FileOutcome::kUnreadable) return;
  CallChecks& call = reader.call;
  // The interchange system refuses a name, or a content, it has already
  // received; of the files given, an earlier one alike stands in for it.
  const std::string_view base = baseName(name);
  std::string alike;
  if (!base.empty()) {
    const auto named = reader.baseNames.emplace(base, call.file);
    if (!named.second) alike = "lo stesso nome di " + call.names[named.first->second];
  }
  if (!digest.empty()) {
    const auto same = reader.digests.emplace(digest, call.file);
    if (!same.second && alike.empty())
      alike = "gli stessi byte di " + call.names[same.first->second];
  }
  if (call.names.size() > 1) {
    if (alike.empty()) {
      ++outcome.checks;
    } else {
      fileFinding(outcome, sink,
                  findingOf(Check::kFileRepeated, "file", alike, "un file non ancora inviato"));
    }
  }
}

FileOutcome checkInvoice(InvoiceReader& reader, std::string_view name, const ByteSource& source,
                         const InvoiceSink& sink) {
  beginCallFile(reader, name);
  std::string digest;
  FileOutcome outcome = checkFileApart(reader, name, source, sink, digest);
  checkAcrossFiles(reader, name, digest, outcome, sink);
  return outcome;
}

FileOutcome checkInvoice(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink) {
  return checkInvoice(reader, "", source, sink);
}

namespace {

FileOutcome checkFile(InvoiceReader& reader, const ByteSource& source, const InvoiceSink& sink) {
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
    outcome.message = std::string(checkRow(Check::kFileBroken).code) + " file vuoto";
    return outcome;
  }
  if (looksLikeXml(first)) {
    readInvoiceXml(reader.xml, first, ended ? ByteSource{} : source, sink, reader.call, outcome,
                   reader.readAhead);
    return outcome;
  }
  std::string envelope(first);
  if (!ended && !readAll(source, envelope, kMostEnvelopeBytes, outcome)) return outcome;
  std::string message;
  SignatureIntegrity integrity = SignatureIntegrity::kUncheckable;
  const std::optional<std::string> content = envelopedContent(envelope, message, &integrity);
  if (!content) {
    outcome.kind = FileOutcome::kUnreadable;
    outcome.message = std::string(checkRow(Check::kFileBroken).code) + " " + message;
    return outcome;
  }
  outcome.signature = "CAdES";
  outcome.signatureIntact = integrity == SignatureIntegrity::kIntact;
  if (integrity == SignatureIntegrity::kBroken) {
    fileFinding(outcome, sink,
                findingOf(Check::kSignature, "firma",
                          "una firma che non corrisponde al contenuto della busta",
                          "il contenuto com'era quando fu firmato"));
  } else if (integrity == SignatureIntegrity::kIntact) {
    ++outcome.checks;
  }
  readInvoiceXml(reader.xml, *content, ByteSource{}, sink, reader.call, outcome);
  return outcome;
}

}  // namespace

FileOutcome checkInvoice(const ByteSource& source, const InvoiceSink& sink) {
  InvoiceReader reader;
  return checkInvoice(reader, source, sink);
}

}  // namespace velmorantis
