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

InvoiceKeys invoiceKeys(std::string_view issuer, std::string_view number, std::string_view date,
                        bool creditNote, bool art73) {
  std::uint64_t hash = hashed(0xCBF29CE484222325ull, issuer);
  hash = hashed(hashed(hash, "\x1F"), number);
  hash = hashed(hash, creditNote ? "\x1F"
                                   "N"
                                 : "\x1F"
                                   "F");
  InvoiceKeys keys;
  // The lowest bit tells an invoice under Art73 from one without it.
  keys.year = (hashed(hash, date.substr(0, 4)) & ~1ull) | (art73 ? 1 : 0);
  keys.day = art73 ? hashed(hashed(hash,
                                   "\x1F"
                                   "A"),
                            date) &
                         ~1ull
                   : 0;
  keys.art73 = art73;
  return keys;
}

namespace {

// The slot of key, or the empty one where it would go.
std::size_t slotOf(const SeenInvoices& seen, std::uint64_t key) {
  const std::size_t mask = seen.keys.size() - 1;
  std::size_t at = static_cast<std::size_t>(key ^ (key >> 29)) & mask;
  while (seen.keys[at] != 0 && seen.keys[at] != key) at = (at + 1) & mask;
  return at;
}

void insert(SeenInvoices& seen, std::uint64_t key, std::uint32_t ordinal) {
  if (key == 0) key = 2;  // 0 marks an empty slot
  if ((seen.used + 1) * 4 > seen.keys.size() * 3) {
    SeenInvoices grown;
    grown.keys.assign(seen.keys.empty() ? 1024 : seen.keys.size() * 2, 0);
    grown.ordinals.assign(grown.keys.size(), 0);
    for (std::size_t k = 0; k < seen.keys.size(); ++k) {
      if (seen.keys[k] == 0) continue;
      const std::size_t at = slotOf(grown, seen.keys[k]);
      grown.keys[at] = seen.keys[k];
      grown.ordinals[at] = seen.ordinals[k];
    }
    grown.used = seen.used;
    seen = std::move(grown);
  }
  const std::size_t at = slotOf(seen, key);
  if (seen.keys[at] != 0) return;  // the first under a key stays
  seen.keys[at] = key;
  seen.ordinals[at] = ordinal;
  ++seen.used;
}

std::optional<std::uint32_t> find(const SeenInvoices& seen, std::uint64_t key) {
  if (seen.keys.empty()) return std::nullopt;
  if (key == 0) key = 2;
  const std::size_t at = slotOf(seen, key);
  if (seen.keys[at] == 0) return std::nullopt;
  return seen.ordinals[at];
}

}  // namespace

std::optional<std::uint32_t> repeatedInvoice(SeenInvoices& seen, const InvoiceKeys& keys,
                                             std::uint32_t ordinal) {
  // Without Art73 on both, one year is enough; with it on both, one day.
  const std::uint64_t without = keys.year & ~1ull;
  std::optional<std::uint32_t> earlier = find(seen, without);
  const std::optional<std::uint32_t> other = find(seen, keys.art73 ? keys.day : without | 1);
  if (!earlier || (other && *other < *earlier)) earlier = other;
  insert(seen, keys.year, ordinal);
  if (keys.art73) insert(seen, keys.day, ordinal);
  return earlier;
}

}  // namespace velmorantis
