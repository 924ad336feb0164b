#include "cli/command_line.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "build_settings.hpp"
#include "cli/messages.hpp"

namespace velmorantis {

namespace {

enum class OptionId {
  kFixedRates,
  kTotal,
  kVat,
  kTaxable,
  kRate,
  kMethod,
  kEuro,
  kLire,
  kColumn,
  kRateColumn,
  kSeparator,
  kHeader,
  kSummary,
  kHelp,
  kVersion,
};

// Options of one group exclude one another, and an option excludes itself:
// each is given once at most. Those of a register need --colonna.
enum class OptionGroup { kOwn, kAmount, kCurrency, kRegister };
constexpr bool exclusive(OptionGroup group) {
  return group == OptionGroup::kAmount || group == OptionGroup::kCurrency;
}

struct Option {
  OptionId id;
  std::string_view name;
  std::string_view alias;  // a short form, or empty
  std::string_view value;  // the name of its value in the help; empty: it takes none
  OptionGroup group;
  bool forCalculation;    // means something only with an amount
  bool inSettings;        // may stand in the settings file
  std::string_view help;  // its lines in --help
};

// Every option, in the order --help lists them.
constexpr Option kOptions[] = {
    {OptionId::kFixedRates, "--aliquote", "", "R1/R2/R3", OptionGroup::kOwn, false, true,
     "le tre aliquote fisse del modulo (20/10/4 se non date);\n"
     "la prima e' preselezionata"},
    {OptionId::kTotal, "--totale", "", "IMPORTO", OptionGroup::kAmount, false, false,
     "calcola da un totale e stampa imponibile, I.V.A. e totale\n"
     "come il modulo; con IMPORTO \"-\" un importo per riga dallo\n"
     "standard input, in CSV: importo;imponibile;iva;totale"},
    {OptionId::kVat, "--iva", "", "IMPORTO", OptionGroup::kAmount, false, false,
     "allo stesso modo da un importo di I.V.A."},
    {OptionId::kTaxable, "--imponibile", "", "IMPORTO", OptionGroup::kAmount, false, false,
     "allo stesso modo da un imponibile"},
    {OptionId::kRate, "--aliquota", "", "R", OptionGroup::kOwn, true, true,
     "l'aliquota del calcolo (se non data, la prima fissa)"},
    {OptionId::kMethod, "--metodo", "", "M", OptionGroup::kOwn, false, true,
     "come si divide un importo, nel modulo e nei calcoli:\n"
     "modulo (il predefinito) o registro (come i registri e i\n"
     "fogli di calcolo); vedere \"I due metodi\" qui sotto"},
    {OptionId::kEuro, "--euro", "", "", OptionGroup::kCurrency, false, true,
     "la valuta Euro, nel modulo e nei calcoli (senza valuta,\n"
     "Euro dal 2002 e Lire prima, dalla data del sistema)"},
    {OptionId::kLire, "--lire", "", "", OptionGroup::kCurrency, false, true, "la valuta Lire"},
    {OptionId::kColumn, "--colonna", "", "N|NOME", OptionGroup::kOwn, true, false,
     "con IMPORTO \"-\": l'importo da un campo di un file CSV\n"
     "(contato da 1, o per nome nell'intestazione); ogni record\n"
     "esce com'era, seguito da imponibile, iva e totale"},
    {OptionId::kRateColumn, "--colonna-aliquota", "", "N|NOME", OptionGroup::kRegister, true, false,
     "l'aliquota di ogni record da un campo (22, 22%, 4,5;\n"
     "0 o esente: esente)"},
    {OptionId::kSeparator, "--separatore", "", "S", OptionGroup::kRegister, true, false,
     "il separatore dei campi: ; (il predefinito), , | o tab"},
    {OptionId::kHeader, "--intestazione", "", "", OptionGroup::kRegister, true, false,
     "il primo record e' un'intestazione (cosi' anche con\n"
     "--colonna NOME)"},
    {OptionId::kSummary, "--riepilogo", "", "", OptionGroup::kRegister, true, false,
     "invece dei record, i totali per aliquota e in tutto"},
    {OptionId::kHelp, "--help", "-h", "", OptionGroup::kOwn, false, false,
     "mostra questo aiuto ed esce"},
    {OptionId::kVersion, "--version", "", "", OptionGroup::kOwn, false, false,
     "mostra la versione ed esce"},
};

// The names --metodo takes, and the method each stands for.
constexpr struct {
  std::string_view name;
  SplitMethod method;
} kMethods[] = {{"modulo", SplitMethod::kForm}, {"registro", SplitMethod::kRegister}};

// A field's number has at most this many digits: no record has more fields.
constexpr std::size_t kMostFieldDigits = 6;

// The separators --separatore takes.
constexpr std::pair<std::string_view, char> kSeparators[] = {
    {";", ';'}, {",", ','}, {"|", '|'}, {"tab", '\t'}, {"\t", '\t'}};

// The help's option list: names in this many columns after two blanks.
constexpr std::size_t kHelpNameWidth = 21;

CommandLine error(const std::string& message, bool seeHelp = true) {
  CommandLine line;
  line.action = CommandLine::kError;
  line.text = programMessage(
      seeHelp ? message + " (vedere " + std::string(kProgramName) + " --help)" : message);
  line.status = kStatusUsage;
  return line;
}

// The option an argument names ("--name", "--name=value" or the alias).
const Option* optionOf(const std::string& argument) {
  for (const Option& option : kOptions) {
    if (argument == option.name || (!option.alias.empty() && argument == option.alias))
      return &option;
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
  if (argument.size() > option.name.size() && argument[option.name.size()] == '=') {
    return argument.substr(option.name.size() + 1);
  }
  if (i + 1 >= arguments.size()) return std::nullopt;
  return arguments[++i];
}

std::string missingValue(const Option& option) {
  switch (option.id) {
    case OptionId::kFixedRates: return "mancano le aliquote, come 22/10/4";
    case OptionId::kRate: return "manca l'aliquota";
    case OptionId::kMethod: return "manca il metodo, modulo o registro";
    default: return "manca l'importo";
  }
}

// The names of the amount options: "--totale, --iva o --imponibile".
std::string amountOptionNames() {
  std::vector<std::string_view> names;
  for (const Option& option : kOptions) {
    if (option.group == OptionGroup::kAmount) names.push_back(option.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " o " : ", ";
    text += names[i];
  }
  return text;
}

// Why two options cannot both be given.
std::string conflict(const Option& first, const Option& second) {
  if (&first == &second) return std::string(first.name) + ": si da' una volta sola";
  const std::string both = std::string(first.name) + " e " + std::string(second.name) + ": ";
  return both + (first.group == OptionGroup::kAmount ? "si calcola da un importo solo"
                                                     : "una valuta sola");
}

// "22/10/4": three rates for the form's boxes.
bool parseFixedRates(const std::string& text, std::array<int, kFixedRateCount>& rates,
                     std::string& message) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = text.find('/', start);
    parts.push_back(std::string_view(text).substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.size() != rates.size()) {
    message = "--aliquote vuole tre aliquote separate da '/', come 22/10/4: \"" + text + "\"";
    return false;
  }
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const ParsedNumber rate = parseRate(parts[i]);
    if (!rate.ok) {
      message = "--aliquote: " + rate.error;
      return false;
    }
    rates[i] = static_cast<int>(rate.units);
  }
  return true;
}

// What an option with its value sets; false with message when the value
// is not one.
bool apply(const Option& option, const std::string& value, CommandLine& line,
           std::string& message) {
  switch (option.id) {
    case OptionId::kFixedRates: return parseFixedRates(value, line.fixedRates, message);
    case OptionId::kTotal:
    case OptionId::kVat:
    case OptionId::kTaxable:
      line.known = option.id == OptionId::kTotal ? KnownAmount::kTotal
                   : option.id == OptionId::kVat ? KnownAmount::kVat
                                                 : KnownAmount::kTaxable;
      line.amount = value;
      return true;
    case OptionId::kRate: {
      const ParsedNumber rate = parseRate(value);
      if (!rate.ok) {
        message = rate.error;
        return false;
      }
      line.rateHundredths = static_cast<int>(rate.units);
      return true;
    }
    case OptionId::kMethod:
      for (const auto& method : kMethods) {
        if (value == method.name) {
          line.method = method.method;
          return true;
        }
      }
      message = "--metodo: \"" + value + "\" non e' un metodo: modulo o registro";
      return false;
    case OptionId::kColumn:
    case OptionId::kRateColumn:
      // A number counts from 1; anything else is a header's name.
      if (value.empty() || (value.find_first_not_of("0123456789") == std::string::npos &&
                            (value.find_first_not_of('0') == std::string::npos ||
                             value.size() > kMostFieldDigits))) {
        message = std::string(option.name) + ": i campi si contano da 1 a 999999, o si nominano";
        return false;
      }
      (option.id == OptionId::kColumn ? line.column : line.rateColumn) = value;
      return true;
    case OptionId::kSeparator:
      for (const auto& [name, separator] : kSeparators) {
        if (value == name) {
          line.separator = separator;
          return true;
        }
      }
      message = "--separatore: \"" + value + "\" non e' un separatore: ; , | o tab";
      return false;
    case OptionId::kHeader: line.header = true; return true;
    case OptionId::kSummary: line.summary = true; return true;
    case OptionId::kEuro: line.currency = Currency::kEuro; return true;
    case OptionId::kLire: line.currency = Currency::kLire; return true;
    case OptionId::kHelp:
      line.action = CommandLine::kHelp;
      line.text = helpText();
      return true;
    case OptionId::kVersion:
      line.action = CommandLine::kVersion;
      line.text = std::string(kProgramName) + " " + std::string(settings::kVersion) + "\n";
      return true;
  }
  return true;
}

enum class Taken { kAll, kStop, kBad };

// Takes the options of arguments into line, given collecting those taken
// for the rule that each is given once; help and version stop at once.
Taken takeOptions(const std::vector<std::string>& arguments, bool settingsFile, CommandLine& line,
                  std::vector<const Option*>& given, std::string& message) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const Option* option = optionOf(argument);
    if (option == nullptr) {
      message = argument.size() > 1 && argument[0] == '-'
                    ? "opzione non valida: '" + argument + "'"
                    : "argomento non valido: '" + argument + "'";
      return Taken::kBad;
    }
    if (settingsFile && !option->inSettings) {
      message = std::string(option->name) + " non si da' nel file delle impostazioni";
      return Taken::kBad;
    }
    // The first of help and version wins over everything after it.
    if (option->id == OptionId::kHelp || option->id == OptionId::kVersion) {
      apply(*option, {}, line, message);
      return Taken::kStop;
    }
    for (const Option* earlier : given) {
      if (earlier == option || (exclusive(option->group) && earlier->group == option->group)) {
        message = conflict(*earlier, *option);
        return Taken::kBad;
      }
    }
    given.push_back(option);
    std::string value;
    if (!option->value.empty()) {
      const std::optional<std::string> text = valueOf(arguments, i, *option);
      if (!text) {
        message = std::string(option->name) + ": " + missingValue(*option);
        return Taken::kBad;
      }
      value = *text;
    }
    if (!apply(*option, value, line, message)) return Taken::kBad;
  }
  return Taken::kAll;
}

