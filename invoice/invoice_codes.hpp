// Every code the invoice check reports, with what it checks: the one
// place a code is written. A finding names its code through listedCode,
// which the compiler refuses for a code not in the table.
#pragma once

#include <array>
#include <string_view>

namespace velmorantis {

struct InvoiceCode {
  std::string_view code;  // the interchange system's, or "avviso"; of a literal, so ends in NUL
  std::string_view what;  // Italian, as the manual and the README give it
  bool warning;           // a warning, never an error
  // The interchange system decides it with what no file holds (the tax
  // registry, the files it has received, the day it receives this one):
  // the check here is an approximation.
  bool approximation;
};

inline constexpr auto kInvoiceCodes = std::to_array<InvoiceCode>({
    {"00001", "nome del file fuori dalla regola PaeseCodice_Progressivo.xml", true, false},
    {"00002", "due file dati insieme con lo stesso nome o gli stessi byte", true, true},
    {"00003", "file di oltre 5 MB", true, true},
    {"00102", "firma CAdES che non corrisponde al contenuto della busta", false, false},
    {"00106", "file vuoto o busta .p7m rotta (nel messaggio)", false, false},
    {"00200", "file fuori formato: elemento mancante, fuori ordine o ripetuto, testo sbagliato",
     false, false},
    {"00201", "oltre 50 errori di formato: gli altri non sono elencati", false, false},
    {"00300", "codice fiscale del trasmittente (IdTrasmittente) non valido", false, true},
    {"00301", "partita IVA del cedente non valida", false, true},
    {"00302", "codice fiscale del cedente non valido", false, true},
    {"00303", "partita IVA del rappresentante fiscale non valida", false, true},
    {"00304", "codice fiscale del rappresentante fiscale non valido", false, true},
    {"00305", "partita IVA del cessionario non valida", false, true},
    {"00306", "codice fiscale del cessionario non valido", false, true},
    {"00400", "linea ad aliquota 0 senza Natura", false, false},
    {"00401", "linea con aliquota e Natura", false, false},
    {"00403", "data della fattura dopo oggi (in Italia)", false, true},
    {"00404", "fattura gia' in un altro file dato: cedente, numero e anno", true, true},
    {"00409", "due fatture del lotto con lo stesso numero nello stesso anno", false, false},
    {"00411", "linea con Ritenuta senza DatiRitenuta", false, false},
    {"00413", "cassa previdenziale ad aliquota 0 senza Natura", false, false},
    {"00414", "cassa previdenziale con aliquota e Natura", false, false},
    {"00415", "cassa previdenziale con Ritenuta senza DatiRitenuta", false, false},
    {"00417", "cessionario senza partita IVA ne' codice fiscale", false, false},
    {"00418", "nota di credito anteriore alla fattura collegata", false, false},
    {"00419", "aliquota delle linee senza riepilogo", false, false},
    {"00420", "inversione contabile (N6) con scissione dei pagamenti", false, false},
    {"00421", "Imposta di un riepilogo diversa dall'aliquota dell'imponibile", false, false},
    {"00422", "ImponibileImporto diverso dalla somma delle linee", false, false},
    {"00423", "PrezzoTotale di una linea diverso da prezzo, sconti e quantita'", false, false},
    {"00424", "aliquota scritta come frazione (0.22)", false, false},
    {"00425", "numero della fattura senza cifre", false, false},
    {"00427", "CodiceDestinatario della lunghezza sbagliata per il formato", false, false},
    {"00428", "FormatoTrasmissione diverso dalla versione della radice", false, false},
    {"00429", "riepilogo ad aliquota 0 senza Natura", false, false},
    {"00430", "riepilogo con aliquota e Natura", false, false},
    {"00437", "sconto del documento senza Percentuale ne' Importo", false, false},
    {"00438", "sconto di una linea senza Percentuale ne' Importo", false, false},
    {"00443", "aliquota di un riepilogo senza linee", false, false},
    {"00444", "Natura delle linee senza riepilogo, o di un riepilogo senza linee", false, false},
    {"00445", "Natura generica (N2, N3, N6) dal 2021", false, false},
    {"00471", "autofattura (TD16-TD20, TD29) con cedente uguale al cessionario", false, false},
    {"00472", "autofattura per splafonamento (TD21) con cedente diverso dal cessionario", false,
     false},
    {"00473", "TD17, TD18, TD19, TD28 con cedente italiano, TD29 con cedente estero", false, false},
    {"00474", "TD21 con una linea ad aliquota 0", false, false},
    {"00475", "inversione contabile o autofattura senza partita IVA del cessionario", false, false},
    {"00476", "cedente e cessionario entrambi esteri", false, false},
    {"avviso", "ImportoTotaleDocumento che non torna con i riepiloghi", true, false},
});

// The code itself, for a finding: a code not in the table does not compile.
consteval const char* listedCode(std::string_view code) {
  for (const InvoiceCode& listed : kInvoiceCodes) {
    if (listed.code == code) return listed.code.data();
  }
  throw "a code not in kInvoiceCodes";
}

}  // namespace velmorantis
