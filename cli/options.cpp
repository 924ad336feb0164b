/*
 * Turns a list of arguments into settings on a CommandLine, driven by one table of options.
 * takeOptions finds the row an argument names, checks that it may stand there and beside the
 * options already given, fetches its value and calls the row's apply function, which checks the
 * value and stores it. The setters above the table are those functions, several of them templates
 * that a row completes with the field or constant to set. The rows must stand in the order of
 * OptionId, because optionName uses an id as an index.
 */
#include "cli/options.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/rate_code.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// The names --metodo takes, and the method each stands for.
constexpr std::pair<std::string_view, SplitMethod> kMethods[] = {
    {"modulo", SplitMethod::kForm}, {"registro", SplitMethod::kExactUnits}};

// The names --decimale takes, and the mark each stands for.
constexpr std::pair<std::string_view, DecimalMark> kDecimalMarks[] = {
    {"virgola", DecimalMark::kComma}, {"punto", DecimalMark::kPoint}};

// The encodings --codifica takes; UTF-16 without a mark is Windows' own,
// the little-endian one.
constexpr std::pair<std::string_view, TextEncoding> kEncodings[] = {
    {"utf-8", TextEncoding::kUtf8},
    {"cp1252", TextEncoding::kWindows1252},
    {"utf-16", TextEncoding::kUtf16Le}};

// The separators --separatore takes.
constexpr std::pair<std::string_view, char> kSeparators[] = {
    {";", ';'}, {",", ','}, {"|", '|'}, {"tab", '\t'}, {"\t", '\t'}};

// The periods --per takes.
constexpr std::pair<std::string_view, PeriodKind> kPeriods[] = {
    {"mese", PeriodKind::kMonth}, {"trimestre", PeriodKind::kQuarter}, {"anno", PeriodKind::kYear}};

// A field's number has at most this many digits: no record has more fields.
constexpr std::size_t kMostFieldDigits = 6;

// "22/10/4": three rates for the form's boxes.
bool setFixedRates(const Option& option, const std::string& text, CommandLine& line,
                   std::string& message) {
  // Splits at each slash and keeps empty parts. "22/10/4" has slashes at 2 and 5, so the parts are
  // "22", "10" and "4"; for the last one slash is npos, and substr cuts the huge count down to the
  // end of the text. The views point into text, which outlives them.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = text.find('/', start);
    parts.push_back(std::string_view(text).substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const std::string name(option.name);
  // "22/10" stops here with two parts, while "22/10/" has three and goes on, its empty last part
  // left to parseRate.
  if (parts.size() != line.fixedRates.size()) {
    message = name + " vuole tre aliquote separate da '/', come 22/10/4: \"" + text + "\"";
    return false;
  }
  // The rates are gathered in a local array and copied to line only when all of them have parsed,
  // so a bad third rate does not leave the first two changed.
  std::array<int, kFixedRateCount> rates{};
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const ParsedNumber rate = parseRate(parts[i]);
    if (!rate.ok) {
      message = name + ": " + rate.error;
      return false;
    }
    rates[i] = static_cast<int>(rate.units);
  }
  line.fixedRates = rates;
  return true;
}

// Keeps the amount as text and records which of the three figures it is; nothing is parsed here,
// so this setter never refuses. A bad amount comes to light only when the calculation reads it.
template <KnownAmount known>
bool setAmount(const Option&, const std::string& value, CommandLine& line, std::string&) {
  line.known = known;
  line.amount = value;
  return true;
}

bool setRate(const Option&, const std::string& value, CommandLine& line, std::string& message) {
  // parseRateCode is used here, where the fixed rates go through parseRate: this option also takes
  // the exempt codes its help lists.
  const ParsedNumber rate = parseRateCode(value);
  if (!rate.ok) {
    message = rate.error;
    return false;
  }
  line.rateHundredths = static_cast<int>(rate.units);
  return true;
}

// A value named in a table: the field of line it sets, and after what
// the value is not the message names the values there are.
template <const auto& table, auto CommandLine::*field, const std::string_view& notOne>
bool setChoice(const Option& option, const std::string& value, CommandLine& line,
               std::string& message) {
  // The match is exact, capitals included. Two names may share a choice, as "tab" and a real tab
  // character do among the separators.
  for (const auto& [name, choice] : table) {
    if (value == name) {
      line.*field = choice;
      return true;
    }
  }
  message = std::string(option.name) + ": \"" + value + "\" non e' " + std::string(notOne);
  return false;
}