bool gave(const std::vector<const Option*>& given, OptionId id) {
  for (const Option* option : given) {
    if (option->id == id) return true;
  }
  return false;
}

// "  --name VALUE        first line", the later lines under the first.
std::string optionList() {
  std::string text;
  for (const Option& option : kOptions) {
    std::string shown;
    if (!option.alias.empty()) shown = std::string(option.alias) + ", ";
    shown += option.name;
    if (!option.value.empty()) shown += " " + std::string(option.value);
    // A name too wide for its column stands on a line of its own.
    if (shown.size() >= kHelpNameWidth) {
      text += "  " + shown + "\n";
      shown.clear();
    }
    shown.resize(kHelpNameWidth, ' ');
    std::string_view help = option.help;
    for (bool first = true; !help.empty() || first; first = false) {
      const std::size_t end = help.find('\n');
      text += "  " + (first ? shown : std::string(kHelpNameWidth, ' '));
      text += help.substr(0, end);
      text += '\n';
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

// Which options a synopsis line shows.
enum class Synopsis { kForm, kCalculation, kRegister };

Synopsis synopsisOf(const Option& option) {
  if (option.id == OptionId::kColumn) return Synopsis::kForm;  // written out on its line
  if (option.group == OptionGroup::kRegister) return Synopsis::kRegister;
  return option.forCalculation ? Synopsis::kCalculation : Synopsis::kForm;
}

// "[--aliquota R] [--euro | --lire]": the options of a synopsis line,
// those of one group in one bracket.
std::string synopsis(Synopsis line) {
  std::string text;
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    const Option& option = kOptions[i];
    if (synopsisOf(option) != line || option.group == OptionGroup::kAmount ||
        option.id == OptionId::kHelp || option.id == OptionId::kVersion ||
        option.id == OptionId::kColumn)
      continue;
    const bool groupGoesOn =
        i > 0 && exclusive(option.group) && kOptions[i - 1].group == option.group;
    text += groupGoesOn ? " | " : (text.empty() ? "[" : "] [");
    text += option.name;
    if (!option.value.empty()) text += " " + std::string(option.value);
  }
  return text.empty() ? text : text + "]";
}

// What --help says after the options.
constexpr std::string_view kHelpNotes = R"(
Ogni opzione si da' una volta sola: un importo solo, una valuta sola.

I due metodi, per esempio per un totale di 15,00 Euro al 22%:
  modulo    come il modulo: l'imponibile arrotondato (i casi a meta' al pari),
            l'I.V.A. da questo, l'imponibile per differenza: 12,29 e 2,71
  registro  come i registri dei corrispettivi e i fogli di calcolo
            (ARROTONDA(A1/1,22;2)): l'imponibile arrotondato (a meta' per
            eccesso), l'I.V.A. per differenza: 12,30 e 2,70

