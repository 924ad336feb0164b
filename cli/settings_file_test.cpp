// The settings file: where it is, what it may hold, and how the command
// line stands over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/command_line.hpp"
#include "cli/settings_file.hpp"

namespace velmorantis {
namespace {

const std::string kName = "/home/u/.config/velmorantis/velmorantis.conf";

TEST(Settings, AreDefaultsThatTheCommandLineReplacesOneByOne) {
  const CommandLine settings = parseSettings(
      "# le aliquote di oggi\n--aliquote 22/10/4 --metodo=registro  # e i registri\n"
      "\n   \n--lire\r\n--aliquota 10\n--decimale punto\n",
      kName);
  ASSERT_EQ(settings.action, CommandLine::kRun) << settings.text;
  EXPECT_EQ(settings.fixedRates, (std::array<int, 3>{2200, 1000, 400}));
  EXPECT_EQ(settings.method, SplitMethod::kExactUnits);
  EXPECT_EQ(settings.currency, Currency::kLire);
  EXPECT_EQ(settings.rateHundredths, 1000);
  EXPECT_EQ(settings.decimalMark, DecimalMark::kPoint);
  EXPECT_EQ(settings.fixedRatesFrom, RatesSource::kSettingsFile);
  EXPECT_EQ(settings.settingsName, kName);

  // Nothing on the command line: the settings stand, for the form too
  // (--aliquota there is no error, it waits for a calculation).
  const CommandLine form = parseCommandLine({}, settings);
  EXPECT_EQ(form.action, CommandLine::kRun);
  EXPECT_EQ(form.fixedRates, settings.fixedRates);
  EXPECT_EQ(form.method, SplitMethod::kExactUnits);
  EXPECT_EQ(form.currency, Currency::kLire);
  const CommandLine one = parseCommandLine({"--totale", "5"}, settings);
  EXPECT_EQ(calculationRate(one), 1000);

  // Each option given replaces its own default, whatever the rule for
  // repeated options on the command line.
  const CommandLine over =
      parseCommandLine({"--aliquote", "20/10/4", "--metodo", "modulo", "--euro", "--aliquota", "4",
                        "--decimale", "virgola", "--totale", "5"},
                       settings);
  EXPECT_EQ(over.action, CommandLine::kCompute);
  EXPECT_EQ(over.fixedRates, kDefaultFixedRates);
  EXPECT_EQ(over.fixedRatesFrom, RatesSource::kCommandLine);
  EXPECT_EQ(over.method, SplitMethod::kForm);
  EXPECT_EQ(over.currency, Currency::kEuro);
  EXPECT_EQ(calculationRate(over), 400);
  EXPECT_EQ(decimalMarkOf(over), DecimalMark::kComma);
}

TEST(Settings, ABadLineNamesTheFileAndTheLine) {
  struct Row {
    std::string text;
    std::string message;
  };
  const Row rows[] = {
      {"--totale 5", "1: --totale non si da' nel file delle impostazioni"},
      {"--help", "1: --help non si da' nel file delle impostazioni"},
      {"\n# ok\n--aliquota", "3: --aliquota: manca l'aliquota"},
      {"--aliquota 100",
       "1: aliquota non valida \"100\": deve stare tra 0,01 e 99,99 (oppure 0, esente o un "
       "codice natura da N1 a N7)"},
      {"--metodo libro", "1: --metodo: \"libro\" non e' un metodo: modulo o registro"},
      {"--euro\n--lire", "2: --euro e --lire: una valuta sola"},
      {"--metodo registro\n--metodo modulo", "2: --metodo: si da' una volta sola"},
      {"aliquote 22/10/4", "1: argomento non valido: 'aliquote'"},
      {"--bogus", "1: opzione non valida: '--bogus'"},
      // What the file holds is shown, never sent to the terminal as it is.
      {"--x\x1b]0;t\a", "1: opzione non valida: '--x\\x1b]0;t\\x07'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const CommandLine settings = parseSettings(row.text, kName);
    EXPECT_EQ(settings.action, CommandLine::kError);
    EXPECT_EQ(settings.status, 2);
    EXPECT_EQ(settings.text, "velmorantis: " + kName + ":" + row.message + "\n");
  }
}

TEST(Settings, AreFoundByTheEnvironment) {
  using Path = std::pair<std::string, bool>;
  EXPECT_EQ(settingsPath("", "/cfg", "/home/u"), (Path{"", false}));  // none at all
  EXPECT_EQ(settingsPath("/etc/v.conf", "/cfg", "/home/u"), (Path{"/etc/v.conf", true}));
  EXPECT_EQ(settingsPath(nullptr, "/cfg", "/home/u"),
            (Path{"/cfg/velmorantis/velmorantis.conf", false}));
  EXPECT_EQ(settingsPath(nullptr, "", "/home/u"), (Path{kName, false}));
  EXPECT_EQ(settingsPath(nullptr, "relative", "/home/u"), (Path{kName, false}));
  EXPECT_EQ(settingsPath(nullptr, nullptr, nullptr), (Path{"", false}));
}

TEST(Settings, AreReadFromTheFileOrSayWhyNot) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("velmorantis-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "velmorantis.conf").string();
  std::ofstream(file) << "--aliquote 22/10/5\n";
  EXPECT_EQ(loadSettings({file, true}).fixedRates, (std::array<int, 3>{2200, 1000, 500}));

  const std::string missing = (folder / "none.conf").string();
  EXPECT_EQ(loadSettings({missing, false}).action, CommandLine::kRun);  // the usual place, empty
  EXPECT_EQ(loadSettings({missing, true}).text,
            "velmorantis: " + missing + ": impossibile leggere le impostazioni: non esiste\n");
  // Only a regular file holds settings: anything else is refused at once,
  // found where it was named or in the usual place alike.
  const std::string fifo = (folder / "fifo.conf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = (folder / "loop.conf").string();
  std::filesystem::create_symlink(loop, loop);
  struct Row {
    std::string path;
    std::string reason;
  };
  const Row rows[] = {
      {folder.string(), "e' una cartella"},
      {fifo, "e' una pipe con nome, non un file"},
      {"/dev/null", "e' un dispositivo, non un file"},
      {loop, "troppi collegamenti simbolici (forse un ciclo)"},
      {file + "/x", "un elemento del percorso non e' una cartella"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    for (bool named : {false, true}) {
      const CommandLine settings = loadSettings({row.path, named});
      EXPECT_EQ(settings.status, 2);
      EXPECT_EQ(settings.text, "velmorantis: " + row.path +
                                   ": impossibile leggere le impostazioni: " + row.reason + "\n");
    }
  }
  // A byte-order mark before the first line is no part of it.
  std::ofstream(file) << "\xEF\xBB\xBF--aliquote 22/10/4\n";
  EXPECT_EQ(loadSettings({file, true}).fixedRates, (std::array<int, 3>{2200, 1000, 400}));
  EXPECT_EQ(parseSettings("\xEF\xBB\xBF\xEF\xBB\xBF--lire", kName).text,
            "velmorantis: " + kName + ":1: argomento non valido: '\\xef\\xbb\\xbf--lire'\n");
  EXPECT_EQ(loadSettings({"", false}).action, CommandLine::kRun);
  // The reading stops at the line that passes a limit, whatever follows:
  // 300 MB of NUL bytes (a sparse file) is refused at its first line.
  struct Big {
    std::string text;
    std::uintmax_t size;  // past the text, NUL bytes to this size
    std::string error;    // empty: read
  };
  const Big bigs[] = {
      {"#" + std::string(4095, 'x') + "\n--lire\n", 0, ""},
      {"--lire\n\n#" + std::string(4096, 'x') + "\n--lire\n", 0,
       ":3: riga troppo lunga per un file di impostazioni"},
      {"", 300U << 20, ":1: riga troppo lunga per un file di impostazioni"},
      {[] {
         std::string lines;
         for (int i = 0; i < 20000; ++i) lines += "# commento\n";
         return lines;
       }(),
       0, ":5958: troppo grande per un file di impostazioni"},
  };
  for (const Big& big : bigs) {
    SCOPED_TRACE(big.error);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << big.text;
    if (big.size > 0) std::filesystem::resize_file(file, big.size);
    const CommandLine settings = loadSettings({file, true});
    EXPECT_EQ(settings.text, big.error.empty() ? "" : "velmorantis: " + file + big.error + "\n");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmorantis
