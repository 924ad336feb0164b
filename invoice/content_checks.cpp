/*
 * Holds an invoice's header and one body at a time against rules on identifiers, parties, dates
 * and document types, and words a finding in Italian for each rule that fails. The check functions
 * read plain facts and send every rule through one helper, which counts it and keeps a finding
 * only on failure. Most rules are skipped, and not counted, when the facts they need are absent.
 * The functions share nothing but the caller's results and only add to them, so the order of the
 * calls changes only the order of the findings.
 */
#include "invoice/content_checks.hpp"

#include <chrono>
#include <initializer_list>

#include "invoice/check_table.hpp"
#include "invoice/fiscal_identifiers.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// make runs only on failure and at most once, so a rule that passes builds no texts and a make may
// move from what it captured.
template <typename Make>
void check(CheckResults& results, bool passes, Make make) {
  ++results.checks;
  if (!passes) results.findings.push_back(make());
}

// fileText is for a found text that is the file's own value as it stands: the report then quotes
// it and guards it against being read as a formula. Texts worded here leave it false.
Finding error(Check check, std::string element, std::string found, std::string expected,
              bool fileText = false) {
  return findingOf(check, std::move(element), std::move(found), std::move(expected), fileText);
}

// An absent country compares unequal to IT, so it counts as not Italian.
bool italian(const FieldText& country) { return country == "IT"; }

bool oneOf(const FieldText& text, std::initializer_list<std::string_view> values) {
  if (!text) return false;
  for (std::string_view value : values) {
    if (*text == value) return true;
  }
  return false;
}

// One identifier: a fault proves it was never issued.
void identifier(CheckResults& results, bool& checked, Check code, std::string element,
                const FieldText& text, bool vatNumber) {
  // An absent or empty text changes neither the count nor checked. A faulty one still sets
  // checked, which tells that an identifier was looked at, not that it was good.
  if (!text || text->empty()) return;
  checked = true;
  const IdentifierFault fault = vatNumber ? vatNumberFault(*text) : taxCodeFault(*text);
  check(results, fault == IdentifierFault::kNone, [&] {
    std::string expected =
        vatNumber ? "una partita IVA: 11 cifre, l'ultima di controllo"
                  : "un codice fiscale: 11 cifre, o 16 caratteri, l'ultimo di controllo";
    expected += fault == IdentifierFault::kCheckDigit ? " (qui il carattere di controllo e' errato)"
                                                      : " (qui la forma e' errata)";
    return error(code, std::move(element), *text, std::move(expected), true);
  });
}

// IdPaese and IdCodice of two parties, both given.
bool sameVatId(const PartyFacts& a, const PartyFacts& b) {
  // Only a is tested for presence, since equality then proves that b has both parts too. False
  // therefore also means that a part is absent, which the callers below must allow for.
  return a.country && a.vatCode && a.country == b.country && a.vatCode == b.vatCode;
}

// An absent part becomes empty text, so a message can be built for a party that has only one part
// or neither.
std::string vatId(const PartyFacts& party) {
  return party.country.value_or("") + party.vatCode.value_or("");
}

// The block paths end in a slash so that an element's name can be added directly; a finding about
// the block itself cuts the slash off.
constexpr std::string_view kSeller = "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/";
constexpr std::string_view kBuyer =
    "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/";

constexpr std::string_view kTransmission = "FatturaElettronicaHeader/DatiTrasmissione/";
constexpr std::string_view kDocument = "DatiGenerali/DatiGeneraliDocumento/";

std::string at(std::string_view block, std::string_view element) {
  return std::string(block) + std::string(element);
}

}  // namespace

// Finds the two clock changes of the year in UTC, adds one or two hours and takes the day of the
// result. For 1735687800, which is 23:30 UTC on 31 December 2024, October's change is past, so one
// hour is added and the result is 2025-01-01.
std::string italianDate(std::int64_t secondsSinceEpoch) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{secondsSinceEpoch}};
  // The UTC year is enough even when Italy is already in the next one, because both sides of New
  // Year are winter time.
  const year thisYear = year_month_day{floor<days>(moment)}.year();
  const auto changeOver = [&](month in) {
    return sys_seconds{sys_days{year_month_weekday_last{thisYear, in, weekday_last{Sunday}}}} +
           hours{1};
  };
  // The first instant of summer is inside the range and the last is outside: at 01:00 UTC on
  // October's last Sunday the offset is one hour again.
  const bool summer = moment >= changeOver(March) && moment < changeOver(October);
  const year_month_day day{floor<days>(moment + hours{summer ? 2 : 1})};
  const auto digits = [](unsigned value, std::size_t width) {
    std::string text = std::to_string(value);
    // The width is compared first because the subtraction is unsigned and would wrap for a longer
    // text. With width 2, 3 becomes 03 and 12 stays as it is.
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
  };
  return digits(static_cast<unsigned>(static_cast<int>(day.year())), 4) + "-" +
         digits(static_cast<unsigned>(day.month()), 2) + "-" +
         digits(static_cast<unsigned>(day.day()), 2);
}

