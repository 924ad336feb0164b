/*
 * Decides whether a file's name has the required form, and finds invoices that repeat an earlier
 * one. An invoice's identity becomes one or two text keys, which are looked up in a hash table
 * owned by the caller and then added to it. The table appends the keys' bytes to one string and
 * its slots refer to them by offset, so growth of either leaves the slots valid. Invoices must
 * come in rising order of ordinal, because the first entry under a key is kept as the earliest.
 */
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

}  // namespace

bool fileNameFits(std::string_view name) {
  // The extension in either case: a name is often written by hand.
  std::string_view stem;
  // No name can end in two of these, so their order is free. With none of them stem stays empty,
  // and the search for the bar fails.
  for (std::string_view extension : {".xml", ".XML", ".xml.p7m", ".XML.P7M", ".zip", ".ZIP"}) {
    if (name.size() > extension.size() && name.ends_with(extension))
      stem = name.substr(0, name.size() - extension.size());
  }
  const std::size_t bar = stem.rfind('_');
  // A bar before position 2 would make the unsigned bar - 2 below wrap.
  if (bar == std::string_view::npos || bar < 2) return false;
  const std::string_view country = stem.substr(0, 2);
  const std::string_view code = stem.substr(2, bar - 2);
  const std::string_view progressive = stem.substr(bar + 1);
  if (!isCapital(country[0]) || !isCapital(country[1])) return false;
  const bool italian = country == "IT";
  // IT01234567890_00001.xml has its bar at 13, which leaves a code of 11 characters, the fewest
  // for IT, and a progressive of 5, the most allowed.
  const std::size_t fewest = italian ? 11 : 2;
  const std::size_t most = italian ? 16 : 28;
  return code.size() >= fewest && code.size() <= most && allAlphanumeric(code) &&
         !progressive.empty() && progressive.size() <= 5 && allAlphanumeric(progressive);
}

InvoiceKeys invoiceKeys(std::string_view issuer, std::string_view number, std::string_view date,
                        bool creditNote, bool art73) {
  // Unit separators between the parts: none of them may hold one.
  std::string base;
  base.append(issuer).append(1, '\x1F').append(number).append(1, '\x1F');
  base += creditNote ? 'N' : 'F';
  InvoiceKeys keys;
  // The Art73 mark must stay the last character, since repeatedInvoice overwrites it to look up
  // the other kind.
  keys.year = base + '\x1F' + std::string(date.substr(0, 4)) + '\x1F' + (art73 ? 'A' : '-');
  if (art73) keys.day = base + '\x1F' + std::string(date);
  keys.art73 = art73;
  return keys;
}

namespace {

// FNV-1a, never 0, which marks an empty slot.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash == 0 ? 1 : hash;
}

std::string_view textOf(const SeenInvoices& seen, const SeenInvoices::Slot& slot) {
  return std::string_view(seen.texts).substr(static_cast<std::size_t>(slot.at), slot.length);
}

// The slot of key, or the empty one where it would go.
std::size_t slotOf(const SeenInvoices& seen, std::string_view key, std::uint64_t hash) {
  // The mask works because the number of slots is a power of two. The table must have slots, and
  // at least one empty, or the search would not end.
  const std::size_t mask = seen.slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
  while (seen.slots[at].hash != 0 &&
         (seen.slots[at].hash != hash || textOf(seen, seen.slots[at]) != key))
    at = (at + 1) & mask;
  return at;
}

void grow(SeenInvoices& seen) {
  std::vector<SeenInvoices::Slot> old = std::move(seen.slots);
  // Doubling from 1024 keeps the size a power of two. Places depend on the size, so each used slot
  // is placed anew.
  seen.slots.assign(old.empty() ? 1024 : old.size() * 2, {});
  const std::size_t mask = seen.slots.size() - 1;
  for (const SeenInvoices::Slot& slot : old) {
    if (slot.hash == 0) continue;
    // The keys are all different: the first free slot from its place.
    std::size_t at = static_cast<std::size_t>(slot.hash ^ (slot.hash >> 29)) & mask;
    while (seen.slots[at].hash != 0) at = (at + 1) & mask;
    seen.slots[at] = slot;
  }
}

void insert(SeenInvoices& seen, std::string_view key, std::uint32_t ordinal) {
  // Growing comes before the search, as it moves the slots. With 1024 slots, 768 keys fit and the
  // next new one doubles the table.
  if ((seen.used + 1) * 4 > seen.slots.size() * 3) grow(seen);
  const std::uint64_t hash = hashOf(key);
  SeenInvoices::Slot& slot = seen.slots[slotOf(seen, key, hash)];
  if (slot.hash != 0) return;  // the first under a key stays
  slot = {hash, seen.texts.size(), static_cast<std::uint32_t>(key.size()), ordinal};
  seen.texts.append(key);
  ++seen.used;
}

std::optional<std::uint32_t> find(const SeenInvoices& seen, std::string_view key) {
  if (seen.slots.empty()) return std::nullopt;
  const SeenInvoices::Slot& slot = seen.slots[slotOf(seen, key, hashOf(key))];
  if (slot.hash == 0) return std::nullopt;
  return slot.ordinal;
}

}  // namespace

std::optional<std::uint32_t> repeatedInvoice(SeenInvoices& seen, const InvoiceKeys& keys,
                                             std::uint32_t ordinal) {
  // Without Art73 on both, one year is enough; with it on both, one day.
  std::string withoutArt73 = keys.year;
  withoutArt73.back() = '-';
  std::string withArt73 = keys.year;
  withArt73.back() = 'A';
  std::optional<std::uint32_t> earlier = find(seen, withoutArt73);
  // With Art73 an earlier invoice that has it too must share the day; without it, any in the same
  // year will do.
  const std::optional<std::uint32_t> other = find(seen, keys.art73 ? keys.day : withArt73);
  if (!earlier || (other && *other < *earlier)) earlier = other;
  // Added only after both searches, or the invoice would find itself.
  insert(seen, keys.year, ordinal);
  if (keys.art73) insert(seen, keys.day, ordinal);
  return earlier;
}

}  // namespace velmorantis
