// Italian VAT numbers (partita IVA) and tax codes (codice fiscale) tested
// for their shape and check character. Only the tax registry knows whether
// a code was ever issued: a fault here proves a code invalid, a pass
// proves nothing more.
#pragma once

#include <string_view>

namespace velmorantis {

enum class IdentifierFault {
  kNone,
  kShape,       // wrong length, or a character not allowed at its place
  kCheckDigit,  // the shape is right, the last character is not the one computed
};

// A partita IVA: 11 digits, the last a Luhn check digit over the first ten.
IdentifierFault vatNumberFault(std::string_view code);

// A codice fiscale: 11 digits as a partita IVA (companies and bodies), or
// 16 characters for a person, where letters may stand for digits at the
// places of the birth date and town (omocodia).
IdentifierFault taxCodeFault(std::string_view code);

}  // namespace velmorantis