Importi: cifre, con i decimali dopo la virgola; punti, spazi e spazi non
separabili separano le migliaia (1.220,50, 1 220,50); senza virgola, un punto
seguito da una o due cifre alla fine e' la virgola decimale (1220.5). In Euro
al piu' due decimali, in Lire nessuno. Il segno della valuta puo' stare prima
o dopo (€, EUR, Euro, E.; L., Lit., Lire); quello dell'altra valuta e' un
errore, perche' un importo non si converte. Un meno davanti (-122,00) fa una
nota di credito: i tre importi escono col segno meno.
Aliquote: da 0,01 a 99,99, con punto o virgola (22, 4,5, 10.00).

Impostazioni: il file $XDG_CONFIG_HOME/velmorantis/velmorantis.conf (senza
XDG_CONFIG_HOME, ~/.config/velmorantis/velmorantis.conf), o quello che nomina
VELMORANTIS_CONF (vuota: nessuno). Contiene --aliquote, --aliquota, --metodo,
--euro e --lire come sulla riga di comando, che vince su ciascuna; # comincia
un commento. Per le aliquote di oggi e il metodo dei registri:
  --aliquote 22/10/4
  --metodo registro

Esempi:
  velmorantis --totale 1.220,00 --aliquota 22
  velmorantis --iva 44 --aliquota 22 --metodo registro
  velmorantis --totale "-€ 1.220,00" --aliquota 22
  velmorantis --totale - --aliquota 22 < totali.txt > scorporo.csv
  velmorantis --totale - --colonna importo --colonna-aliquota 4 <r.csv
  velmorantis --totale - --colonna 3 --colonna-aliquota 4 --riepilogo <r.csv

