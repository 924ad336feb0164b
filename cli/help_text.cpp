/*
 * Builds the texts of --help and --version, mostly out of the option table that options() returns,
 * so that an option added there shows up in the help without a change here. helpText joins the
 * usage lines, a short introduction, the option list and the fixed Italian notes into one string.
 * The usage lines come from synopsis, which picks the options of one line and puts them in
 * brackets, and the long ones go through wrapped. The fixed notes are written by hand: a change in
 * behaviour has to be carried into them separately.
 */
#include "cli/help_text.hpp"

#include <span>
#include <string_view>

#include "build_settings.hpp"
#include "cli/messages.hpp"
#include "cli/options.hpp"

namespace velmorantis {

namespace {

// The help's option list: names in this many columns after two blanks.
constexpr std::size_t kHelpNameWidth = 21;

// "  --name VALUE        first line", the later lines under the first.
std::string optionList() {
  // Each option gives one or more lines: two blanks, the name padded to its column, then a line of
  // help. Sizes are counted in bytes, so the columns line up only for names and values in plain
  // ASCII.
  std::string text;
  for (const Option& option : options()) {
    std::string shown;
    // The alias comes first, parted by a comma, and counts towards the width tested below, as the
    // value does.
    if (!option.alias.empty()) shown = std::string(option.alias) + ", ";
    shown += option.name;
    if (!option.value.empty()) shown += " " + std::string(option.value);
    // A name too wide for its column stands on a line of its own.
    if (shown.size() >= kHelpNameWidth) {
      // A name of 21 characters would touch its help, so 20 is the longest that shares the line,
      // with one blank left between them.
      text += "  " + shown + "\n";
      // Emptied so that the padding below turns it into 21 blanks: the help then starts on the
      // next line, in the same column as for a short name.
      shown.clear();
    }
    // This can only lengthen the string, since a name of 21 characters or more has been emptied
    // above; nothing is cut off.
    shown.resize(kHelpNameWidth, ' ');
    std::string_view help = option.help;
    // The test on first lets an option without help through once, so that its name is still
    // listed.
    for (bool first = true; !help.empty() || first; first = false) {
      const std::size_t end = help.find('\n');
      text += "  " + (first ? shown : std::string(kHelpNameWidth, ' '));
      // With no line end left, end is npos and substr takes the whole rest, which is the last
      // line.
      text += help.substr(0, end);
      text += '\n';
      // The line end itself is skipped. Help that closes with one leaves an empty rest, and the
      // loop stops without adding a blank line.
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

// Which options a synopsis line shows.
enum class Synopsis { kForm, kCalculation, kRegister, kInvoice };

// The group is looked at before forCalculation, so a register or invoice option stays on its own
// line whatever that flag says. Each option belongs to exactly one line.
Synopsis synopsisOf(const Option& option) {
  if (option.group == OptionGroup::kRegister) return Synopsis::kRegister;
  if (option.group == OptionGroup::kInvoice) return Synopsis::kInvoice;
  return option.forCalculation ? Synopsis::kCalculation : Synopsis::kForm;
}

// "[--aliquota R] [--euro | --lire]": the options of a synopsis line,
// those of one group in one bracket.
std::string synopsis(Synopsis line) {
  // The brackets follow the order of the table, so moving an entry there moves it in the usage
  // lines too.
  const std::span<const Option> all = options();
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Option& option = all[i];
    // The amounts, the column, the merge and the invoice options are left out because helpText
    // writes them itself, outside brackets, as what tells one usage line from another. Help and
    // version appear in the option list only.
    if (synopsisOf(option) != line || option.group == OptionGroup::kAmount ||
        option.id == OptionId::kHelp || option.id == OptionId::kVersion ||
        option.id == OptionId::kColumn || option.id == OptionId::kMerge ||
        option.id == OptionId::kInvoice)
      continue;
    // The neighbour compared is the one before in the table, even if it was skipped above or
    // belongs to another line. The options of an exclusive group must therefore stand together in
    // the table and fall on the same synopsis line.
    const bool groupGoesOn = i > 0 && exclusive(option.group) && all[i - 1].group == option.group;
    // A bracket is closed only when the next one opens: "[--euro", then " | --lire" for the same
    // group, then "] [" before the next option.
    text += groupGoesOn ? " | " : (text.empty() ? "[" : "] [");
    text += option.name;
    if (!option.value.empty()) text += " " + std::string(option.value);
  }
  // Closes the last bracket; a line with no options stays empty instead of becoming a lone "]".
  return text.empty() ? text : text + "]";
}

// What --help says after the options.
constexpr std::string_view kHelpNotes = R"(
Ogni opzione si da' una volta sola: un importo solo, una valuta sola.

I due metodi, per esempio per un totale di 15,00 Euro al 22%:
  modulo    come il modulo, in virgola mobile binaria: l'imponibile
            arrotondato, l'I.V.A. da questo, l'imponibile per differenza:
            12,29 e 2,71. Un mezzo centesimo decimale li' non e' esatto e va
            in su o in giu' (0,39 al 10% da' 0,36 e 0,03, non 0,35 e 0,04):
            dei totali da 0,01 a 1.000,00 Euro ne escono cosi' 1 su 31 al 10%,
            1 su 60 al 5%, 1 su 235 al 4% e 1 su 476 al 22%
  registro  come i registri dei corrispettivi e i fogli di calcolo
            (ARROTONDA(A1/1,22;2)): l'imponibile arrotondato (a meta' per
            eccesso), l'I.V.A. per differenza: 12,30 e 2,70; in centesimi
            interi, esatto: il metodo dei conti

Importi: cifre, con i decimali dopo la virgola; punti, spazi e spazi non
separabili separano le migliaia (1.220,50, 1 220,50); senza virgola, un punto
seguito da una o due cifre alla fine e' la virgola decimale (1220.5). In Euro
al piu' due decimali, in Lire nessuno. Il segno della valuta puo' stare prima
o dopo (€, EUR, Euro, E.; L., Lit., Lire); quello dell'altra valuta e' un
errore, perche' un importo non si converte. Un meno davanti o dietro
(-122,00, 122,00-) o le parentesi ((122,00)) fanno una nota di credito: i tre
importi escono col segno meno; un piu' davanti si accetta. Fino a
999.999.999.999,99 Euro o 99.999.999.999.999 Lire (nel modulo imponibile e
I.V.A. fino a 21.474.836,47 Euro). In una lista o in un registro un importo
zero da' tre zeri.
Con --decimale punto il punto e' il segno decimale e la virgola separa le
migliaia (1,220.50; 12.500 e' 12,50) e le cifre calcolate escono col punto,
senza virgolette: cosi' si legge un registro con --separatore , se --decimale
non e' dato. Senza --decimale il primo punto di una colonna fissa il suo modo
(12.500 delle migliaia, 122.00 decimale): un record che lo legge nell'altro
modo e' sbagliato (cifre vuote, in scartate, stato 1); dire --decimale.
Senza --aliquota e --colonna-aliquota una riga sullo standard error dice
quale aliquota si e' presa e da dove; le due insieme sono un errore.
Un registro: un record con piu' o meno campi dell'intestazione (o del primo
record) e' sbagliato; un record oltre 65536 byte (una riga di una lista oltre
4096) ferma tutto con lo stato 2. Imponibile, iva e totale in fondo diventano
imponibile_calcolato, iva_calcolata, totale_calcolato se l'intestazione ha
gia' quel nome, poi _2, _3... finche' il nome e' libero; un nome di
--colonna che sta due volte nell'intestazione e' un errore.
Aliquote: da 0,01 a 99,99, con punto o virgola (22, 4,5, 10.00); con
--aliquota e in un campo anche 0, esente o un codice natura (N1, N2, N2.1,
N2.2, N3, N3.1 ... N3.6, N4, N5, N6, N6.1 ... N6.9, N7, in maiuscole o
minuscole): imponibile uguale al totale, I.V.A. zero.
Riepilogo: esente, i codici natura in quest'ordine, le aliquote crescenti,
poi tutte, scartate (il numero dei record rifiutati) e metodo.

)";

// Where the settings file is looked for, which differs between systems.
#ifdef _WIN32
constexpr std::string_view kSettingsPlace =
    R"(Impostazioni: il file velmorantis\velmorantis.conf nella cartella %APPDATA%
(di solito C:\Users\nome\AppData\Roaming), o quello che nomina
)";
#else
// Both variants stop in the middle of a sentence, which kHelpSettings finishes with the name of
// the variable. Change the wording of the three together.
constexpr std::string_view kSettingsPlace =
    R"(Impostazioni: il file $XDG_CONFIG_HOME/velmorantis/velmorantis.conf (senza
