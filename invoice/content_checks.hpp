// The interchange system's checks of what an invoice says beyond its
// figures: its identifiers, its parties, its kind of document and its
// dates, over plain records of what the reader has gathered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/invoice_findings.hpp"

namespace velmorantis {

using FieldText = std::optional<std::string>;

// A party's identifiers as the header gives them.
struct PartyFacts {
  bool given = false;  // the party's block is in the file
  FieldText country;   // IdFiscaleIVA/IdPaese
  FieldText vatCode;   // IdFiscaleIVA/IdCodice
  FieldText taxCode;   // CodiceFiscale
};

struct HeaderFacts {
  std::string version;      // the root's versione
  PartyFacts transmitter;   // IdTrasmittente as its IdFiscaleIVA, with a tax code for IdCodice
  FieldText format;         // FormatoTrasmissione
  FieldText recipientCode;  // CodiceDestinatario
  PartyFacts seller;        // CedentePrestatore
  PartyFacts sellerAgent;   // its RappresentanteFiscale
  PartyFacts buyer;         // CessionarioCommittente
  PartyFacts buyerAgent;    // the buyer's RappresentanteFiscale
  FieldText issuer;         // SoggettoEmittente
};

struct BodyFacts {
  FieldText documentType;  // TipoDocumento
  FieldText date;
  FieldText number;
  bool art73 = false;
  std::string latestLinkedDate;  // the latest DatiFattureCollegate/Data, empty for none
  bool withholdingData = false;  // a DatiRitenuta
  bool lineWithheld = false;     // a line with Ritenuta SI
  bool fundWithheld = false;     // a pension-fund block with Ritenuta SI
  bool zeroRateLine = false;     // a line at AliquotaIVA 0.00
};

// What the checks found: how many ran, and the faults.
struct CheckResults {
  int checks = 0;
  std::vector<Finding> findings;
};

// The date in Italy at a moment (seconds since 1970 UTC), AAAA-MM-GG:
// an hour ahead of UTC, two from the last Sunday of March to the last
// Sunday of October, 01:00 UTC.
std::string italianDate(std::int64_t secondsSinceEpoch);

// 00300 to 00306: each Italian identifier of the header for its shape and
// check character; true in identifiersChecked when at least one was.
void checkIdentifiers(const HeaderFacts& header, CheckResults& results, bool& identifiersChecked);
// 00417, 00427, 00428: the header alone.
void checkHeader(const HeaderFacts& header, CheckResults& results);
// 00403, 00411, 00415, 00418, 00425, 00471 to 00476: one body with its
// header; today is the date in Italy, AAAA-MM-GG.
void checkBodyContent(const HeaderFacts& header, const BodyFacts& body, std::string_view today,
                      CheckResults& results);

}  // namespace velmorantis
