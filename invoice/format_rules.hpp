// The format of an ordinary e-invoice as data: for each block its
// elements in their order, how often each may come, and the kind of text
// of each element that holds one. Blocks whose content is not listed
// here (a transport's data, a signature) are read without a check.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmorantis {

// What a text must look like. Numbers and dates may have blanks around
// them (the format's decimals and dates collapse them); strings and codes
// are taken as written.
enum class TextKind : std::uint8_t {
  // No row of kTextRules has this kind, since an element is a block when its type names rows of
  // kElementRules, as "Header" does. Being the first enumerator it has the value 0, so a
  // zero-initialized TextKind means a block and not a text.
  kBlock,      // not a text: a block of the rules below
  // Stands for the type "Open", which has no row in kTextRules. DatiTrasporto is the one element
  // of that type: its place and its count (at most once) are still ruled, only what lies inside is
  // not.
  kOpenBlock,  // a block whose content is not checked
  // Characters are counted, not bytes: in UTF-8 those from U+0080 on take two bytes, so a
  // Latin1000 text may take 2000. An "è" (U+00E8) fits, the euro sign (U+20AC) does not.
  kLatin,      // characters U+0000 to U+00FF
  // Here a character is one byte in UTF-8, so both counts agree. An accented letter does not fit,
  // even where the text is short enough.
  kAscii,      // characters U+0000 to U+007F
  // Exactly two decimals after a point: "-52.47" fits, "1,00", "1" and "1.000" do not. The pattern
  // holds the lengths itself, so the row leaves least and most at 0.
  kAmount2,    // -?[0-9]{1,11}\.[0-9]{2}
  // For unit prices, line totals and the like, which may need more than cents: "0.06210043" fits
  // and so does "100.00", but "100.0" has too few decimals.
  kAmount8,    // -?[0-9]{1,11}\.[0-9]{2,8}
  // The pattern alone would let 999.99 through, hence the separate cap. There is no sign. "0.10"
  // fits this form and is left to a check of its own (00424), while "10" already fails here for
  // want of decimals.
  kRate,       // [0-9]{1,3}\.[0-9]{2}, at most 100.00
  // One more digit before the point than the amounts have, and no minus sign: a credit line
  // carries its sign in the price, not in the quantity.
  kQuantity,   // [0-9]{1,12}\.[0-9]{2,8}
  // Year, month and day. The shape is not enough: 2023-02-29 has it and is still refused, as 2023
  // is no leap year. Where least is not 0, it is the first year allowed.
  kDate,       // AAAA-MM-GG, a day of the calendar
  // The bounds are on the value, not on the number of characters: LineNumber runs from 1 to 9999,
  // while Days begins at 0 because a payment may fall due at once.
  kInteger,    // a whole number from least to most
  // The letters are counted but not looked up in a list, so "XX" is as good a Country as "IT", and
  // "it" fails for its case. That is why provinces can share the Country rule.
  kCapitals,   // [A-Z], least to most of them
  // The text is measured, not its value, so leading zeros count: "00118" has the five digits
  // PostCode wants, where kInteger would see 118. CAP, ABI and CAB use it.
  kDigits,     // [0-9], least to most of them
  // Capitals and digits may be mixed in whatever order; small letters do not fit. The bounds are a
  // range, so TaxCode takes the 11 digits of a company's code as well as the 16 characters of a
  // person's.
  kCode,       // [A-Z0-9], least to most of them
  // The whole text must equal one word of the list. A prefix is not enough: "N2" and "N2.1" are
  // separate values, and "N2.9" is none. A value cannot itself hold a blank.
  kChoice,     // one of values, blank-separated
  // The pattern alone is satisfied by three characters, as "a@b"; the Email row's bounds of 7 and
  // 256 are what refuse so short a text.
  kEmail,      // .+@.+, least to most characters
  // Used for IBAN, BIC and the attached bytes. The element's place and count are still ruled by
  // its row in kElementRules; least and most mean nothing here.
  kAny,        // not checked
};

