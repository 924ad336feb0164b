/*
 * Turns the arguments into one CommandLine that says what to do, without printing or exiting
 * itself. A single pass from left to right collects the options, and the checks that depend on
 * several of them wait until the pass is over, so their order does not matter there. A failure
 * comes back as an ordinary result with its message and status, and the first one found ends the
 * parsing. Rates are converted here, while the amount is handed on as text.
 */
#include "core/command_line.hpp"

#include <string_view>

#include "build_settings.hpp"
#include "core/amount_syntax.hpp"

namespace velmorantis {

namespace {

constexpr int kUsageStatus = 2;

// Starts from a fresh CommandLine, so nothing parsed before the failure reaches the caller.
CommandLine error(const std::string& message) {
  CommandLine line;
  line.action = CommandLine::kError;
  line.text = "velmorantis: " + message + " (vedere velmorantis --help)\n";
  line.status = kUsageStatus;
  return line;
}

// The amount options and the letter of the amount each gives.
constexpr struct {
  std::string_view name;
  char known;
} kAmountOptions[] = {{"--totale", 'T'}, {"--iva", 'V'}, {"--imponibile", 'I'}};

// "--name=value" or "--name value": the value, or empty when it is missing.
std::optional<std::string> valueOf(const std::vector<std::string>& arguments, std::size_t& i,
                                   std::string_view name) {
  // The caller has already matched the name, so only what follows it is looked at. "--iva=44" has
  // '=' at index 5 and gives "44"; "--iva=" gives an empty string, which counts as a value and not
  // as a missing one.
  const std::string& argument = arguments[i];
  if (argument.size() > name.size() && argument[name.size()] == '=') {
    return argument.substr(name.size() + 1);
  }
  if (i + 1 >= arguments.size()) return std::nullopt;
  // Moves the caller's index onto the value, so that its loop does not read the value as an
  // option. The next argument is taken whatever it begins with, which is how "--totale -" delivers
  // its "-".
  return arguments[++i];
}

// The name must be the whole argument or be followed by '=', so "--totale2" does not pass for
// "--totale".
bool names(const std::string& argument, std::string_view name) {
  return argument == name ||
         (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
          argument[name.size()] == '=');
}

// "22/10/4": three rates for the form's boxes.
bool parseFixedRates(const std::string& text, std::array<int, kFixedRateCount>& rates,
                     std::string& message) {
  // The parts are views into text and are used only while it lives.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = text.find('/', start);
    // For the last part slash is npos, and substr cuts the huge length down to the end of the
    // text. "22/10/4" gives parts starting at 0, 3 and 6; "22//4" gives an empty middle part,
    // which is left to parseRate.
    parts.push_back(std::string_view(text).substr(start, slash - start));
    // Has to come before the step forward: npos + 1 wraps to 0 and the split would start over
    // without end.
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // A trailing slash adds an empty part, so "22/10/4/" counts four and is refused here.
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
    // Rates are stored one by one, so a bad third rate leaves the first two changed. The caller
    // then returns an error result, which drops them.
    rates[i] = static_cast<int>(rate.units);
  }
  return true;
}

}  // namespace

