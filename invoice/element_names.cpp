#include "invoice/element_names.hpp"

namespace velmorantis {

namespace {

// Open addressing over a few of the name's bytes and its length: the
// format's names differ there nearly always, and a hit is compared whole.
constexpr std::size_t kSlots = 1024;
static_assert(kElementNames.size() * 3 < kSlots, "the table of names is too full");

constexpr std::size_t slotOf(std::string_view name) {
  const std::size_t n = name.size();
  if (n == 0) return 0;
  const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(name[at]) & 0xFF; };
  return (n * 131 + byte(0) * 7 + byte(n - 1) * 31 + byte(n / 2) * 17 + byte(n - n / 4 - 1)) %
         kSlots;
}

constexpr auto kSlotNames = [] {
  std::array<std::uint16_t, kSlots> slots{};
  slots.fill(kUnknownName);
  for (std::size_t k = 0; k < kElementNames.size(); ++k) {
    std::size_t slot = slotOf(kElementNames[k]);
    while (slots[slot] != kUnknownName) slot = (slot + 1) % kSlots;
    slots[slot] = static_cast<std::uint16_t>(k);
  }
  return slots;
}();

constexpr std::uint16_t lookedUp(std::string_view name) {
  for (std::size_t slot = slotOf(name);; slot = (slot + 1) % kSlots) {
    const std::uint16_t number = kSlotNames[slot];
    if (number == kUnknownName || kElementNames[number] == name) return number;
  }
}

// Every name finds its own number, and a name that is not the format's
// (one of a letter's difference, cut short, in another case) none.
constexpr bool lookupHolds() {
  for (std::size_t k = 0; k < kElementNames.size(); ++k) {
    if (lookedUp(kElementNames[k]) != k) return false;
  }
  for (std::string_view other : {"", "Dati", "datiGenerali", "DatiGeneraliDocument",
                                 "DettaglioLinea", "AliquotaIva", "Signature", "NumeroCivic0"}) {
    if (lookedUp(other) != kUnknownName) return false;
  }
  return true;
}
static_assert(lookupHolds(), "the table of names finds a wrong number");

}  // namespace

std::uint16_t elementNameNumber(std::string_view name) { return lookedUp(name); }

}  // namespace velmorantis