XDG_CONFIG_HOME, ~/.config/velmorantis/velmorantis.conf), o quello che nomina
)";
#endif

// A raw literal, so the backslash and line end in the --per mese example are printed as they
// stand. A closing parenthesis followed directly by a double quote would end the text early.
constexpr std::string_view kHelpSettings =
    R"(VELMORANTIS_CONF (vuota: nessuno). Contiene --aliquote, --aliquota, --metodo,
--decimale, --euro e --lire come sulla riga di comando, che vince su
ciascuna; # comincia un commento. Per le aliquote di oggi e il metodo dei
registri:
  --aliquote 22/10/4
  --metodo registro

Esempi:
  velmorantis --totale 1.220,00 --aliquota 22
  velmorantis --iva 44 --aliquota 22 --metodo registro
  velmorantis --totale "-€ 1.220,00" --aliquota 22
  velmorantis --totale - --aliquota 22 < totali.txt > scorporo.csv
  velmorantis --totale - --colonna importo --colonna-aliquota 4 <r.csv
  velmorantis --totale - --colonna 3 --colonna-aliquota 4 --riepilogo <r.csv
  velmorantis --totale - --colonna totale --separatore , --aliquota 22 <o.csv
  velmorantis --totale - --colonna 3 --colonna-aliquota 4 --riepilogo \
              --per mese --colonna-data 1 <r.csv
  velmorantis --unisci gennaio.csv febbraio.csv --per mese

