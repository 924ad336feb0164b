#include "invoice/file_checks.hpp"

#include "text/ascii.hpp"

namespace velmorantis {

namespace {

constexpr bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isAlphanumeric(char c) {
  return isAsciiDigit(c) || isCapital(c) || (c >= 'a' && c <= 'z');
}

bool allAlphanumeric(std::string_view text) {
  for (char c : text) {
    if (!isAlphanumeric(c)) return false;
  }
  return true;
}

// FNV-1a: a 0 is never returned, as it marks an empty slot.
std::uint64_t hashed(std::uint64_t hash, std::string_view text) {
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

bool fileNameFits(std::string_view name) {
  // The extension in either case: a name is often written by hand.
  std::string_view stem;
  for (std::string_view extension : {".xml", ".XML", ".xml.p7m", ".XML.P7M", ".zip", ".ZIP"}) {
    if (name.size() > extension.size() && name.ends_with(extension))
      stem = name.substr(0, name.size() - extension.size());
  }
  const std::size_t bar = stem.rfind('_');
  if (bar == std::string_view::npos || bar < 2) return false;
  const std::string_view country = stem.substr(0, 2);
  const std::string_view code = stem.substr(2, bar - 2);
  const std::string_view progressive = stem.substr(bar + 1);
  if (!isCapital(country[0]) || !isCapital(country[1])) return false;
  const bool italian = country == "IT";
  const std::size_t fewest = italian ? 11 : 2;
  const std::size_t most = italian ? 16 : 28;
  return code.size() >= fewest && code.size() <= most && allAlphanumeric(code) &&
         !progressive.empty() && progressive.size() <= 5 && allAlphanumeric(progressive);
}

std::uint64_t invoiceKey(std::string_view issuer, std::string_view number, std::string_view year) {
  std::uint64_t hash = hashed(0xCBF29CE484222325ull, issuer);
  hash = hashed(hashed(hash, "\x1F"), number);
  hash = hashed(hashed(hash, "\x1F"), year);
  return hash == 0 ? 1 : hash;
}

std::optional<SeenInvoice> repeatedInvoice(SeenInvoices& seen, std::uint64_t key,
                                           const SeenInvoice& invoice) {
  // Open addressing, kept at most half full.
  if ((seen.used + 1) * 2 > seen.slots.size()) {
    std::vector<SeenInvoices::Slot> old = std::move(seen.slots);
    seen.slots.assign(old.empty() ? 1024 : old.size() * 2, {});
    const std::size_t mask = seen.slots.size() - 1;
    for (const SeenInvoices::Slot& slot : old) {
      if (slot.key == 0) continue;
      std::size_t at = static_cast<std::size_t>(slot.key) & mask;
      while (seen.slots[at].key != 0) at = (at + 1) & mask;
      seen.slots[at] = slot;
    }
  }
  const std::size_t mask = seen.slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(key) & mask;
  std::optional<SeenInvoice> repeated;
  for (; seen.slots[at].key != 0; at = (at + 1) & mask) {
    const SeenInvoices::Slot& slot = seen.slots[at];
    if (slot.key != key) continue;
    const SeenInvoice& earlier = slot.invoice;
    if (earlier.creditNote != invoice.creditNote) continue;
    if (earlier.art73 && invoice.art73 && earlier.date != invoice.date) continue;
    // The first of them, whatever the order of the slots.
    const bool first = !repeated || earlier.file < repeated->file ||
                       (earlier.file == repeated->file && earlier.body < repeated->body);
    if (first) repeated = earlier;
  }
  seen.slots[at] = {key, invoice};
  ++seen.used;
  return repeated;
}

}  // namespace velmorantis
