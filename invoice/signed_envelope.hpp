// The XML inside a CAdES envelope (a .p7m): the signed content read out
// of the CMS structure, without verifying the signature.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmorantis {

// The most a .p7m may hold: it is read whole, unlike plain XML.
inline constexpr std::size_t kMostEnvelopeBytes = 64u << 20;

// The content of a CMS SignedData in DER, or in base64 of it (with or
// without "-----BEGIN" lines); an envelope signed again inside is
// opened too. Empty with message (Italian) when there is none.
std::optional<std::string> envelopedContent(std::string_view bytes, std::string& message);

// Decodes base64, blanks and line ends skipped; empty when another byte
// or a misplaced "=" is met.
std::optional<std::string> decodedBase64(std::string_view text);

}  // namespace velmorantis