Registri: ogni record esce com'era, seguito da imponibile;iva;totale; un
record sbagliato esce con i tre campi vuoti ed e' segnalato con la riga del
file dove comincia. I campi seguono la RFC 4180 (fra virgolette possono stare
separatori, virgolette doppie e ritorni a capo).

Riepiloghi che si uniscono: i riepiloghi di parti di un registro, tagliato
dove si vuole fra un record e l'altro, uniti con --unisci e le stesse opzioni,
danno byte per byte il riepilogo del registro intero; cosi' un registro si
divide fra processori e macchine (per esempio con GNU parallel).

Fatture elettroniche: per ogni file una riga per ogni controllo che non passa,
col codice di scarto del Sistema di Interscambio (qui su due), poi il conto:
  IT12345670017_7.xml: fattura 1 (numero 7 del 2024-03-01): 00421
    DatiRiepilogo[22,00]/Imposta: trovato 45,00, atteso 44,00 (tolleranza 0,01)
  IT12345670017_7.xml: 29 controlli, 1 errori, 0 avvisi
Si controllano gli importi, il formato (00200), partite IVA e codici fiscali
(solo forma e carattere di controllo), il contenuto e il file stesso.
Tolleranze: 0,01 per linea (00423) e per imposta (00421), 1,00 per imponibile
(00422); una differenza pari alla tolleranza passa. Un ImportoTotaleDocumento
che non torna e' un avviso. Di un .p7m si verifica che la firma corrisponda
al contenuto, non chi l'ha firmato; una firma XAdES non si verifica.
Ogni codice e cosa controlla: man velmorantis, CODICI DELLE FATTURE.

Stato d'uscita: 0 se tutto e' andato bene; 1 se un importo non si puo'
calcolare o una riga della lista o un record sono sbagliati; 2 se la riga di
comando o il file delle impostazioni sono sbagliati, una colonna nominata
manca nell'intestazione, o un riepilogo da unire e' di un altro metodo o
raggruppamento o danneggiato. Con --fattura: 0 se ogni controllo passa
(gli avvisi non contano), 1 se uno non passa, 2 se un file non si legge o non
e' una fattura elettronica.
)";

