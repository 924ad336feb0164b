/*
 * Takes the document out of a signed envelope and, when asked, tells how its signatures fare.
 * envelopedContent brings the input to DER, then calls signedContent again as long as what comes
 * out is itself DER. The integrity starts as intact and each level can only worsen it; the message
 * is set by the step that fails.
 */
#include "invoice/signed_envelope.hpp"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <memory>

namespace velmorantis {

namespace {

// DER begins every structure with a SEQUENCE tag.
constexpr unsigned char kDerSequence = 0x30;
// An envelope inside an envelope inside... no signer goes beyond a few.
constexpr int kMostEnvelopes = 4;

// Takes both the standard alphabet and the URL-safe one, which writes - and _ for + and /.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Looks at the first byte alone. That is enough to tell DER from its base64 text, which begins
// with M, and from XML, which does not begin with 0x30.
bool isDer(std::string_view bytes) {
  return !bytes.empty() && static_cast<unsigned char>(bytes.front()) == kDerSequence;
}

// The lines of the text without the armour lines ("-----BEGIN PKCS7-----").
std::string withoutArmour(std::string_view text) {
  std::string body;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // base64Value takes dashes and letters, so an armour line left in would be decoded as data.
    if (line.substr(0, 5) != "-----") body.append(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return body;
}

struct CmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};

// Whether the signatures of cms verify over its content with the
// certificates it carries, none of them checked against an authority.
SignatureIntegrity integrityOf(CMS_ContentInfo* cms) {
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  if (signers == nullptr || sk_CMS_SignerInfo_num(signers) == 0)
    return SignatureIntegrity::kUncheckable;
  const int verified =
      CMS_verify(cms, nullptr, nullptr, nullptr, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY);
  // Read before the queue is cleared: only this reason tells a missing certificate from a
  // signature that does not verify.
  const unsigned long error = ERR_peek_last_error();
  ERR_clear_error();
  if (verified == 1) return SignatureIntegrity::kIntact;
  return ERR_GET_REASON(error) == CMS_R_SIGNER_CERTIFICATE_NOT_FOUND
             ? SignatureIntegrity::kUncheckable
             : SignatureIntegrity::kBroken;
}

// The content of one DER SignedData.
std::optional<std::string> signedContent(std::string_view der, std::string& message,
                                         SignatureIntegrity* integrity) {
  // A pointer of its own, because d2i_CMS_ContentInfo moves it past what it has read.
  const auto* at = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(
      d2i_CMS_ContentInfo(nullptr, &at, static_cast<long>(der.size())));
  ERR_clear_error();
  if (!cms) {
    message = "busta .p7m non leggibile: non e' una struttura CMS in DER";
    return std::nullopt;
  }
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
    message = "busta .p7m non leggibile: non contiene dati firmati (SignedData)";
    return std::nullopt;
  }
  ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
  if (content == nullptr || *content == nullptr) {
    message = "busta .p7m senza il documento: la firma e' staccata dal file";
    return std::nullopt;
  }
  if (integrity != nullptr && *integrity != SignatureIntegrity::kBroken) {
    const SignatureIntegrity own = integrityOf(cms.get());
    // The worst level wins: an uncheckable outer envelope with a broken one inside ends as broken,
    // while an intact one changes nothing.
    if (own != SignatureIntegrity::kIntact) *integrity = own;
  }
  // Copied out, since the content belongs to cms and is freed with it on return.
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*content)),
                     static_cast<std::size_t>(ASN1_STRING_length(*content)));
}

}  // namespace

std::optional<std::string> decodedBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int count = 0;
  bool padded = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int value = base64Value(c);
    if (value < 0 || padded) return std::nullopt;
    // Bits already written out may run off the top. For TWE= the count goes 6, then 12, giving M
    // and leaving 4, then 10, giving a and leaving 2 unused.
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

std::optional<std::string> envelopedContent(std::string_view bytes, std::string& message,
                                            SignatureIntegrity* integrity) {
  if (integrity != nullptr) *integrity = SignatureIntegrity::kIntact;
  std::string decoded;
  if (!isDer(bytes)) {
    const std::optional<std::string> base64 = decodedBase64(withoutArmour(bytes));
    if (!base64 || !isDer(*base64)) {
      message = "busta .p7m non leggibile: ne' DER ne' base64 di una struttura CMS";
      return std::nullopt;
    }
    decoded = *base64;
    // decoded is declared outside the block so that this view stays valid for signedContent.
    bytes = decoded;
  }
  std::optional<std::string> content = signedContent(bytes, message, integrity);
  for (int depth = 1; content && isDer(*content); ++depth) {
    // The first envelope was opened before the loop, so four are opened in all and a fifth is
    // refused.
    if (depth >= kMostEnvelopes) {
      message = "busta .p7m con oltre " + std::to_string(kMostEnvelopes) + " buste una nell'altra";
      return std::nullopt;
    }
    content = signedContent(*content, message, integrity);
  }
  return content;
}

}  // namespace velmorantis