const std::string& helpText() {
  // Some values in this text are also held in code, such as the year 2002 in kEuroFromYear and the
  // status 2 in kUsageStatus; a change there needs one here too.
  static const std::string text =
      "Uso: velmorantis [--aliquote R1/R2/R3]\n"
      "     velmorantis --totale IMPORTO | --iva IMPORTO | --imponibile IMPORTO\n"
      "                 [--aliquota R] [--euro | --lire] [--aliquote R1/R2/R3]\n"
      "Scorporo dell'I.V.A.: noti l'aliquota e uno degli importi di una fattura\n"
      "(totale, I.V.A. o imponibile), ricava gli altri due, arrotondati al\n"
      "centesimo di Euro o alla Lira, con imponibile piu' I.V.A. uguale al totale.\n"
      "\n"
      "Senza opzioni: la calcolatrice a tutto schermo, in un terminale di almeno\n"
      "80 colonne per 43 righe. Frecce su e giu' per spostarsi, cifre per gli\n"
      "importi e l'aliquota, Invio o Spazio per scegliere, Esc per uscire.\n"
      "\n"
      "  --aliquote R1/R2/R3  le tre aliquote fisse del modulo (20/10/4 se non date);\n"
      "                       la prima e' preselezionata\n"
      "  --totale IMPORTO     calcola da un totale, e cosi' --iva e --imponibile;\n"
      "                       stampa imponibile, I.V.A. e totale come il modulo\n"
      "  --totale -           un importo per riga dallo standard input, in CSV:\n"
      "                       importo;imponibile;iva;totale\n"
      "  --aliquota R         l'aliquota del calcolo (se non data, la prima fissa)\n"
      "  --euro, --lire       la valuta (se non data, come il modulo: Euro dal 2002)\n"
      "  -h, --help           mostra questo aiuto ed esce\n"
      "  --version            mostra la versione ed esce\n"
      "\n"
      "Importi: cifre, con i decimali dopo la virgola; i punti separano le migliaia\n"
      "(1.220,50); senza virgola, un punto seguito da una o due cifre alla fine e'\n"
      "la virgola decimale (1220.5). In Euro al piu' due decimali, in Lire nessuno.\n"
      "Aliquote: da 0,01 a 99,99, con punto o virgola (22, 4,5, 10.00).\n"
      "\n"
      "Esempi:\n"
      "  velmorantis --totale 1.220,00 --aliquota 22\n"
      "  velmorantis --iva 44 --aliquota 22\n"
      "  velmorantis --totale - --aliquota 22 < totali.txt > scorporo.csv\n"
      "  alias velmorantis='velmorantis --aliquote 22/10/4'   # le aliquote di oggi\n"
      "\n"
      "Stato d'uscita: 0 se tutto e' andato bene; 1 se un importo non si puo'\n"
      "calcolare o una riga della lista e' sbagliata; 2 se la riga di comando e'\n"
      "sbagliata.\n";
  return text;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool rateGiven = false;
  std::optional<std::string> currencyOption;
  // Holds the option's name, not its amount, for the message when a second one comes.
  std::optional<std::string> amountOption;
  std::optional<std::string> rateText;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The first of help and version wins over everything after it.
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::kHelp;
      line.text = helpText();
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::kVersion;
      line.text = "velmorantis " + std::string(settings::kVersion) + "\n";
      return line;
    }
    bool matched = false;
    // The loop goes on after a match, but argument still refers to the option even once valueOf
    // has moved i, so the value is never compared with the remaining names.
    for (const auto& option : kAmountOptions) {
      if (!names(argument, option.name)) continue;
      matched = true;
      const std::optional<std::string> value = valueOf(arguments, i, option.name);
      if (!value) return error(std::string(option.name) + ": manca l'importo");
      // A repeat of the same option is refused as well: "--iva 44 --iva 50" stops here.
      if (amountOption) {
        return error(*amountOption + " e " + std::string(option.name) +
                     ": si calcola da un importo solo");
      }
      amountOption = std::string(option.name);
      line.known = option.known;
      line.amount = *value;
    }
    if (matched) continue;
    if (names(argument, "--aliquota")) {
      // Kept as text until the pass is over; when the option is repeated, the last one counts.
      rateText = valueOf(arguments, i, "--aliquota");
      if (!rateText) return error("--aliquota: manca l'aliquota");
      rateGiven = true;
    } else if (names(argument, "--aliquote")) {
      const std::optional<std::string> rates = valueOf(arguments, i, "--aliquote");
      if (!rates) return error("--aliquote: mancano le aliquote, come 22/10/4");
      std::string message;
      if (!parseFixedRates(*rates, line.fixedRates, message)) return error(message);
    } else if (argument == "--euro" || argument == "--lire") {
      // Repeating the same currency is accepted; only two different ones conflict.
      if (currencyOption && *currencyOption != argument) {
        return error("--euro e --lire: una valuta sola");
      }
      currencyOption = argument;
      // A lone "-" is not an option: it falls through to the invalid argument below unless an
      // amount option has already taken it as its value.
      line.euro = argument == "--euro";
    } else if (argument.size() > 1 && argument[0] == '-') {
      return error("opzione non valida: '" + argument + "'");
    } else {
      return error("argomento non valido: '" + argument + "'");
    }
  }

  // Without an amount only --aliquote makes sense, since it sets the form's own rates. The other
  // options would have no effect on the form, so they are refused instead of being ignored.
  if (!amountOption) {
    if (rateGiven)
      return error("--aliquota vale per un calcolo: serve anche --totale, --iva o --imponibile");
    if (currencyOption) {
      return error(*currencyOption +
                   " vale per un calcolo: serve anche --totale, --iva o --imponibile");
    }
    return line;  // the full-screen calculator
  }
  // Read after the pass, so "--totale 1220 --aliquote 22/10/4" calculates with 22 although the
  // rates come after the amount. An explicit --aliquota then replaces it.
  line.rateHundredths = line.fixedRates[0];
  if (rateText) {
    const ParsedNumber rate = parseRate(*rateText);
    if (!rate.ok) return error(rate.error);
    line.rateHundredths = static_cast<int>(rate.units);
  }
  // Only a value of exactly "-" means a list. Any other text, even a malformed amount, leaves here
  // as a calculation.
  line.action = line.amount == "-" ? CommandLine::kList : CommandLine::kCompute;
  return line;
}

}  // namespace velmorantis