// A synopsis line broken between its brackets to fit 79 columns, the
// rest under the first line's options.
std::string wrapped(std::string line) {
  // The line end is not counted: a line of exactly 79 characters is left whole.
  constexpr std::size_t kWidth = 79;
  // As wide as "Uso: velmorantis " (5 + 11 + 1), so that continued lines begin under the first
  // option.
  const std::string indent(17, ' ');
  std::string text;
  while (line.size() > kWidth) {
    // The blank found is at index 79 at most, and the text before it is what is kept, so a cut
    // line never exceeds 79 characters. Words after the last bracket stay with it.
    std::size_t cut = line.rfind(" [", kWidth);
    // Needed for the loop to end. A continued line has " [" at index 16, inside its own indent;
    // cutting there would give the same line again for ever. A single bracket too wide for the
    // line is left too long instead.
    if (cut == std::string::npos || cut <= indent.size()) break;
    text += line.substr(0, cut) + "\n";
    // The blank before the bracket is dropped, so the "[" lands right after the indent.
    line = indent + line.substr(cut + 1);
  }
  return text + line + "\n";
}

}  // namespace

// The text is put together at the first call and kept until the program ends; later calls return a
// reference to the same string. The language makes this first initialisation safe between threads.
const std::string& helpText() {
  static const std::string text = [] {
    const std::string name(kProgramName);
    std::string amounts;
    for (const Option& option : options()) {
      // Gathers the very options that synopsis leaves out by group, as alternatives joined by " |
      // " without brackets, because one of them has to be given.
      if (option.group != OptionGroup::kAmount) continue;
      if (!amounts.empty()) amounts += " | ";
      amounts += std::string(option.name) + " " + std::string(option.value);
    }
    // The values of the column, merge and invoice options are fetched by using the OptionId as an
    // index into options(), so the table must keep the order of the enumeration. An entry out of
    // place would show another option's value here.
    return "Uso: " + name + " " + synopsis(Synopsis::kForm) + "\n" +  //
           "     " + name + " " + amounts + "\n" +                    //
           wrapped("                 " + synopsis(Synopsis::kCalculation) +
                   " e le stesse opzioni") +
           wrapped("     " + name + " " + std::string(optionName(OptionId::kTotal)) + " - " +
                   std::string(optionName(OptionId::kColumn)) + " " +
                   std::string(options()[static_cast<std::size_t>(OptionId::kColumn)].value) + " " +
                   synopsis(Synopsis::kRegister) + " e le stesse opzioni") +
           "     " + name + " " + std::string(optionName(OptionId::kMerge)) + " " +
           std::string(options()[static_cast<std::size_t>(OptionId::kMerge)].value) +
           " e le opzioni del riepilogo\n" + "     " + name + " " +
           std::string(optionName(OptionId::kInvoice)) + " " +
           std::string(options()[static_cast<std::size_t>(OptionId::kInvoice)].value) + " " +
           synopsis(Synopsis::kInvoice) + " [" + std::string(optionName(OptionId::kSummary)) +
           "]\n" +
           "Scorporo dell'I.V.A.: noti l'aliquota e uno degli importi di una fattura\n"
           "(totale, I.V.A. o imponibile), ricava gli altri due, arrotondati al\n"
           "centesimo di Euro o alla Lira, con imponibile piu' I.V.A. uguale al totale.\n"
           "\n"
           "Senza opzioni: la calcolatrice a tutto schermo, in un terminale di almeno\n"
           "80 colonne per 43 righe. Frecce su e giu' per spostarsi, cifre per gli\n"
           "importi e l'aliquota, Invio o Spazio per scegliere, Esc per uscire.\n"
           "\n" +
           optionList() + std::string(kHelpNotes) + std::string(kSettingsPlace) +
           std::string(kHelpSettings);
  }();
  return text;
}

std::string versionText() {
  // Ends with its own line end, as the help text does.
  return std::string(kProgramName) + " " + std::string(settings::kVersion) + "\n";
}

}  // namespace velmorantis
