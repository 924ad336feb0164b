/*
 * Checks the invoice reader from end to end: invoices are built in memory, passed through
 * checkInvoice, and the printed lines compared letter by letter, so the order, wording and counts
 * of the findings are all fixed here. Input comes as a ByteSource, often put together from
 * repeated pieces, so a file of 100 MB costs little memory. The function checked stands in for the
 * command line: its sink gathers findings and summary rows while the reader runs, and the outcome
 * decides the last line. Signed files are made on the spot with OpenSSL, so no key or certificate
 * is stored. A change of any message must be matched in the texts expected here.
 */
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "invoice/finding_text.hpp"
#include "invoice/invoice_check.hpp"
#include "support/invoice_fixtures.hpp"

namespace velmorantis {
namespace {

using support::Body;
using support::correctBody;
using support::invoiceXml;

// Pieces of text, each given a number of times, read without ever being
// held whole: a file of any size in a few bytes of memory. A "{n}" in a
// piece is its count, from 1, so that repeated invoices differ.
struct Piece {
  // An empty text gives no bytes and the source moves on, so a single empty piece is an empty
  // file.
  std::string text;
  std::size_t times = 1;
};

// The position lives behind a shared_ptr, so copies of the returned source go on from one place
// and not each from the start. A source therefore serves one reading: a test that runs the same
// file twice calls this twice.
ByteSource piecesSource(std::vector<Piece> pieces) {
  struct At {
    std::vector<Piece> pieces;
    // Where the next byte comes from: the piece, how many times it has been given in full, and the
    // bytes already given of this repetition.
    std::size_t piece = 0, time = 0, offset = 0;
    std::string text;  // the piece's text this time
  };
  auto at = std::make_shared<At>(At{std::move(pieces)});
  return [at](char* buffer, std::size_t size) -> std::ptrdiff_t {
    std::size_t filled = 0;
    // Goes on over the ends of pieces until the buffer is full, so a short count comes only at the
    // end of the last piece. The call after that fills nothing and returns 0, the end of the file.
    while (filled < size && at->piece < at->pieces.size()) {
      const Piece& piece = at->pieces[at->piece];
      // The text is made only when a repetition begins. A call that resumes inside one must go on
      // with the same text, or the offset would point into another.
      if (at->offset == 0) {
        at->text = piece.text;
        const std::size_t mark = at->text.find("{n}");
        // Only the first mark in the text is replaced. The time counts from 0, hence the 1 added:
        // "FT/{n}" given three times reads FT/1, FT/2, FT/3.
        if (mark != std::string::npos) at->text.replace(mark, 3, std::to_string(at->time + 1));
      }
      const std::string& text = at->text;
      // The smaller of the room left and the text left. With a buffer of 10 and a piece of 4 bytes
      // the counts are 4, 4 and 2, and the next call starts at offset 2.
      const std::size_t count = std::min(size - filled, text.size() - at->offset);
      text.copy(buffer + filled, count, at->offset);
      filled += count;
      at->offset += count;
      if (at->offset == text.size()) {
        at->offset = 0;
        // Repetitions done: the next piece starts again from time 0, so its own "{n}" counts from
        // 1.
        if (++at->time >= piece.times) {
          at->time = 0;
          ++at->piece;
        }
      }
    }
    return static_cast<std::ptrdiff_t>(filled);
  };
}

// The lines the command line prints for a file: its findings, then its
// outcome or why it could not be read. Halt: after how many findings the
// output fails (0: never); readAhead: the file read ahead of its checks.
std::string checked(const ByteSource& source, bool csv = false, bool summary = false,
                    bool readAhead = false, std::size_t halt = 0) {
  std::string out;
  std::size_t findings = 0;
  InvoiceSink sink;
  // Left unset when halt is 0. Otherwise it reads the count that the finding callback raises, so
  // with halt 1 it answers true from the first finding on.
  if (halt > 0) sink.halted = [&](const FileOutcome&) { return findings >= halt; };
  sink.finding = [&](const BodyIdentity& body, const Finding& finding) {
    ++findings;
    out += csv ? findingRecord("f.xml", body, finding) : findingLine("f.xml", body, finding);
  };
  // The summary callback is always set; this flag is what asks the reader for the rows.
  sink.wantSummary = summary;
  sink.summary = [&](const BodyIdentity& body, const std::vector<SummaryRow>& rows) {
    for (const SummaryRow& row : rows) {
      // As text a row is one line; as CSV it is several records, one for each figure compared,
      // such as ImponibileImporto and Imposta.
      if (!csv) out += summaryLine("f.xml", body, row);
      for (const std::string& record :
           csv ? summaryRecords("f.xml", body, row) : std::vector<std::string>{}) {
        out += record;
      }
    }
  };
  InvoiceReader reader;
  reader.readAhead = readAhead;
  const FileOutcome outcome = checkInvoice(reader, source, sink);
  // Findings made before the reading stopped stay in front of the reason. The error number is
  // added only when the source itself failed, not when the content was refused.
  if (outcome.kind == FileOutcome::kUnreadable)
    return out + "f.xml: " + outcome.message +
           (outcome.readError != 0 ? "errore " + std::to_string(outcome.readError) : "") + "\n";
  // Tells apart a halt before and after the identifiers were checked, so that two runs compared
  // with each other must also have stopped at the same stage.
  if (outcome.kind == FileOutcome::kHalted)
    return out + "f.xml: halted" + (outcome.identifiersChecked ? " after the identifiers" : "");
  return out + outcomeLine("f.xml", outcome);
}

// For a file short enough to hold: one piece, given once. A "{n}" in the text would still become
// 1.
std::string checked(const std::string& text, bool csv = false, bool summary = false) {
  return checked(piecesSource({{text}}), csv, summary);
}

// A CMS SignedData of content in DER, signed with a key and certificate
// made here; flags CMS_NOCERTS leaves the certificate out.
std::string signedEnvelope(const std::string& content, unsigned flags = 0) {
  // Each OpenSSL object is held with its own free function, so all are released on return, in the
  // reverse order of their making.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
  // The field counts from 0: the value 2 means an X.509 certificate of version 3.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  // Valid from now for 3600 seconds, so the certificate is in date whenever the test runs.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Firmatario di prova"), -1, -1,
                             0);
  // The issuer is the subject itself: the certificate is self-signed and no authority stands
  // behind it.
  X509_set_issuer_name(certificate.get(), name);
  // Must come after every field is set, since the signature covers them all.
  X509_sign(certificate.get(), key.get(), EVP_sha256());
  // A read-only view of the content, which is not copied: the string must outlive the BIO, as the
  // caller's argument does.
  std::unique_ptr<BIO, decltype(&BIO_free)> in(
      BIO_new_mem_buf(content.data(), static_cast<int>(content.size())), BIO_free);
  // CMS_BINARY keeps the bytes as they are; without it line ends would be rewritten as for a mail
  // text, which would damage a DER envelope signed a second time. CMS_DETACHED is not given, so
  // the content travels inside the envelope.
  std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
      CMS_sign(certificate.get(), key.get(), nullptr, in.get(), CMS_BINARY | flags),
      CMS_ContentInfo_free);
  EXPECT_NE(cms, nullptr);
  unsigned char* der = nullptr;
  // With a null pointer given, OpenSSL allocates the buffer itself, so it has to go back through
  // OPENSSL_free once the bytes are copied.
  const int length = i2d_CMS_ContentInfo(cms.get(), &der);
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Base64 in lines of 64, as a signing tool writes it.
std::string base64Lines(const std::string& bytes) {
  // Four characters for every three bytes begun, and one for the NUL that EVP_EncodeBlock writes
  // at the end: 10 bytes need 4 * 4 + 1 = 17.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  // The length returned leaves out the NUL, which would otherwise end up in the last line.
  text.resize(static_cast<std::size_t>(length));
  std::string lines;
  for (std::size_t k = 0; k < text.size(); k += 64) lines += text.substr(k, 64) + "\r\n";
  return lines;
}

// Only the second of three invoices is wrong, so its position, number and date must be those
// printed. Its total is emptied because the changed tax would otherwise also upset the total and
// add an avviso.
TEST(InvoiceFiles, ALottoIsCheckedBodyByBody) {
  Body second = correctBody();
  second.number = "FT/8";
  second.date = "2024-03-02";
  second.summaries[0].tax = "45.00";
  second.total = "";
  Body third = correctBody();
  third.number = "9";
  // The count adds up from 8 checks for the file and 23 for a full body; the body without a total
  // has one fewer: 8 + 23 + 22 + 23 = 76.
  EXPECT_EQ(checked(invoiceXml({correctBody(), second, third}, "ns2")),
            "f.xml: fattura 2 (numero FT/8 del 2024-03-02): 00421 DatiRiepilogo[22,00]/Imposta: "
            "trovato 45,00, atteso 44,00 (tolleranza 0,01)\n"
            "f.xml: 76 controlli, 1 errori, 0 avvisi\n");
}

// The number holds a semicolon, the separator, and so is quoted. The expected total follows the
// figures as written in the file, wrong tax included: 200.00 + 45.00 + 10.00 + 1.00 = 256.00.
TEST(InvoiceFiles, FindingsAsCsvQuoteWhatNeedsIt) {
  Body body = correctBody();
  body.number = "7;bis";
  body.summaries[0].tax = "45.00";
  body.total = "250.00";
  EXPECT_EQ(checked(invoiceXml({body}), true),
            "f.xml;1;\"7;bis\";2024-03-01;00421;DatiRiepilogo[22,00]/Imposta;45,00;44,00;0,01;"
            "errore\n"
            "f.xml;1;\"7;bis\";2024-03-01;avviso;DatiGeneraliDocumento/ImportoTotaleDocumento;"
            "250,00;256,00;0,01;avviso\n"
            "f.xml: 31 controlli, 1 errori, 1 avvisi\n");
}

// Texts of the file come out as text: a quoted figure that is no number
// is not quoted again, and a field that a spreadsheet would take for a
// formula is written with an apostrophe first, inside quotes.
TEST(InvoiceFiles, FindingsAsCsvNeverHoldAFormulaOrDoubledQuotes) {
  // The number and date open every record, so a text that looks like a formula there must be
  // guarded in all seven. The bad date is also a finding, and appears again as the value found.
  Body body = correctBody();
  body.number = "=1+1";
  body.date = "@SUM(A1)";
  body.lines[2].unitPrice = "-2+3";
  // One change, several findings: 0.99 reads as a fraction (00424), a rate above 0 may not have a
  // Natura (00430), and the lines at 10% lose their summary (00443).
  body.summaries[1].rate = "0.99";
  body.summaries[1].nature = "N4";
  body.total = "";
  EXPECT_EQ(checked(invoiceXml({body}), true),
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00200;DatiGenerali/DatiGeneraliDocumento/Data;"
            "\"'@SUM(A1)\";una data AAAA-MM-GG dal 1970-01-01;;errore\n"
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00200;DatiBeniServizi/DettaglioLinee[3]/"
            "PrezzoUnitario;\"'-2+3\";un importo con da 2 a 8 decimali dopo il punto (1234.50);;"
            "errore\n"
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00424;DatiRiepilogo[0,99 N4]/AliquotaIVA;0.99;"
            "una percentuale da 1.00 a 100.00, o 0.00 (22.00);;errore\n"
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00430;DatiRiepilogo[0,99 N4]/Natura;N4;"
            "nessuna natura (aliquota 0,99);;errore\n"
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00421;DatiRiepilogo[0,99 N4]/Imposta;1,00;0,00;"
            "0,01;errore\n"
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00422;DatiRiepilogo[0,99]/ImponibileImporto;10,00;"
            "0,00;1,00;errore\n"
            "f.xml;1;\"'=1+1\";\"'@SUM(A1)\";00443;DatiRiepilogo[10,00];nessun riepilogo;"
            "un riepilogo per l'aliquota 10,00 delle linee;;errore\n"
            "f.xml: 30 controlli, 7 errori, 0 avvisi\n");
  // A file's name may come from a third party too.
  EXPECT_EQ(findingRecord("=x.xml", {.index = 1, .number = "7", .date = "2024-03-01"},
                          {.code = "00421", .element = "DatiRiepilogo[22,00]/Imposta"}),
            "\"'=x.xml\";1;7;2024-03-01;00421;DatiRiepilogo[22,00]/Imposta;;;;errore\n");
  // XML gives a CR only as a reference: a CR written in the file is a line end.
  const std::pair<std::string, std::string> numbers[] = {
      {"+39", "+39"}, {"-1", "-1"}, {"\t=1", "\t=1"}, {"&#13;=1", "\r=1"}};
  // Each number starts with a character that a spreadsheet may act on: plus, minus, tab, carriage
  // return. Only the part of the record before the code is compared, since the rest is the same
  // tax finding each time.
  for (const auto& [written, read] : numbers) {
    body = correctBody();
    body.number = written;
    body.summaries[0].tax = "45.00";
    body.total = "";
    const std::string out = checked(invoiceXml({body}), true);
    EXPECT_EQ(out.substr(0, out.find(";00421")), "f.xml;1;\"'" + read + "\";2024-03-01") << written;
  }
}

// XML in UTF-16 of either order, with or without a byte order mark, is
// XML: only what is neither XML nor an envelope is a bad .p7m.
TEST(InvoiceFiles, Utf16InvoicesAreRead) {
  std::string xml = invoiceXml({correctBody()});
  // The declaration has to name the encoding the bytes are really in; the first "UTF-8" in the
  // text is the one there.
  xml.replace(xml.find("UTF-8"), 5, "UTF-16");
  const auto utf16 = [&](bool little, bool mark) {
    std::string bytes = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    // Each character becomes two bytes, the zero after it for little endian and before it for big
    // endian: "<" is 3C 00 or 00 3C. This holds for ASCII text only.
    for (char c : xml) bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
  };
  for (const bool little : {true, false}) {
    for (const bool mark : {true, false}) {
      SCOPED_TRACE(std::string(little ? "LE" : "BE") + (mark ? " with" : " without") + " mark");
      EXPECT_EQ(checked(utf16(little, mark)), "f.xml: 31 controlli, 0 errori, 0 avvisi\n");
    }
  }
}

TEST(InvoiceFiles, TheSummaryToCopyComesFromTheLines) {
  Body body = correctBody();
  // Both prices change together, so the line still agrees with itself. The lines at 22% now add up
  // to 200.004: the summary is 200.00 with an Arrotondamento of -0.004, and the tax 22% of 200.00,
  // 44.00.
  body.lines[0].unitPrice = body.lines[0].totalPrice = "100.004";
  // A third rate that no summary covers: it is missing by rate (00443), by number of summaries
  // (00419) and by Natura (00444), yet the rows to copy must include it.
  body.lines.push_back(
      {.unitPrice = "3.00", .totalPrice = "3.00", .rate = "0.00", .nature = "N2.2"});
  body.summaries[0].tax = "43.00";
  body.total = "";
  EXPECT_EQ(checked(invoiceXml({body}), false, true),
            "f.xml: fattura 1 (numero 7 del 2024-03-01): 00421 DatiRiepilogo[22,00]/Imposta: "
            "trovato 43,00, atteso 44,00 (tolleranza 0,01)\n"
            "f.xml: fattura 1 (numero 7 del 2024-03-01): 00443 DatiRiepilogo[0,00]: trovato "
            "nessun riepilogo, atteso un riepilogo per l'aliquota 0,00 delle linee\n"
            "f.xml: fattura 1 (numero 7 del 2024-03-01): 00419 DatiRiepilogo: trovato 2 "
            "riepiloghi, atteso almeno 3, quante le aliquote delle linee e della cassa\n"
            "f.xml: fattura 1 (numero 7 del 2024-03-01): 00444 DatiRiepilogo[N2.2]: trovato "
            "nessun riepilogo, atteso un riepilogo con natura N2.2 delle linee\n"
            "f.xml: fattura 1 (numero 7 del 2024-03-01): riepilogo AliquotaIVA 0.00 Natura N2.2: "
            "ImponibileImporto 3.00, Imposta 0.00; nel file nessun riepilogo\n"
            "f.xml: fattura 1 (numero 7 del 2024-03-01): riepilogo AliquotaIVA 10.00: "
            "ImponibileImporto 10.00, Imposta 1.00; nel file 10.00 e 1.00\n"
            "f.xml: fattura 1 (numero 7 del 2024-03-01): riepilogo AliquotaIVA 22.00: "
            "ImponibileImporto 200.00 (Arrotondamento -0.004), Imposta 44.00; nel file 200.00 e "
            "43.00\n"
            "f.xml: 35 controlli, 4 errori, 0 avvisi\n");
  // Without the added line only the tax finding is left. In the records of the summary the file's
  // figure comes first and the computed one second: 43.00, then 44.00.
  body.lines.pop_back();
  EXPECT_EQ(checked(invoiceXml({body}), true, true),
            "f.xml;1;7;2024-03-01;00421;DatiRiepilogo[22,00]/Imposta;43,00;44,00;0,01;errore\n"
            "f.xml;1;7;2024-03-01;riepilogo;DatiRiepilogo[10,00]/ImponibileImporto;10.00;10.00;;"
            "riepilogo\n"
            "f.xml;1;7;2024-03-01;riepilogo;DatiRiepilogo[10,00]/Imposta;1.00;1.00;;riepilogo\n"
            "f.xml;1;7;2024-03-01;riepilogo;DatiRiepilogo[22,00]/ImponibileImporto;200.00;200.00;;"
            "riepilogo\n"
            "f.xml;1;7;2024-03-01;riepilogo;DatiRiepilogo[22,00]/Imposta;43.00;44.00;;riepilogo\n"
            "f.xml: 30 controlli, 1 errori, 0 avvisi\n");
}

// A CAdES signature is verified over its content (00102), never its
// signer; an XAdES one is not verified at all.
TEST(InvoiceFiles, SignedFilesAreReadAndTheirContentVerifiedNotTheirSigner) {
  const std::string xml = invoiceXml({correctBody()});
  const std::string der = signedEnvelope(xml);
  // One check more than the 31 of the same invoice unsigned: the signature's.
  const std::string passed =
      "f.xml: 32 controlli, 0 errori, 0 avvisi; firma CAdES integra, firmatario non verificato\n";
  EXPECT_EQ(checked(der), passed);
  EXPECT_EQ(checked(base64Lines(der)), passed);
  EXPECT_EQ(checked("-----BEGIN PKCS7-----\n" + base64Lines(der) + "-----END PKCS7-----\n"),
            passed);
  // An envelope inside an envelope is opened down to the XML, and the outcome reads as for a
  // single one.
  EXPECT_EQ(checked(signedEnvelope(der)), passed);  // signed twice

  // The buyer's name changed after signing, inside the envelope.
  std::string changed = der;
  // The new name has the same 16 bytes, so every length in the DER stays right and the envelope
  // still parses: only the signature no longer matches.
  changed.replace(changed.find("Cliente di prova"), 16, "Cliente di prove");
  EXPECT_EQ(checked(changed),
            "f.xml: 00102 firma: trovato una firma che non corrisponde al contenuto della busta, "
            "atteso il contenuto com'era quando fu firmato\n"
            "f.xml: 32 controlli, 1 errori, 0 avvisi; firma CAdES non verificata\n");
  // The outer signature is intact and the inner one is not: a good envelope must not hide a broken
  // one within.
  EXPECT_EQ(checked(signedEnvelope(changed)),
            "f.xml: 00102 firma: trovato una firma che non corrisponde al contenuto della busta, "
            "atteso il contenuto com'era quando fu firmato\n"
            "f.xml: 32 controlli, 1 errori, 0 avvisi; firma CAdES non verificata\n");
  // Without the signer's certificate nothing can be verified.
  EXPECT_EQ(checked(signedEnvelope(xml, CMS_NOCERTS)),
            "f.xml: 31 controlli, 0 errori, 0 avvisi; firma CAdES non verificata\n");

  std::string xades = xml;
  // The signature goes in as the root's last child. The FatturaElettronicaBody inside it is there
  // to show that an element of that name elsewhere is not taken for an invoice: the count stays at
  // 31.
  xades.insert(xades.rfind("</p:FatturaElettronica>"),
               "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
               "<FatturaElettronicaBody/></ds:SignedInfo><ds:SignatureValue>AAAA"
               "</ds:SignatureValue></ds:Signature>");
  EXPECT_EQ(checked(xades),
            "f.xml: 31 controlli, 0 errori, 0 avvisi; firma XAdES non verificata\n");
}

// The root's name decides. The body lacks much of what an ordinary invoice must have, so any check
// run on it would show up as a finding.
TEST(InvoiceFiles, ASimplifiedInvoiceIsRecognisedAndLeftAlone) {
  EXPECT_EQ(checked("<?xml version=\"1.0\"?><a:FatturaElettronicaSemplificata versione=\"FSM10\" "
                    "xmlns:a=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.0\">"
                    "<FatturaElettronicaBody><DatiBeniServizi><Descrizione>x</Descrizione>"
                    "<Importo>12.20</Importo><DatiIVA><Imposta>2.20</Imposta></DatiIVA>"
                    "</DatiBeniServizi></FatturaElettronicaBody>"
                    "</a:FatturaElettronicaSemplificata>"),
            "f.xml: fattura semplificata (FSM10), fuori dai controlli\n");
}

// Whatever a file holds, a message and no crash, no hang, no growth.
TEST(InvoiceFiles, HostileAndBrokenFilesAreRefusedWithAReason) {
  const std::string start = support::invoiceStart();
  const std::string xml = invoiceXml({correctBody()});
  // Expanded, this would be only 10 * 10 * 10 times "lol", 3000 characters: the point is that the
  // DOCTYPE is refused before any entity is expanded, whatever the size.
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
      "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">]>"
      "<lolz>&lol4;</lolz>";
  // The invoice is taken from its second "<", which drops its own XML declaration: a second one
  // after the DOCTYPE would be an error of its own.
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" +
      xml.substr(xml.find('<', 1));
  std::string notUtf8 = xml;
  // The same length as the text replaced. The byte FF never occurs in UTF-8, in any position.
  notUtf8.replace(notUtf8.find("Articolo 1"), 10, "Articolo \xFF");
  const std::string truncated = xml.substr(0, xml.size() / 2);
  // Where expat stops in text: "riga 2, colonna N" of the byte at offset.
  const auto at = [](const std::string& text, std::size_t offset) {
    // Columns count from 1, so the distance from the last line end is the column itself: with the
    // line end at 38, the byte at 39 is in column 1. The line is fixed, as these texts have one
    // line end before the place.
    return "XML non ben formato alla riga 2, colonna " +
           std::to_string(offset - text.rfind('\n', offset)) + ": ";
  };
  struct Row {
    std::string name;
    ByteSource source;
    // What follows "f.xml: ", without the last line end. Where findings come before the refusal,
    // the message holds their lines too, with the prefix of each line after the first.
    std::string message;
  };
  // The sizes are set well past each limit: 100 MB against 16 and 64 MiB, 100,000 levels against
  // 64. The large texts are one piece of 1 MiB repeated, so the test itself never holds them
  // whole.
  const Row rows[] = {
      {"a DOCTYPE", piecesSource({{"<!DOCTYPE p:FatturaElettronica>\n" + xml}}),
       "dichiarazione DOCTYPE rifiutata: una fattura non ne ha"},
      {"the billion laughs", piecesSource({{laughs}}),
       "dichiarazione DOCTYPE rifiutata: una fattura non ne ha"},
      {"an external entity", piecesSource({{external}}),
       "dichiarazione DOCTYPE rifiutata: una fattura non ne ha"},
      {"an entity never declared", piecesSource({{start + "&e;" + support::invoiceEnd()}}),
       at(start, start.size()) + "entita' non definita"},
      {"nesting 100,000 deep", piecesSource({{start}, {"<FatturaElettronicaBody>", 100'000}}),
       "elementi annidati oltre 64 livelli"},
      {"a text of 100 MB",
       piecesSource(
           {{start + "<FatturaElettronicaBody><Allegati><Attachment>"},
            {std::string(1 << 20, 'A'), 100},
            {"</Attachment></Allegati></FatturaElettronicaBody>" + support::invoiceEnd()}}),
       "un testo di oltre 16 MiB"},
      {"an attribute of 100 MB",
       piecesSource({{start + "<FatturaElettronicaBody a=\""},
                     {std::string(1 << 20, 'A'), 100},
                     {"\"/>" + support::invoiceEnd()}}),
       "un elemento o un commento di oltre 16 MiB"},
      {"bytes that are not UTF-8", piecesSource({{notUtf8}}),
       at(notUtf8, notUtf8.find('\xFF')) + "carattere non valido (byte che non sono UTF-8?)"},
      {"a truncated file", piecesSource({{truncated}}),
       at(truncated, truncated.size()) + "file troncato: manca la fine dell'elemento radice"},
      {"an empty file", piecesSource({{""}}), "00106 file vuoto"},
      {"another root", piecesSource({{"<html><body/></html>"}}),
       "non e' una fattura elettronica: l'elemento radice e' html, atteso FatturaElettronica "
       "nello spazio dei nomi http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"},
      {"the root in no namespace", piecesSource({{"<FatturaElettronica versione=\"FPR12\"/>"}}),
       "non e' una fattura elettronica: l'elemento radice e' FatturaElettronica, atteso "
       "FatturaElettronica nello spazio dei nomi "
       "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"},
      {"another version",
       piecesSource({{"<p:FatturaElettronica versione=\"FPR13\" xmlns:p=\"" +
                      std::string(support::kInvoiceNamespace) + "\"/>"}}),
       "versione \"FPR13\" sconosciuta: attesa FPA12 o FPR12"},
      {"children in the root's namespace",
       piecesSource({{"<FatturaElettronica versione=\"FPR12\" xmlns=\"" +
                      std::string(support::kInvoiceNamespace) +
                      "\"><FatturaElettronicaBody/></FatturaElettronica>"}}),
       "00200 FatturaElettronicaHeader: trovato nessun elemento, atteso l'elemento "
       "FatturaElettronicaHeader\n"
       "f.xml: 00200 FatturaElettronicaBody: trovato nessun elemento, atteso l'elemento "
       "FatturaElettronicaBody\n"
       "f.xml: nessun FatturaElettronicaBody senza spazio dei nomi sotto la radice"},
      {"a .p7m of garbage", piecesSource({{"\x30\x82\x01\x00garbage inside the envelope"}}),
       "00106 busta .p7m non leggibile: non e' una struttura CMS in DER"},
      {"neither DER nor base64", piecesSource({{"\x01\x02\x03 not an envelope"}}),
       "00106 busta .p7m non leggibile: ne' DER ne' base64 di una struttura CMS"},
      {"an envelope of 100 MB", piecesSource({{"\x30\x84"}, {std::string(1 << 20, 'A'), 100}}),
       "busta .p7m di oltre 64 MiB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The whole output is compared: a refused file must print no line of counts after its reason.
    EXPECT_EQ(checked(row.source), "f.xml: " + row.message + "\n");
  }
}

// A file read ahead of its checks, by another thread, is checked as one
// read in turn: the same findings in the same order, and the same end
// where the checks, the feeding, the XML or the reading stop it, among
// them a stop in a start whose empty element still ends.
TEST(InvoiceFiles, AFileReadAheadIsCheckedAsOneReadInTurn) {
  const std::string start = support::invoiceStart();
  const std::string end = support::invoiceEnd();
  // Past the first piece, which is read before anything else.
  const std::string far = "<!--" + std::string(70'000, ' ') + "-->\n";
  // Two faults in each bad body, so that findings are many and spread along the file, and a halt
  // can fall well inside it.
  Body wrong = correctBody();
  wrong.summaries[0].tax = "45.00";
  wrong.lines[0].totalPrice = "10.0";
  const std::string body = support::bodyXml(correctBody());
  const std::string bad = support::bodyXml(wrong);
  std::string deep;
  // With the root these make 64 levels, the deepest allowed: the element that follows is the 65th
  // and stops the reading at its start.
  for (int k = 0; k < 63; ++k) deep += "<FatturaElettronicaBody>";
  const std::vector<Piece> cases[] = {
      {{start}, {body, 300}, {bad, 200}, {body, 100}, {end}},
      {{start}, {body + bad, 150}, {"<Numero>"}},
      {{start}, {bad, 300}, {"</FatturaElettronicaBodyX>"}},
      {{start}, {bad, 200}, {deep + "<Vuoto/>" + end}},
      {{start}, {bad, 200}, {deep + "<Pieno>" + end}},
      {{far + "<!DOCTYPE p:FatturaElettronica>\n" + start}, {body, 10}, {end}},
      {{far + "<html>"}, {"<body/>", 100}, {"</html>"}},
      {{far + "<?xml version=\"1.0\"?>"}},
      {{start},
       {bad, 200},
       {"<FatturaElettronicaBody><Allegati><Attachment>"},
       {std::string(1 << 20, 'A'), 17}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    // The text of 17 MiB once: it is slow.
    const bool large = k + 1 == std::size(cases);
    // Never, at the first finding, and after many, when reading ahead has had time to run past the
    // checks.
    for (const std::size_t halt : {std::size_t{0}, std::size_t{1}, std::size_t{450}}) {
      for (const bool csv : {false, true}) {
        if (large && (halt > 0 || csv)) continue;
        SCOPED_TRACE("case " + std::to_string(k) + ", halted after " + std::to_string(halt) +
                     (csv ? ", csv" : ""));
        // The reading in turn is the measure, not a fixed text. Each run gets a source of its own,
        // as a source already read would give nothing.
        const std::string inTurn = checked(piecesSource(cases[k]), csv, true, false, halt);
        EXPECT_EQ(checked(piecesSource(cases[k]), csv, true, true, halt), inTurn);
      }
    }
  }
  // A read that fails on the way, after 200 kB.
  const auto failing = [&] {
    ByteSource lotto = piecesSource({{start}, {bad, 1000}, {end}});
    // Shared for the same reason as the position in piecesSource: the copies of this source must
    // count the same bytes.
    auto read = std::make_shared<std::size_t>(0);
    return ByteSource([lotto, read](char* buffer, std::size_t size) -> std::ptrdiff_t {
      // A negative count is a failed read, with the error number as its size: -5 is printed as
      // "errore 5". The test comes before the read, so the call that passes 200,000 bytes still
      // delivers them.
      if (*read > 200'000) return -5;
      const std::ptrdiff_t count = lotto(buffer, size);
      *read += static_cast<std::size_t>(count);
      return count;
    });
  };
  const std::string inTurn = checked(failing(), false, false, false);
  // Makes sure the read did fail: two runs that both reached the end would be equal too and prove
  // nothing.
  EXPECT_NE(inTurn.find("errore 5"), std::string::npos);
  EXPECT_EQ(checked(failing(), false, false, true), inTurn);
}

// AddressSanitizer holds freed memory back on purpose: under it the peak
// says nothing of the program's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsOurs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test of the feature is nested and not joined with &&, because a compiler without
// __has_feature could not parse the call even in a condition already false.
constexpr bool kPeakIsOurs = false;
#else
constexpr bool kPeakIsOurs = true;
#endif
#else
constexpr bool kPeakIsOurs = true;
#endif

// The highest resident size of the whole process so far, in kilobytes on Linux. It never goes
// down, so a difference of two readings shows only growth beyond the earlier peak.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(InvoiceFiles, MemoryStaysFlatOverALotto) {
  const long before = peakKilobytes();
  Body numbered = correctBody();
  // The mark is filled in by piecesSource, which makes the numbers run from FT/1 to FT/40000.
  numbered.number = "FT/{n}";
  const std::string body = support::bodyXml(numbered);
  // Some 60 MB of invoices, never held whole, each with a number of its
  // own, which the check of repeated numbers keeps.
  const std::string out =
      checked(piecesSource({{support::invoiceStart()}, {body, 40'000}, {support::invoiceEnd()}}));
  // 40,000 bodies of 23 checks and 8 for the file: 920,008. The size is over the 5 MB of 00003,
  // which is a warning and does not stop the checks.
  EXPECT_EQ(out,
            "f.xml: 00003 file: trovato 60470203 byte, atteso al piu' 5 MB (5000000 byte)\n"
            "f.xml: 920008 controlli, 0 errori, 1 avvisi\n");
  if (kPeakIsOurs) {
    // Up to 8 MiB of growth for a file of about 58 MiB: room for the numbers kept, but not for the
    // file or its parsed invoices.
    EXPECT_LT(peakKilobytes() - before, 8 * 1024);
  }
}

}  // namespace
}  // namespace velmorantis