// One named kind of text, a row of kTextRules. The rows are filled by position, so the order of
// the fields is part of the table: a new field belongs at the end with a default, or each row must
// change. What the fields after kind mean depends on kind.
struct TextRule {
  // The key that ElementRule::type refers to. Types may name a block as well, so a text's name
  // must differ from the names of all blocks, and no two rows may share one.
  std::string_view name;
  // Decides how the fields after it are read: as counts of characters, as bounds of a value, as a
  // first year, or not at all.
  TextKind kind;
  // Inclusive. The Date row leaves it 0 and so sets no first year; InvoiceDate gives 1970, so
  // 1969-12-31 may be the date of a related document but not of the invoice.
  std::uint16_t least = 0;  // characters, the least value of an integer, a date's first year
  // Inclusive, in the same unit as least. A row of a counted kind or an integer must give it,
  // since the default of 0 would leave no room for a text; for dates, amounts and choices it is
  // unused.
  std::uint16_t most = 0;
  // One string instead of an array, so that rows stay simple constants. Where a list runs over
  // several literals, each but the last must end with a blank: the compiler joins them, and "TD27"
  // followed by "TD28" without one would become the single value "TD27TD28".
  std::string_view values = {};  // for kChoice
};

// The kinds of text, each named as the rules name them.
inline constexpr auto kTextRules = std::to_array<TextRule>({
    {"Latin20", TextKind::kLatin, 1, 20},
    {"Latin60", TextKind::kLatin, 1, 60},
    {"Latin80", TextKind::kLatin, 1, 80},
    {"Latin100", TextKind::kLatin, 1, 100},
    {"Latin200", TextKind::kLatin, 1, 200},
    {"Latin1000", TextKind::kLatin, 1, 1000},
    {"LatinTitle", TextKind::kLatin, 2, 10},
    {"Ascii2", TextKind::kAscii, 1, 2},
    {"Ascii8", TextKind::kAscii, 1, 8},
    {"Ascii10", TextKind::kAscii, 1, 10},
    {"Ascii15", TextKind::kAscii, 1, 15},
    {"Ascii20", TextKind::kAscii, 1, 20},
    {"Ascii28", TextKind::kAscii, 1, 28},
    {"Ascii35", TextKind::kAscii, 1, 35},
    {"Ascii60", TextKind::kAscii, 1, 60},
    {"Title", TextKind::kAscii, 2, 10},
    {"Phone", TextKind::kAscii, 5, 12},
    {"Eori", TextKind::kAscii, 13, 17},
    {"Amount2", TextKind::kAmount2},
    {"Amount8", TextKind::kAmount8},
    {"Rate", TextKind::kRate},
    {"Quantity", TextKind::kQuantity},
    {"Date", TextKind::kDate},
    {"InvoiceDate", TextKind::kDate, 1970},  // from the year on
    {"LineNumber", TextKind::kInteger, 1, 9999},
    {"Phase", TextKind::kInteger, 1, 999},
    {"Days", TextKind::kInteger, 0, 999},
    {"Country", TextKind::kCapitals, 2, 2},
    {"Currency", TextKind::kCapitals, 3, 3},
    {"PostCode", TextKind::kDigits, 5, 5},
    {"RecipientCode", TextKind::kCode, 6, 7},
    {"TaxCode", TextKind::kCode, 11, 16},
    {"Email", TextKind::kEmail, 7, 256},
    {"Yes", TextKind::kChoice, 0, 0, "SI"},
    {"TransmissionFormat", TextKind::kChoice, 0, 0, "FPA12 FPR12"},
    {"DocumentType", TextKind::kChoice, 0, 0,
     "TD01 TD02 TD03 TD04 TD05 TD06 TD16 TD17 TD18 TD19 TD20 TD21 TD22 TD23 TD24 TD25 TD26 TD27 "
     "TD28 TD29"},
    {"TaxRegime", TextKind::kChoice, 0, 0,
     "RF01 RF02 RF04 RF05 RF06 RF07 RF08 RF09 RF10 RF11 RF12 RF13 RF14 RF15 RF16 RF17 RF18 RF19 "
     "RF20"},
    {"Nature", TextKind::kChoice, 0, 0,
     "N1 N2 N2.1 N2.2 N3 N3.1 N3.2 N3.3 N3.4 N3.5 N3.6 N4 N5 N6 N6.1 N6.2 N6.3 N6.4 N6.5 N6.6 "
     "N6.7 N6.8 N6.9 N7"},
    {"Chargeability", TextKind::kChoice, 0, 0, "I D S"},
    {"DiscountType", TextKind::kChoice, 0, 0, "SC MG"},
    {"Withholding", TextKind::kChoice, 0, 0, "RT01 RT02 RT03 RT04 RT05 RT06"},
    {"PensionFund", TextKind::kChoice, 0, 0,
     "TC01 TC02 TC03 TC04 TC05 TC06 TC07 TC08 TC09 TC10 TC11 TC12 TC13 TC14 TC15 TC16 TC17 TC18 "
     "TC19 TC20 TC21 TC22"},
    {"PaymentTerms", TextKind::kChoice, 0, 0, "TP01 TP02 TP03"},
    {"PaymentMethod", TextKind::kChoice, 0, 0,
     "MP01 MP02 MP03 MP04 MP05 MP06 MP07 MP08 MP09 MP10 MP11 MP12 MP13 MP14 MP15 MP16 MP17 MP18 "
     "MP19 MP20 MP21 MP22 MP23"},
    {"Issuer", TextKind::kChoice, 0, 0, "CC TZ"},
    {"SoleShareholder", TextKind::kChoice, 0, 0, "SU SM"},
    {"Liquidation", TextKind::kChoice, 0, 0, "LS LN"},
    {"SupplyKind", TextKind::kChoice, 0, 0, "SC PR AB AC"},
    {"Any", TextKind::kAny},
});