// These are named constants because setChoice takes its text as a reference template argument,
// which must refer to an object with static storage; a literal written in the table row would not
// compile.
constexpr std::string_view kNotAMethod = "un metodo: modulo o registro";
constexpr std::string_view kNotADecimalMark = "un segno decimale: virgola o punto";
constexpr std::string_view kNotASeparator = "un separatore: ; , | o tab";
constexpr std::string_view kNotAnEncoding = "una codifica: utf-8, cp1252 o utf-16";
constexpr std::string_view kNotAPeriod = "un periodo: mese, trimestre o anno";

// The currency comes from the template argument, as the option takes no value. That --euro and
// --lire are not both given is seen to by takeOptions, through their shared group.
template <Currency currency>
bool setCurrency(const Option&, const std::string&, CommandLine& line, std::string&) {
  line.currency = currency;
  return true;
}

// A field: a number counts from 1; anything else is a header's name.
template <std::string CommandLine::*field>
bool setField(const Option& option, const std::string& value, CommandLine& line,
              std::string& message) {
  // Refuses an empty value, a number made only of zeros ("0", "000") and one of more than six
  // digits, leading zeros counted: "0000012" is refused although it means 12. "12a" is not all
  // digits, so it passes as a header's name.
  if (value.empty() || (allDigits(value) && (value.find_first_not_of('0') == std::string::npos ||
                                             value.size() > kMostFieldDigits))) {
    message = std::string(option.name) + ": i campi si contano da 1 a 999999, o si nominano";
    return false;
  }
  // The text is stored as given, so whoever reads the field must again tell a number from a name.
  line.*field = value;
  return true;
}

// Called once for each file, so the list keeps the order of the command line. Repeated names are
// kept too; the merge itself warns of them.
bool addMergeFile(const Option&, const std::string& value, CommandLine& line, std::string&) {
  line.mergeFiles.push_back(value);
  return true;
}

// A flag can only be turned on: there is no value to read and no way to unset it from a later
// argument.
template <bool CommandLine::*flag>
bool setFlag(const Option&, const std::string&, CommandLine& line, std::string&) {
  line.*flag = true;
  return true;
}

// The first file of an invoice check; the plain arguments after it are
// the others.
bool setInvoice(const Option&, const std::string& value, CommandLine& line, std::string&) {
  // The action does more than choose what the program does: takeOptions looks at it to decide
  // whether a later plain argument is an invoice file. It is called again for each further file,
  // which sets the same action once more.
  line.action = CommandLine::kInvoices;
  line.invoiceFiles.push_back(value);
  return true;
}

// Serves help and version, the two options at which takeOptions stops.
template <CommandLine::Action action>
bool setAction(const Option&, const std::string&, CommandLine& line, std::string&) {
  line.action = action;
  return true;
}

// Shared by the rows that miss the same kind of value; takeOptions puts the option's name in
// front.
constexpr std::string_view kMissingAmount = "manca l'importo";
constexpr std::string_view kMissingField = "manca il campo";