// One loop over a table of member pointers serves all the parties, so another identifier needs
// only another row. The flag is never set to false here: the caller gives it its starting value.
void checkIdentifiers(const HeaderFacts& header, CheckResults& results, bool& identifiersChecked) {
  // Where each is, and whose: a VAT number only when its IdPaese is IT.
  struct Identifier {
    Check code;
    std::string_view element;
    const PartyFacts HeaderFacts::*party;
    const FieldText PartyFacts::*text;
    // False for the transmitter's IdCodice as well, which is held to the tax code's rule and so
    // may have 16 characters as well as 11 digits.
    bool vatNumber;
  };
  static constexpr std::string_view kAgent =
      "FatturaElettronicaHeader/RappresentanteFiscale/DatiAnagrafici/";
  static constexpr std::string_view kBuyerAgent =
      "FatturaElettronicaHeader/CessionarioCommittente/RappresentanteFiscale/";
  static const Identifier kIdentifiers[] = {
      {Check::kTransmitterCode, "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/",
       &HeaderFacts::transmitter, &PartyFacts::vatCode, false},
      {Check::kSellerVat, kSeller, &HeaderFacts::seller, &PartyFacts::vatCode, true},
      {Check::kSellerTaxCode, kSeller, &HeaderFacts::seller, &PartyFacts::taxCode, false},
      {Check::kAgentVat, kAgent, &HeaderFacts::sellerAgent, &PartyFacts::vatCode, true},
      {Check::kAgentTaxCode, kAgent, &HeaderFacts::sellerAgent, &PartyFacts::taxCode, false},
      {Check::kAgentVat, kBuyerAgent, &HeaderFacts::buyerAgent, &PartyFacts::vatCode, true},
      {Check::kBuyerVat, kBuyer, &HeaderFacts::buyer, &PartyFacts::vatCode, true},
      {Check::kBuyerTaxCode, kBuyer, &HeaderFacts::buyer, &PartyFacts::taxCode, false},
  };
  for (const Identifier& id : kIdentifiers) {
    const PartyFacts& party = header.*id.party;
    // Only a vatCode depends on the country; a CodiceFiscale goes on to its check whatever IdPaese
    // says.
    const bool idCode = id.text == &PartyFacts::vatCode;
    // Foreign identifiers are not the interchange system's to check.
    if (idCode && !italian(party.country)) continue;
    identifier(
        results, identifiersChecked, id.code,
        std::string(id.element) +
            (idCode ? (id.party == &HeaderFacts::transmitter ? "IdCodice" : "IdFiscaleIVA/IdCodice")
                    : "CodiceFiscale"),
        party.*id.text, id.vatNumber);
  }
}

void checkHeader(const HeaderFacts& header, CheckResults& results) {
  if (header.buyer.given) {
    check(results, header.buyer.vatCode || header.buyer.taxCode, [&] {
      return error(Check::kBuyerUnidentified, std::string(kBuyer.substr(0, kBuyer.size() - 1)),
                   "ne' IdFiscaleIVA ne' CodiceFiscale",
                   "la partita IVA o il codice fiscale del cessionario");
    });
  }
  if (header.format && header.recipientCode) {
    const bool publicBody = header.format == "FPA12";
    const std::size_t length = header.recipientCode->size();
    // Only the length that belongs to the other kind of format fails: 7 with FPA12, 6 with any
    // other. Further lengths count as passed by this rule.
    check(results, length != (publicBody ? 7u : 6u), [&] {
      return error(Check::kRecipientLength, at(kTransmission, "CodiceDestinatario"),
                   std::to_string(length) + " caratteri (" + *header.recipientCode + ") con " +
                       *header.format,
                   publicBody ? "6 caratteri (codice ufficio) con FPA12"
                              : "7 caratteri con " + *header.format);
    });
  }
  if (header.format) {
    check(results, *header.format == header.version, [&] {
      return error(Check::kFormatVersion, at(kTransmission, "FormatoTrasmissione"), *header.format,
                   header.version + ", come l'attributo versione della radice", true);
    });
  }
  if (header.seller.country && header.buyer.country) {
    // One Italian side is enough, and the rule runs only when both countries are given.
    check(results, italian(header.seller.country) || italian(header.buyer.country), [&] {
      return error(Check::kForeignParties, at(kBuyer, "IdFiscaleIVA/IdPaese"),
                   "IdPaese " + *header.buyer.country + " del cessionario e " +
                       *header.seller.country + " del cedente",
                   "IT per il cedente o per il cessionario");
    });
  }
}