// 65535, the largest count ElementRule::most can hold, for elements that repeat freely, such as
// invoice bodies and their lines. With least 0 the element may also be missing; with least 1, as
// for DettaglioLinee, one must be there.
inline constexpr std::uint16_t kMany = 0xFFFF;

// One element of a block. Its type names a block of these rules, a kind
// of text above, or "Open" for a block whose content is not checked.
struct ElementRule {
  // The block the element belongs to, repeated in each of its rows. The rows of a block stand
  // together, and their sequence is the order rule itself, so moving a row changes what is
  // accepted. Blocks can be shared: Sede and StabileOrganizzazione are both an Indirizzo, for
  // seller and buyer alike, and a change there reaches them all.
  std::string_view block;
  // The tag as the file writes it, unique only within its block. Data is an InvoiceDate in
  // DatiGeneraliDocumento but a plain Date in DocumentoCorrelato, so a rule is found by block and
  // name together. The block Indirizzo even has an element Indirizzo, which is a text.
  std::string_view name;
  // The link is by spelling alone. AliquotaIVA of DatiRiepilogo has "Rate", which is a row of
  // kTextRules with kRate; its parent's DatiRiepilogo has "DatiRiepilogo", which is the block of
  // the rows that follow.
  std::string_view type;
  // A row that stops after type is therefore an element that must come exactly once. 0 makes it
  // optional; the table uses no value but 0 and 1.
  std::uint8_t least = 1;  // fewest times it comes
  // Wider than least because it must hold kMany. Rows that set alternative have to write 0, 1
  // first, as the fields are given by position.
  std::uint16_t most = 1;  // most times
  // A block holds either a Denominazione ('D') or a Nome and a Cognome ('N').
  char alternative = 0;
};