// Each row fills Option by position. The two booleans are forCalculation and then inSettings, and
// swapping them would still compile. A value text left empty means that the option takes none, and
// one ending in "..." that it takes several, so these texts steer the parsing as well as the help.
// A new row needs its id at the same place in OptionId.
constexpr Option kOptions[] = {
    {OptionId::kFixedRateList, "--aliquote", "", "R1/R2/R3", OptionGroup::kOwn, false, true,
     "mancano le aliquote, come 22/10/4", setFixedRates,
     "le tre aliquote fisse del modulo (20/10/4 se non date);\n"
     "la prima e' preselezionata"},
    {OptionId::kTotal, "--totale", "", "IMPORTO", OptionGroup::kAmount, false, false,
     kMissingAmount, setAmount<KnownAmount::kTotal>,
     "calcola da un totale e stampa imponibile, I.V.A. e\n"
     "totale come il modulo; con IMPORTO \"-\" un importo per\n"
     "riga dallo standard input, in CSV:\n"
     "importo;imponibile;iva;totale"},
    {OptionId::kVat, "--iva", "", "IMPORTO", OptionGroup::kAmount, false, false, kMissingAmount,
     setAmount<KnownAmount::kVat>, "allo stesso modo da un importo di I.V.A."},
    {OptionId::kTaxable, "--imponibile", "", "IMPORTO", OptionGroup::kAmount, false, false,
     kMissingAmount, setAmount<KnownAmount::kTaxable>, "allo stesso modo da un imponibile"},
    {OptionId::kRate, "--aliquota", "", "R", OptionGroup::kOwn, true, true, "manca l'aliquota",
     setRate,
     "l'aliquota del calcolo (se non data, la prima fissa);\n"
     "0, esente o un codice natura (N1 ... N7): esente"},
    {OptionId::kMethod, "--metodo", "", "M", OptionGroup::kOwn, false, true,
     "manca il metodo, modulo o registro", setChoice<kMethods, &CommandLine::method, kNotAMethod>,
     "come si divide un importo, nel modulo e nei calcoli:\n"
     "modulo (il predefinito) o registro (come i registri e i\n"
     "fogli di calcolo); vedere \"I due metodi\" qui sotto"},
    {OptionId::kDecimal, "--decimale", "", "D", OptionGroup::kOwn, true, true,
     "manca il segno decimale, virgola o punto",
     setChoice<kDecimalMarks, &CommandLine::decimalMark, kNotADecimalMark>,
     "il segno decimale delle cifre lette e scritte: virgola\n"
     "(1.234,56) o punto (1,234.56, come un export inglese);\n"
     "se non dato, punto in un registro con --separatore , e\n"
     "virgola altrove"},
    {OptionId::kEncoding, "--codifica", "", "C", OptionGroup::kOwn, true, false,
     "manca la codifica, utf-8, cp1252 o utf-16",
     setChoice<kEncodings, &CommandLine::encoding, kNotAnEncoding>,
     "la codifica di un elenco o registro senza marca\n"
     "d'inizio: utf-8 (la predefinita), cp1252 (il CSV di\n"
     "Excel) o utf-16; uno con la marca UTF-16 e' letto e\n"
     "riscritto in UTF-16 anche senza"},
    {OptionId::kEuro, "--euro", "", "", OptionGroup::kCurrency, false, true, "",
     setCurrency<Currency::kEuro>,
     "la valuta Euro, nel modulo e nei calcoli (senza valuta,\n"
     "Euro dal 2002 e Lire prima, dalla data del sistema)"},
    {OptionId::kLire, "--lire", "", "", OptionGroup::kCurrency, false, true, "",
     setCurrency<Currency::kLire>, "la valuta Lire"},
    {OptionId::kColumn, "--colonna", "", "N|NOME", OptionGroup::kOwn, true, false, kMissingField,
     setField<&CommandLine::column>,
     "con IMPORTO \"-\": l'importo da un campo di un file CSV\n"
     "(contato da 1, o per nome nell'intestazione); ogni\n"
     "record esce com'era, seguito da imponibile, iva e totale"},
    {OptionId::kRateColumn, "--colonna-aliquota", "", "N|NOME", OptionGroup::kRegister, true, false,
     kMissingField, setField<&CommandLine::rateColumn>,
     "l'aliquota di ogni record da un campo (22, 22%, 4,5;\n"
     "0, esente o un codice natura da N1 a N7: esente)"},
    {OptionId::kSeparator, "--separatore", "", "S", OptionGroup::kRegister, true, false,
     "manca il separatore", setChoice<kSeparators, &CommandLine::separator, kNotASeparator>,
     "il separatore dei campi: ; (il predefinito), , | o tab"},
    {OptionId::kHeader, "--intestazione", "", "", OptionGroup::kRegister, true, false, "",
     setFlag<&CommandLine::header>,
     "il primo record e' un'intestazione (cosi' anche con\n"
     "--colonna NOME)"},
    {OptionId::kSummary, "--riepilogo", "", "", OptionGroup::kRegister, true, false, "",
     setFlag<&CommandLine::summary>,
     "invece dei record, i totali per aliquota e in tutto,\n"
     "quanti record sono scartati e, nell'ultima riga, il\n"
     "metodo; con --fattura, accanto ai controlli il\n"
     "riepilogo giusto"},
    {OptionId::kPeriod, "--per", "", "mese|trimestre|anno", OptionGroup::kRegister, true, false,
     "manca il periodo, mese, trimestre o anno",
     setChoice<kPeriods, &CommandLine::period, kNotAPeriod>,
     "il riepilogo per periodo (2026-12, 2026-T4, 2026) dalla\n"
     "data di --colonna-data, in ordine di calendario, poi in\n"
     "tutto (tutti); un record senza data buona e' sbagliato"},
    {OptionId::kDateColumn, "--colonna-data", "", "N|NOME", OptionGroup::kRegister, true, false,
     kMissingField, setField<&CommandLine::dateColumn>,
     "la data di ogni record, per --per: AAAA-MM-GG,\n"
     "GG/MM/AAAA, GG-MM-AAAA o GG.MM.AAAA, anche con l'ora\n"
     "dopo uno spazio o una T"},
    {OptionId::kGroupColumn, "--raggruppa", "", "N|NOME", OptionGroup::kRegister, true, false,
     kMissingField, setField<&CommandLine::groupColumn>,
     "il riepilogo per il valore di un campo (una fattura, un\n"
     "cliente), i gruppi in ordine con i numeri letti come\n"
     "tali (9 prima di 10), poi in tutto; la memoria cresce\n"
     "col numero dei gruppi e con nient'altro; un gruppo che\n"
     "si chiama tutti, tutte, scartate o metodo, o che\n"
     "comincia con ', si scrive dopo un ' ('tutti)"},
    {OptionId::kMerge, "--unisci", "", "FILE...", OptionGroup::kOwn, false, false,
     "manca il file di un riepilogo (- per lo standard input)", addMergeFile,
     "unisce riepiloghi scritti da --riepilogo con lo stesso\n"
     "metodo e raggruppamento (- per lo standard input, dove\n"
     "possono stare uno dopo l'altro) nel riepilogo di tutti i\n"
     "record, come se fossero un registro solo"},
    {OptionId::kInvoice, "--fattura", "", "FILE...", OptionGroup::kInvoice, false, false,
     "manca il file della fattura", setInvoice,
     "controlla gli importi di fatture elettroniche (XML,\n"
     ".xml.p7m; \"-\" lo standard input) come il Sistema di\n"
     "Interscambio: una riga per ogni controllo che non passa"},
    {OptionId::kCsv, "--csv", "", "", OptionGroup::kInvoice, false, false, "",
     setFlag<&CommandLine::csv>, "con --fattura, i risultati in CSV"},
    {OptionId::kHelp, "--help", "-h", "", OptionGroup::kOwn, false, false, "",
     setAction<CommandLine::kHelp>, "mostra questo aiuto ed esce"},
    {OptionId::kVersion, "--version", "", "", OptionGroup::kOwn, false, false, "",
     setAction<CommandLine::kVersion>, "mostra la versione ed esce"},
};

// The rows stand in the order of their ids, so an id is its row's index.
constexpr bool rowsInIdOrder() {
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (static_cast<std::size_t>(kOptions[i].id) != i) return false;
  }
  return true;
}
// Checked at compile time, so a row put in the wrong place stops the build instead of making
// optionName return another option's name.
static_assert(rowsInIdOrder());

// The option an argument names ("--name", "--name=value" or the alias).
const Option* optionOf(const std::string& argument) {
  // Looks for the whole name or alias first, then for the name followed by '='.
  for (const Option& option : kOptions) {
    if (argument == option.name || (!option.alias.empty() && argument == option.alias))
      return &option;
    // The '=' must come right after the name, which keeps "--colonna-aliquota=3" from matching
    // --colonna: the character there is '-'. An option without a value has no such form, so
    // "--euro=x" names no option. The alias has none either.
    if (!option.value.empty() && argument.size() > option.name.size() &&
        argument.compare(0, option.name.size(), option.name) == 0 &&
        argument[option.name.size()] == '=')
      return &option;
  }
  return nullptr;
}

// "--name=value" or "--name value": the value, or empty when it is missing.
std::optional<std::string> valueOf(const std::vector<std::string>& arguments, std::size_t& i,
                                   const Option& option) {
  const std::string& argument = arguments[i];
  // "--per=" gives an empty value, not a missing one; whether empty will do is for the option's
  // apply to say.
  if (argument.size() > option.name.size() && argument[option.name.size()] == '=') {
    return argument.substr(option.name.size() + 1);
  }
  // The value is missing only when no argument is left. The next one is taken whatever it looks
  // like, so "--totale -" works, and "--colonna --csv" makes "--csv" the field's name.
  if (i + 1 >= arguments.size()) return std::nullopt;
  // Moves the caller's index onto the value, so that its loop does not read it again as an option.
  return arguments[++i];
}