void checkBodyContent(const HeaderFacts& header, const BodyFacts& body, std::string_view today,
                      CheckResults& results) {
  // Dates are compared as text, which gives calendar order only while both have the fixed form
  // AAAA-MM-GG. A text of another length, such as a date with a time zone after it, is left out.
  if (body.date && body.date->size() == 10 && today.size() == 10) {
    check(results, *body.date <= today, [&] {
      return error(Check::kFutureDate, at(kDocument, "Data"), *body.date,
                   "una data fino a oggi (" + std::string(today) + ")", true);
    });
  }
  if (body.lineWithheld) {
    check(results, body.withholdingData, [&] {
      return error(Check::kLineWithholding, at(kDocument, "DatiRitenuta"), "nessun DatiRitenuta",
                   "DatiRitenuta per le linee con Ritenuta SI");
    });
  }
  if (body.fundWithheld) {
    check(results, body.withholdingData, [&] {
      return error(Check::kFundWithholding, at(kDocument, "DatiRitenuta"), "nessun DatiRitenuta",
                   "DatiRitenuta per la cassa previdenziale con Ritenuta SI");
    });
  }
  if (body.documentType == "TD04" && body.date && !body.latestLinkedDate.empty()) {
    // An equal date passes: a credit note may bear the same day as the latest invoice it is linked
    // to.
    check(results, *body.date >= body.latestLinkedDate, [&] {
      return error(
          Check::kCreditNoteEarly, at(kDocument, "Data"), *body.date,
          "una data non anteriore a quella della fattura collegata (" + body.latestLinkedDate + ")",
          true);
    });
  }
  if (body.number) {
    bool digit = false;
    for (char c : *body.number) digit = digit || isAsciiDigit(c);
    // An empty Numero has no digit, so it fails here, while an absent one is not checked.
    check(results, digit, [&] {
      return error(Check::kNumberWithoutDigit, at(kDocument, "Numero"), *body.number,
                   "almeno una cifra", true);
    });
  }
  // All the rules from here on depend on the type, and the next line may read it only when it is
  // there.
  if (!body.documentType) return;
  const std::string& type = *body.documentType;
  const PartyFacts& seller = header.seller;
  const PartyFacts& buyer = header.buyer;
  if (oneOf(body.documentType, {"TD16", "TD17", "TD18", "TD19", "TD20", "TD29"})) {
    // If a part of either identifier is absent the parties are not known to be the same, and the
    // rule passes.
    check(results, !sameVatId(seller, buyer), [&] {
      return error(Check::kSelfInvoiceSameParty, at(kDocument, "TipoDocumento"),
                   type + " con cedente e cessionario " + vatId(seller),
                   "un cessionario diverso dal cedente");
    });
  }
  if (type == "TD21" && buyer.vatCode) {
    // The opposite demand for TD21: here a seller without IdPaese or IdCodice makes the rule fail,
    // since sameness must be shown.
    check(results, sameVatId(seller, buyer), [&] {
      return error(Check::kCapExceededOtherParty, at(kDocument, "TipoDocumento"),
                   type + " con cedente " + vatId(seller) + " e cessionario " + vatId(buyer),
                   "lo stesso soggetto come cedente e cessionario (autofattura per splafonamento)");
    });
  }
  if (oneOf(body.documentType, {"TD17", "TD18", "TD19", "TD28"}) && seller.country) {
    // The same check code serves two opposite demands: these types want a foreign seller, TD29
    // below an Italian one.
    check(results, !italian(seller.country), [&] {
      return error(Check::kSellerCountry, at(kDocument, "TipoDocumento"), type + " con cedente IT",
                   "un cedente estero");
    });
  }
  if (type == "TD29" && seller.country) {
    check(results, italian(seller.country), [&] {
      return error(Check::kSellerCountry, at(kDocument, "TipoDocumento"),
                   type + " con cedente " + *seller.country, "un cedente italiano (IT)");
    });
  }
  if (type == "TD21") {
    check(results, !body.zeroRateLine, [&] {
      return error(Check::kCapExceededZeroRate, at(kDocument, "TipoDocumento"),
                   type + " con una linea ad aliquota 0.00", "linee con aliquota IVA");
    });
  }
  if (oneOf(body.documentType,
            {"TD16", "TD17", "TD18", "TD19", "TD20", "TD22", "TD23", "TD28", "TD29"})) {
    // Presence is what counts; the shape of an Italian code is left to checkIdentifiers.
    check(results, buyer.vatCode.has_value(), [&] {
      return error(Check::kBuyerVatMissing, at(kDocument, "TipoDocumento"),
                   type + " con un cessionario senza IdFiscaleIVA",
                   "la partita IVA del cessionario");
    });
  }
}

}  // namespace velmorantis
