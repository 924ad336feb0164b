// The checks of a file as a file (its name, its size) and across the
// files and invoices checked together: the interchange system compares
// with what it has already received, which a file alone cannot see, so
// the files of one call stand in for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
// Each key is the bytes of its parts, so two invoices are taken for one
// only when those are the same.
struct InvoiceKeys {
  std::string year;  // issuer, number, kind, year and whether Art73
  std::string day;   // issuer, number, kind and date, for Art73 alone
  bool art73 = false;
};
InvoiceKeys invoiceKeys(std::string_view issuer, std::string_view number, std::string_view date,
                        bool creditNote, bool art73);

// The invoices met so far: each key's bytes once in one block, and a table
// at most three quarters full of their hashes, places and invoices (24
// bytes a slot), so that a lotto of a million invoices holds about 80 MB.
// A hash only finds the candidates: the bytes decide.
struct SeenInvoices {
  struct Slot {
    std::uint64_t hash = 0;     // 0 for an empty slot
    std::uint64_t at = 0;       // where the key's bytes begin in texts
    std::uint32_t length = 0;   // how many there are
    std::uint32_t ordinal = 0;  // of the invoice under the key
  };
  std::string texts;
  std::vector<Slot> slots;
  std::size_t used = 0;
};

// Notes the invoice numbered ordinal (from 0, across the call) under its
// keys, and returns the first earlier one it repeats: the same issuer,
// number, year and kind, and, when both have Art73, the same date.
std::optional<std::uint32_t> repeatedInvoice(SeenInvoices& seen, const InvoiceKeys& keys,
                                             std::uint32_t ordinal);

}  // namespace velmorantis
