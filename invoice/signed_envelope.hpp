// The XML inside a CAdES envelope (a .p7m): the signed content read out
// of the CMS structure, without verifying the signature.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmorantis {

// The most a .p7m may hold: it is read whole, unlike plain XML.
inline constexpr std::size_t kMostEnvelopeBytes = 64u << 20;

// Whether each signature of an envelope (and of every envelope inside it)
// verifies over its content. The signer's certificate is taken as the
// envelope holds it, never checked against an authority: this proves the
// content unchanged since signing, not who signed it.
enum class SignatureIntegrity {
  kIntact,
  kBroken,       // a signature does not verify over the content
  kUncheckable,  // no signer's certificate in the envelope, or none signed
};

// The content of a CMS SignedData in DER, or in base64 of it (with or
// without "-----BEGIN" lines); an envelope signed again inside is
// opened too. Empty with message (Italian) when there is none. The
// integrity of the signatures is set when asked for.
std::optional<std::string> envelopedContent(std::string_view bytes, std::string& message,
                                            SignatureIntegrity* integrity = nullptr);

// Decodes base64, blanks and line ends skipped; empty when another byte
// or a misplaced "=" is met.
std::optional<std::string> decodedBase64(std::string_view text);

}  // namespace velmorantis