Registri: ogni record esce com'era, seguito da imponibile;iva;totale; un
record sbagliato esce con i tre campi vuoti ed e' segnalato con la riga del
file dove comincia. I campi seguono la RFC 4180 (fra virgolette possono stare
separatori, virgolette doppie e ritorni a capo).

Stato d'uscita: 0 se tutto e' andato bene; 1 se un importo non si puo'
calcolare o una riga della lista o un record sono sbagliati; 2 se la riga di
comando o il file delle impostazioni sono sbagliati, o una colonna nominata
manca nell'intestazione.
)";

// A synopsis line broken between its brackets to fit 79 columns, the
// rest under the first line's options.
std::string wrapped(std::string line) {
  constexpr std::size_t kWidth = 79;
  const std::string indent(17, ' ');
  std::string text;
  while (line.size() > kWidth) {
    std::size_t cut = line.rfind(" [", kWidth);
    if (cut == std::string::npos || cut <= indent.size()) break;
    text += line.substr(0, cut) + "\n";
    line = indent + line.substr(cut + 1);
  }
  return text + line + "\n";
}

}  // namespace

const std::string& helpText() {
  static const std::string text = [] {
    const std::string name(kProgramName);
    std::string amounts;
    for (const Option& option : kOptions) {
      if (option.group != OptionGroup::kAmount) continue;
      if (!amounts.empty()) amounts += " | ";
      amounts += std::string(option.name) + " " + std::string(option.value);
    }
    return "Uso: " + name + " " + synopsis(Synopsis::kForm) + "\n" +  //
           "     " + name + " " + amounts + "\n" +                    //
           "                 " + synopsis(Synopsis::kCalculation) + " e le stesse opzioni\n" +
           wrapped("     " + name + " --totale - --colonna N|NOME " +
                   synopsis(Synopsis::kRegister) + " e le stesse opzioni") +
           "Scorporo dell'I.V.A.: noti l'aliquota e uno degli importi di una fattura\n"
           "(totale, I.V.A. o imponibile), ricava gli altri due, arrotondati al\n"
           "centesimo di Euro o alla Lira, con imponibile piu' I.V.A. uguale al totale.\n"
           "\n"
           "Senza opzioni: la calcolatrice a tutto schermo, in un terminale di almeno\n"
           "80 colonne per 43 righe. Frecce su e giu' per spostarsi, cifre per gli\n"
           "importi e l'aliquota, Invio o Spazio per scegliere, Esc per uscire.\n"
           "\n" +
           optionList() + std::string(kHelpNotes);
  }();
  return text;
}

