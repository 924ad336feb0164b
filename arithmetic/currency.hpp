// The two currencies an amount can be in. An amount is never converted
// from one into the other.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmorantis {

enum class Currency : std::uint8_t { kEuro, kLire };

// Whole units in one unit of the currency: cents in Euro, lire in Lire.
constexpr double unitsPerAmount(Currency currency) {
  return currency == Currency::kEuro ? 100.0 : 1.0;
}

// The largest amount the command line, a list and a register take, in
// whole units: 999.999.999.999,99 Euro or 99.999.999.999.999 Lire.
inline constexpr std::int64_t kMostAmountUnits = 99'999'999'999'999;

// A count of whole units as an amount in currency units.
constexpr double amountOfUnits(std::int64_t units, Currency currency) {
  return static_cast<double>(units) / unitsPerAmount(currency);
}

// The letter shown before every amount: "E" or "L".
constexpr std::string_view currencyLetter(Currency currency) {
  return currency == Currency::kEuro ? "E" : "L";
}

// Its name in a message.
constexpr std::string_view currencyName(Currency currency) {
  return currency == Currency::kEuro ? "Euro" : "Lire";
}

}  // namespace velmorantis
