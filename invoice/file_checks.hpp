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

// One invoice as the duplicate checks see it: which file and body, and
// what the rules compare beside its key.
struct SeenInvoice {
  std::uint32_t file = 0;   // from 0, in the order of the call
  std::uint32_t body = 0;   // from 1, in the order of the file
  std::uint32_t date = 0;   // AAAAMMGG
  bool creditNote = false;  // TD04
  bool art73 = false;
};

// The invoices met so far, by a hash of who issued them, their number and
// their year: 24 bytes for each, nothing of their texts, so that a lotto
// of millions of invoices stays small. Two keys of one hash are taken for
// one (about one chance in 10^10 for a million invoices).
struct SeenInvoices {
  struct Slot {
    std::uint64_t key = 0;  // 0: empty
    SeenInvoice invoice;
  };
  std::vector<Slot> slots;
  std::size_t used = 0;
};

// The key of an invoice: issuer (IdPaese and IdCodice), Numero and the
// year of its Data.
std::uint64_t invoiceKey(std::string_view issuer, std::string_view number, std::string_view year);

// Notes the invoice under key, and returns an earlier one it repeats:
// the same key, both credit notes or neither, and, when both have Art73,
// the same date.
std::optional<SeenInvoice> repeatedInvoice(SeenInvoices& seen, std::uint64_t key,
                                           const SeenInvoice& invoice);

}  // namespace velmorantis