// The root's blocks, then each block's elements in the order they must come.
inline constexpr auto kElementRules = std::to_array<ElementRule>({
    {"FatturaElettronica", "FatturaElettronicaHeader", "Header"},
    {"FatturaElettronica", "FatturaElettronicaBody", "Body", 1, kMany},

    {"Header", "DatiTrasmissione", "DatiTrasmissione"},
    {"Header", "CedentePrestatore", "CedentePrestatore"},
    {"Header", "RappresentanteFiscale", "RappresentanteFiscale", 0},
    {"Header", "CessionarioCommittente", "CessionarioCommittente"},
    {"Header", "TerzoIntermediarioOSoggettoEmittente", "TerzoIntermediario", 0},
    {"Header", "SoggettoEmittente", "Issuer", 0},

    {"DatiTrasmissione", "IdTrasmittente", "IdFiscale"},
    {"DatiTrasmissione", "ProgressivoInvio", "Ascii10"},
    {"DatiTrasmissione", "FormatoTrasmissione", "TransmissionFormat"},
    {"DatiTrasmissione", "CodiceDestinatario", "RecipientCode"},
    {"DatiTrasmissione", "ContattiTrasmittente", "ContattiTrasmittente", 0},
    {"DatiTrasmissione", "PECDestinatario", "Email", 0},
    {"ContattiTrasmittente", "Telefono", "Phone", 0},
    {"ContattiTrasmittente", "Email", "Email", 0},

    {"IdFiscale", "IdPaese", "Country"},
    {"IdFiscale", "IdCodice", "Ascii28"},

    {"CedentePrestatore", "DatiAnagrafici", "AnagraficiCedente"},
    {"CedentePrestatore", "Sede", "Indirizzo"},
    {"CedentePrestatore", "StabileOrganizzazione", "Indirizzo", 0},
    {"CedentePrestatore", "IscrizioneREA", "IscrizioneREA", 0},
    {"CedentePrestatore", "Contatti", "Contatti", 0},
    {"CedentePrestatore", "RiferimentoAmministrazione", "Ascii20", 0},
    {"AnagraficiCedente", "IdFiscaleIVA", "IdFiscale"},
    {"AnagraficiCedente", "CodiceFiscale", "TaxCode", 0},
    {"AnagraficiCedente", "Anagrafica", "Anagrafica"},
    {"AnagraficiCedente", "AlboProfessionale", "Latin60", 0},
    {"AnagraficiCedente", "ProvinciaAlbo", "Country", 0},
    {"AnagraficiCedente", "NumeroIscrizioneAlbo", "Ascii60", 0},
    {"AnagraficiCedente", "DataIscrizioneAlbo", "Date", 0},
    {"AnagraficiCedente", "RegimeFiscale", "TaxRegime"},
    {"Anagrafica", "Denominazione", "Latin80", 0, 1, 'D'},
    {"Anagrafica", "Nome", "Latin60", 0, 1, 'N'},
    {"Anagrafica", "Cognome", "Latin60", 0, 1, 'N'},
    {"Anagrafica", "Titolo", "Title", 0},
    {"Anagrafica", "CodEORI", "Eori", 0},
    {"Indirizzo", "Indirizzo", "Latin60"},
    {"Indirizzo", "NumeroCivico", "Ascii8", 0},
    {"Indirizzo", "CAP", "PostCode"},
    {"Indirizzo", "Comune", "Latin60"},
    {"Indirizzo", "Provincia", "Country", 0},
    {"Indirizzo", "Nazione", "Country"},
    {"IscrizioneREA", "Ufficio", "Country"},
    {"IscrizioneREA", "NumeroREA", "Ascii20"},
    {"IscrizioneREA", "CapitaleSociale", "Amount2", 0},
    {"IscrizioneREA", "SocioUnico", "SoleShareholder", 0},
    {"IscrizioneREA", "StatoLiquidazione", "Liquidation"},
    {"Contatti", "Telefono", "Phone", 0},
    {"Contatti", "Fax", "Phone", 0},
    {"Contatti", "Email", "Email", 0},

    {"RappresentanteFiscale", "DatiAnagrafici", "AnagraficiRappresentante"},
    {"AnagraficiRappresentante", "IdFiscaleIVA", "IdFiscale"},
    {"AnagraficiRappresentante", "CodiceFiscale", "TaxCode", 0},
    {"AnagraficiRappresentante", "Anagrafica", "Anagrafica"},

    {"CessionarioCommittente", "DatiAnagrafici", "AnagraficiCessionario"},
    {"CessionarioCommittente", "Sede", "Indirizzo"},
    {"CessionarioCommittente", "StabileOrganizzazione", "Indirizzo", 0},
    {"CessionarioCommittente", "RappresentanteFiscale", "RappresentanteCessionario", 0},
    {"AnagraficiCessionario", "IdFiscaleIVA", "IdFiscale", 0},
    {"AnagraficiCessionario", "CodiceFiscale", "TaxCode", 0},
    {"AnagraficiCessionario", "Anagrafica", "Anagrafica"},
    {"RappresentanteCessionario", "IdFiscaleIVA", "IdFiscale"},
    {"RappresentanteCessionario", "Denominazione", "Latin80", 0, 1, 'D'},
    {"RappresentanteCessionario", "Nome", "Latin60", 0, 1, 'N'},
    {"RappresentanteCessionario", "Cognome", "Latin60", 0, 1, 'N'},

    {"TerzoIntermediario", "DatiAnagrafici", "AnagraficiTerzo"},
    {"AnagraficiTerzo", "IdFiscaleIVA", "IdFiscale", 0},
    {"AnagraficiTerzo", "CodiceFiscale", "TaxCode", 0},
    {"AnagraficiTerzo", "Anagrafica", "Anagrafica"},

    {"Body", "DatiGenerali", "DatiGenerali"},
    {"Body", "DatiBeniServizi", "DatiBeniServizi"},
    {"Body", "DatiVeicoli", "DatiVeicoli", 0},
    {"Body", "DatiPagamento", "DatiPagamento", 0, kMany},
    {"Body", "Allegati", "Allegati", 0, kMany},

    {"DatiGenerali", "DatiGeneraliDocumento", "DatiGeneraliDocumento"},
    {"DatiGenerali", "DatiOrdineAcquisto", "DocumentoCorrelato", 0, kMany},
    {"DatiGenerali", "DatiContratto", "DocumentoCorrelato", 0, kMany},
    {"DatiGenerali", "DatiConvenzione", "DocumentoCorrelato", 0, kMany},
    {"DatiGenerali", "DatiRicezione", "DocumentoCorrelato", 0, kMany},
    {"DatiGenerali", "DatiFattureCollegate", "DocumentoCorrelato", 0, kMany},
    {"DatiGenerali", "DatiSAL", "DatiSAL", 0, kMany},
    {"DatiGenerali", "DatiDDT", "DatiDDT", 0, kMany},
    {"DatiGenerali", "DatiTrasporto", "Open", 0},
    {"DatiGenerali", "FatturaPrincipale", "FatturaPrincipale", 0},

    {"DatiGeneraliDocumento", "TipoDocumento", "DocumentType"},
    {"DatiGeneraliDocumento", "Divisa", "Currency"},
    {"DatiGeneraliDocumento", "Data", "InvoiceDate"},
    {"DatiGeneraliDocumento", "Numero", "Ascii20"},
    {"DatiGeneraliDocumento", "DatiRitenuta", "DatiRitenuta", 0, kMany},
    {"DatiGeneraliDocumento", "DatiBollo", "DatiBollo", 0},
    {"DatiGeneraliDocumento", "DatiCassaPrevidenziale", "DatiCassaPrevidenziale", 0, kMany},
    {"DatiGeneraliDocumento", "ScontoMaggiorazione", "ScontoMaggiorazione", 0, kMany},
    {"DatiGeneraliDocumento", "ImportoTotaleDocumento", "Amount2", 0},
    {"DatiGeneraliDocumento", "Arrotondamento", "Amount2", 0},
    {"DatiGeneraliDocumento", "Causale", "Latin200", 0, kMany},
    {"DatiGeneraliDocumento", "Art73", "Yes", 0},
    {"DatiRitenuta", "TipoRitenuta", "Withholding"},
    {"DatiRitenuta", "ImportoRitenuta", "Amount2"},
    {"DatiRitenuta", "AliquotaRitenuta", "Rate"},
    {"DatiRitenuta", "CausalePagamento", "Ascii2"},
    {"DatiBollo", "BolloVirtuale", "Yes"},
    {"DatiBollo", "ImportoBollo", "Amount2", 0},
    {"DatiCassaPrevidenziale", "TipoCassa", "PensionFund"},
    {"DatiCassaPrevidenziale", "AlCassa", "Rate"},
    {"DatiCassaPrevidenziale", "ImportoContributoCassa", "Amount2"},
    {"DatiCassaPrevidenziale", "ImponibileCassa", "Amount2", 0},
    {"DatiCassaPrevidenziale", "AliquotaIVA", "Rate"},
    {"DatiCassaPrevidenziale", "Ritenuta", "Yes", 0},
    {"DatiCassaPrevidenziale", "Natura", "Nature", 0},
    {"DatiCassaPrevidenziale", "RiferimentoAmministrazione", "Ascii20", 0},
    {"ScontoMaggiorazione", "Tipo", "DiscountType"},
    {"ScontoMaggiorazione", "Percentuale", "Rate", 0},
    {"ScontoMaggiorazione", "Importo", "Amount8", 0},
    {"DocumentoCorrelato", "RiferimentoNumeroLinea", "LineNumber", 0, kMany},
    {"DocumentoCorrelato", "IdDocumento", "Ascii20"},
    {"DocumentoCorrelato", "Data", "Date", 0},
    {"DocumentoCorrelato", "NumItem", "Ascii20", 0},
    {"DocumentoCorrelato", "CodiceCommessaConvenzione", "Latin100", 0},
    {"DocumentoCorrelato", "CodiceCUP", "Ascii15", 0},
    {"DocumentoCorrelato", "CodiceCIG", "Ascii15", 0},
    {"DatiSAL", "RiferimentoFase", "Phase"},
    {"DatiDDT", "NumeroDDT", "Ascii20"},
    {"DatiDDT", "DataDDT", "Date"},
    {"DatiDDT", "RiferimentoNumeroLinea", "LineNumber", 0, kMany},
    {"FatturaPrincipale", "NumeroFatturaPrincipale", "Ascii20"},
    {"FatturaPrincipale", "DataFatturaPrincipale", "Date"},

    {"DatiBeniServizi", "DettaglioLinee", "DettaglioLinee", 1, kMany},
    {"DatiBeniServizi", "DatiRiepilogo", "DatiRiepilogo", 1, kMany},
    {"DettaglioLinee", "NumeroLinea", "LineNumber"},
    {"DettaglioLinee", "TipoCessionePrestazione", "SupplyKind", 0},
    {"DettaglioLinee", "CodiceArticolo", "CodiceArticolo", 0, kMany},
    {"DettaglioLinee", "Descrizione", "Latin1000"},
    {"DettaglioLinee", "Quantita", "Quantity", 0},
    {"DettaglioLinee", "UnitaMisura", "Ascii10", 0},
    {"DettaglioLinee", "DataInizioPeriodo", "Date", 0},
    {"DettaglioLinee", "DataFinePeriodo", "Date", 0},
    {"DettaglioLinee", "PrezzoUnitario", "Amount8"},
    {"DettaglioLinee", "ScontoMaggiorazione", "ScontoMaggiorazione", 0, kMany},
    {"DettaglioLinee", "PrezzoTotale", "Amount8"},
    {"DettaglioLinee", "AliquotaIVA", "Rate"},
    {"DettaglioLinee", "Ritenuta", "Yes", 0},
    {"DettaglioLinee", "Natura", "Nature", 0},
    {"DettaglioLinee", "RiferimentoAmministrazione", "Ascii20", 0},
    {"DettaglioLinee", "AltriDatiGestionali", "AltriDatiGestionali", 0, kMany},
    {"CodiceArticolo", "CodiceTipo", "Ascii35"},
    {"CodiceArticolo", "CodiceValore", "Ascii35"},
    {"AltriDatiGestionali", "TipoDato", "Ascii10"},
    {"AltriDatiGestionali", "RiferimentoTesto", "Latin60", 0},
    {"AltriDatiGestionali", "RiferimentoNumero", "Amount8", 0},
    {"AltriDatiGestionali", "RiferimentoData", "Date", 0},
    {"DatiRiepilogo", "AliquotaIVA", "Rate"},
    {"DatiRiepilogo", "Natura", "Nature", 0},
    {"DatiRiepilogo", "SpeseAccessorie", "Amount2", 0},
    {"DatiRiepilogo", "Arrotondamento", "Amount8", 0},
    {"DatiRiepilogo", "ImponibileImporto", "Amount2"},
    {"DatiRiepilogo", "Imposta", "Amount2"},
    {"DatiRiepilogo", "EsigibilitaIVA", "Chargeability", 0},
    {"DatiRiepilogo", "RiferimentoNormativo", "Latin100", 0},

    {"DatiVeicoli", "Data", "Date"},
    {"DatiVeicoli", "TotalePercorso", "Ascii15"},

    {"DatiPagamento", "CondizioniPagamento", "PaymentTerms"},
    {"DatiPagamento", "DettaglioPagamento", "DettaglioPagamento", 1, kMany},
    {"DettaglioPagamento", "Beneficiario", "Latin200", 0},
    {"DettaglioPagamento", "ModalitaPagamento", "PaymentMethod"},
    {"DettaglioPagamento", "DataRiferimentoTerminiPagamento", "Date", 0},
    {"DettaglioPagamento", "GiorniTerminiPagamento", "Days", 0},
    {"DettaglioPagamento", "DataScadenzaPagamento", "Date", 0},
    {"DettaglioPagamento", "ImportoPagamento", "Amount2"},
    {"DettaglioPagamento", "CodUfficioPostale", "Latin20", 0},
    {"DettaglioPagamento", "CognomeQuietanzante", "Latin60", 0},
    {"DettaglioPagamento", "NomeQuietanzante", "Latin60", 0},
    {"DettaglioPagamento", "CFQuietanzante", "TaxCode", 0},
    {"DettaglioPagamento", "TitoloQuietanzante", "LatinTitle", 0},
    {"DettaglioPagamento", "IstitutoFinanziario", "Latin80", 0},
    {"DettaglioPagamento", "IBAN", "Any", 0},
    {"DettaglioPagamento", "ABI", "PostCode", 0},
    {"DettaglioPagamento", "CAB", "PostCode", 0},
    {"DettaglioPagamento", "BIC", "Any", 0},
    {"DettaglioPagamento", "ScontoPagamentoAnticipato", "Amount2", 0},
    {"DettaglioPagamento", "DataLimitePagamentoAnticipato", "Date", 0},
    {"DettaglioPagamento", "PenalitaPagamentiRitardati", "Amount2", 0},
    {"DettaglioPagamento", "DataDecorrenzaPenale", "Date", 0},
    {"DettaglioPagamento", "CodicePagamento", "Ascii60", 0},

    {"Allegati", "NomeAttachment", "Latin60"},
    {"Allegati", "AlgoritmoCompressione", "Ascii10", 0},
    {"Allegati", "FormatoAttachment", "Ascii10", 0},
    {"Allegati", "DescrizioneAttachment", "Latin100", 0},
    {"Allegati", "Attachment", "Any"},
});

}  // namespace velmorantis
