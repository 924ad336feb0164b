// The checks of a file as a file (its name, its size) and across the
// files and invoices checked together: the interchange system compares
// with what it has already received, which a file alone cannot see, so
// the files of one call stand in for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmorantis {

// The most bytes a file may have on the usual channels (5 MB, taken as
// 5,000,000 so that no file that passes is over the limit however the
// channel counts).
inline constexpr std::uint64_t kMostFileBytes = 5'000'000;

// The rule of the name: country, fiscal code, "_", progressive, extension
// (IT01234567890_00001.xml, .xml.p7m, or .zip for an archive). Name is
// the file's own name, without its folder.
bool fileNameFits(std::string_view name);

// The keys of an invoice for the checks of repeated numbers: issuer
// (IdPaese and IdCodice), Numero, the year of Data and whether it is a
// credit note (TD04 only repeats TD04); with Art73 the full date too.
struct InvoiceKeys {
  std::uint64_t year = 0;
  std::uint64_t day = 0;  // for Art73 alone
  bool art73 = false;
};
InvoiceKeys invoiceKeys(std::string_view issuer, std::string_view number, std::string_view date,
                        bool creditNote, bool art73);

// The invoices met so far, by hashes of their keys and nothing of their
// texts, 12 bytes a slot in a table at most three quarters full, so that
// a lotto of a million invoices holds about 16 MB. Two keys of one hash
// are taken for one (about one chance in 10^7 for a million invoices).
struct SeenInvoices {
  std::vector<std::uint64_t> keys;      // 0 for an empty slot
  std::vector<std::uint32_t> ordinals;  // of the invoice under each key
  std::size_t used = 0;
};

// Notes the invoice numbered ordinal (from 0, across the call) under its
// keys, and returns the first earlier one it repeats: the same issuer,
// number, year and kind, and, when both have Art73, the same date.
std::optional<std::uint32_t> repeatedInvoice(SeenInvoices& seen, const InvoiceKeys& keys,
                                             std::uint32_t ordinal);

}  // namespace velmorantis