int calculationRate(const CommandLine& line) {
  return line.rateHundredths.value_or(line.fixedRates[0]);
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const CommandLine& defaults) {
  CommandLine line = defaults;
  std::vector<const Option*> given;
  std::string message;
  switch (takeOptions(arguments, false, line, given, message)) {
    case Taken::kBad: return error(message);
    case Taken::kStop: return line;
    case Taken::kAll: break;
  }
  if (gave(given, OptionId::kFixedRates)) line.fixedRatesFrom = "--aliquote";

  bool calculation = false;
  for (const Option* option : given)
    calculation = calculation || option->group == OptionGroup::kAmount;
  if (!gave(given, OptionId::kColumn)) {
    for (const Option* option : given) {
      if (option->group == OptionGroup::kRegister)
        return error(std::string(option->name) + " vale per un registro: serve anche --colonna");
    }
  } else if (line.amount != "-") {
    return error("--colonna vale per una lista: serve l'importo \"-\", come --totale -");
  }
  if (!calculation) {
    for (const Option* option : given) {
      if (option->forCalculation)
        return error(std::string(option->name) + " vale per un calcolo: serve anche " +
                     amountOptionNames());
    }
    return line;  // the full-screen calculator
  }
  line.action = line.amount != "-"    ? CommandLine::kCompute
                : line.column.empty() ? CommandLine::kList
                                      : CommandLine::kRegister;
  return line;
}

CommandLine parseSettings(std::string_view text, const std::string& name) {
  CommandLine line;
  std::vector<const Option*> given;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    row = row.substr(0, row.find('#'));
    std::vector<std::string> words;
    for (std::size_t at = 0; at < row.size();) {
      const std::size_t from = row.find_first_not_of(" \t\r", at);
      if (from == std::string_view::npos) break;
      const std::size_t to = std::min(row.find_first_of(" \t\r", from), row.size());
      words.emplace_back(row.substr(from, to - from));
      at = to;
    }
    std::string message;
    if (takeOptions(words, true, line, given, message) != Taken::kAll)
      return error(name + ":" + std::to_string(number) + ": " + message, false);
  }
  if (gave(given, OptionId::kFixedRates)) line.fixedRatesFrom = name;
  return line;
}

std::pair<std::string, bool> settingsPath(const char* conf, const char* configHome,
                                          const char* home) {
  if (conf != nullptr) return {conf, *conf != '\0'};
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
  if (configHome != nullptr && configHome[0] == '/') {
    base = configHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.config";
  } else {
    return {"", false};
  }
  return {base + "/" + std::string(kProgramName) + "/" + std::string(kProgramName) + ".conf",
          false};
}

CommandLine loadSettings(const std::pair<std::string, bool>& path) {
  const auto& [name, named] = path;
  if (name.empty()) return {};
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) {
    if (errno == ENOENT && !named) return {};
    return error(name + ": impossibile leggere le impostazioni: " + systemReason(errno), false);
  }
  // A settings file holds a few lines; anything far larger is no settings file.
  constexpr std::size_t kLargest = 1 << 16;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
    if (text.size() > kLargest) break;
  }
  const int cause = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return error(name + ": impossibile leggere le impostazioni: " + systemReason(cause), false);
  if (text.size() > kLargest)
    return error(name + ": troppo grande per un file di impostazioni", false);
  return parseSettings(text, name);
}

}  // namespace velmorantis
