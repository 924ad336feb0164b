#include "core/command_line.hpp"

#include "build_settings.hpp"

namespace velmorantis {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  const std::string& argument = arguments.front();
  if (arguments.size() == 1 && (argument == "--help" || argument == "-h")) {
    return {CommandLine::kHelp,
            "Uso: velmorantis\n"
            "Calcolatrice a tutto schermo per lo scorporo dell'I.V.A.\n"
            "\n"
            "Noti l'aliquota e uno degli importi di una fattura (totale, I.V.A.\n"
            "o imponibile), ricava gli altri due, arrotondati al centesimo di\n"
            "Euro o alla Lira, con imponibile piu' I.V.A. uguale al totale.\n"
            "Serve un terminale di almeno 80 colonne per 43 righe.\n"
            "\n"
            "Tasti: frecce su e giu' per spostarsi, cifre per gli importi e\n"
            "l'aliquota, Invio o Spazio per scegliere, Esc per uscire.\n"
            "\n"
            "  -h, --help     mostra questo aiuto ed esce\n"
            "  --version      mostra la versione ed esce\n",
            0};
  }
  if (arguments.size() == 1 && argument == "--version") {
    return {CommandLine::kVersion, "velmorantis " + std::string(settings::kVersion) + "\n", 0};
  }
  return {CommandLine::kError,
          "velmorantis: argomento non valido: '" + argument +
              "' (il programma non accetta argomenti; vedere --help)\n",
          2};
}

}  // namespace velmorantis