// Why two options cannot both be given.
std::string conflict(const Option& first, const Option& second) {
  // Comparing addresses is enough, as both refer to rows of the one table.
  if (&first == &second) return std::string(first.name) + ": si da' una volta sola";
  const std::string both = std::string(first.name) + " e " + std::string(second.name) + ": ";
  // Two different options come here only from an exclusive group, so what is not an amount is a
  // currency.
  return both + (first.group == OptionGroup::kAmount ? "si calcola da un importo solo"
                                                     : "una valuta sola");
}

}  // namespace

std::span<const Option> options() { return kOptions; }

std::string_view optionName(OptionId id) { return kOptions[static_cast<std::size_t>(id)].name; }

// Works from left to right and stops at the first problem, with the options before it already
// stored in line. given is not emptied here: options it already holds count as given, and clash
// with the new ones.
Taken takeOptions(const std::vector<std::string>& arguments, bool settingsFile, CommandLine& line,
                  std::vector<const Option*>& given, std::string& message) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const Option* option = optionOf(argument);
    // The files of --fattura: the plain arguments after it.
    if (option == nullptr && line.action == CommandLine::kInvoices &&
        (argument == "-" || argument.empty() || argument[0] != '-')) {
      // Picks up invoice files that stand after another option: in "--fattura a.xml --csv b.xml"
      // the loop at the end takes none past --csv, and b.xml arrives here. Files of --unisci have
      // no such second chance, so there a plain argument after another option is refused.
      line.invoiceFiles.push_back(argument);
      continue;
    }
    if (option == nullptr) {
      // A lone "-" is called an argument, not an option, as it stands for standard input
      // elsewhere.
      message = argument.size() > 1 && argument[0] == '-'
                    ? "opzione non valida: '" + argument + "'"
                    : "argomento non valido: '" + argument + "'";
      return Taken::kBad;
    }
    // This comes before the stop for help and version, so that in a settings file those two are
    // refused like any other option not allowed there.
    if (settingsFile && !option->inSettings) {
      message = std::string(option->name) + " non si da' nel file delle impostazioni";
      return Taken::kBad;
    }
    // The first of help and version wins over everything after it.
    if (option->id == OptionId::kHelp || option->id == OptionId::kVersion) {
      // Returns before the option joins given, and the arguments after it are not even checked. A
      // bad argument before it has already ended the call.
      option->apply(*option, {}, line, message);
      return Taken::kStop;
    }
    for (const Option* earlier : given) {
      // Catches the same option twice, or two of one exclusive group: after --euro, --lire is
      // refused, while --colonna and --metodo share a group that is not exclusive and may stand
      // together.
      if (earlier == option || (exclusive(option->group) && earlier->group == option->group)) {
        message = conflict(*earlier, *option);
        return Taken::kBad;
      }
    }
    given.push_back(option);
    std::string value;
    if (!option->value.empty()) {
      // Files of many begin after it: an option there is an option.
      const bool many = option->value.ends_with("...");
      // For an option of many files given without '=', a known option right after it means that
      // the files are missing: "--fattura --csv" is refused instead of looking for a file called
      // "--csv". The test must come before valueOf, which moves i.
      const std::optional<std::string> text = many && arguments[i] == option->name &&
                                                      i + 1 < arguments.size() &&
                                                      optionOf(arguments[i + 1]) != nullptr
                                                  ? std::nullopt
                                                  : valueOf(arguments, i, *option);
      if (!text) {
        message = std::string(option->name) + ": " + std::string(option->missing);
        return Taken::kBad;
      }
      value = *text;
    }
    if (!option->apply(*option, value, line, message)) return Taken::kBad;
    // A value of many: every argument after it that is no option.
    while (option->value.ends_with("...") && i + 1 < arguments.size() &&
           optionOf(arguments[i + 1]) == nullptr &&
           (arguments[i + 1] == "-" || !arguments[i + 1].starts_with("-"))) {
      // Each further file goes through the same apply. In "--unisci a b --separatore ;" valueOf
      // took a, this takes b, and --separatore ends the loop. An unknown argument that starts with
      // '-' ends it too and is refused in the next round.
      if (!option->apply(*option, arguments[++i], line, message)) return Taken::kBad;
    }
  }
  // Only single options and clashing pairs have been checked by now; that an option needs another,
  // as --per needs a date column, is not looked at here.
  return Taken::kAll;
}

bool gave(const std::vector<const Option*>& given, OptionId id) {
  // Tells an option that was given from one left at its default, which line alone may not show.
  // Help and version are not found in a list that takeOptions filled, since it stops before adding
  // them.
  for (const Option* option : given) {
    if (option->id == id) return true;
  }
  return false;
}

}  // namespace velmorantis
