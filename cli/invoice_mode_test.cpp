// The invoice check from the command line: its options, several files
// with one that cannot be read, standard input, and the exit statuses.
#include "cli/invoice_mode.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/command_line.hpp"
#include "invoice/finding_text.hpp"
#include "support/captured_file.hpp"
#include "support/invoice_fixtures.hpp"

namespace velmorantis {
namespace {

TEST(InvoiceMode, TakesItsFilesAndOnlyItsOptions) {
  const CommandLine line = parseCommandLine({"--fattura", "a.xml", "-", "b.xml.p7m", "--csv"});
  ASSERT_EQ(line.action, CommandLine::kInvoices) << line.text;
  EXPECT_EQ(line.invoiceFiles, (std::vector<std::string>{"a.xml", "-", "b.xml.p7m"}));
  EXPECT_TRUE(line.csv);
  EXPECT_TRUE(parseCommandLine({"--riepilogo", "--fattura=a.xml"}).summary);

  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--fattura"}, "--fattura: manca il file della fattura"},
      {{"--csv"}, "--csv vale per --fattura: serve anche --fattura"},
      {{"--fattura", "a.xml", "--euro"}, "--euro non vale con --fattura"},
      {{"--totale", "5", "--fattura", "a.xml"}, "--totale non vale con --fattura"},
      {{"--fattura", "a.xml", "--fattura", "b.xml"}, "--fattura: si da' una volta sola"},
      {{"--fattura", "a.xml", "-x"}, "opzione non valida: '-x'"},
  };
  for (const auto& [arguments, message] : refused) {
    SCOPED_TRACE(message);
    const CommandLine bad = parseCommandLine(arguments);
    EXPECT_EQ(bad.action, CommandLine::kError);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.text, "velmorantis: " + message + " (vedere velmorantis --help)\n");
  }
}

class InvoiceFilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("velmorantis-fatture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    support::Body wrong = support::correctBody();
    wrong.number = "8";
    wrong.summaries[0].tax = "45.00";
    wrong.total = "";
    write(kRight, support::invoiceXml({support::correctBody()}));
    write(kWrong, support::invoiceXml({wrong}));
    write(kBroken, "<p:FatturaElettronica");
  }

  // Named as files are sent: country, VAT number, progressive.
  static constexpr const char* kRight = "IT12345670017_00001.xml";   // passes every check
  static constexpr const char* kWrong = "IT12345670017_00002.xml";   // a wrong tax
  static constexpr const char* kBroken = "IT12345670017_00003.xml";  // not well-formed
  void TearDown() override { std::filesystem::remove_all(folder); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }

  // The status, with what went to standard output and error.
  int run(const InvoiceRequest& request, const std::string& input = "") {
    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    std::FILE* outFile = std::tmpfile();
    std::FILE* errFile = std::tmpfile();
    const int status = checkInvoices(request, fileno(in), fileno(outFile), fileno(errFile));
    std::fclose(in);
    out = support::contents(outFile);
    err = support::contents(errFile);
    return status;
  }

  std::filesystem::path folder;
  std::string out;
  std::string err;
};

TEST_F(InvoiceFilesOnDisk, EachFileIsReportedAndTheWorstStatusWins) {
  const std::string note = std::string(kIdentifierNote) + "\n";
  EXPECT_EQ(run({.files = {path(kRight)}}), 0);
  EXPECT_EQ(out, path(kRight) + ": 33 controlli, 0 errori, 0 avvisi\n" + note);
  EXPECT_EQ(err, "");

  EXPECT_EQ(run({.files = {path(kWrong), path(kRight)}}), 1);
  EXPECT_EQ(out, path(kWrong) +
                     ": fattura 1 (numero 8 del 2024-03-01): 00421 DatiRiepilogo[22,00]/Imposta: "
                     "trovato 45,00, atteso 44,00 (tolleranza 0,01)\n" +
                     path(kWrong) + ": 32 controlli, 1 errori, 0 avvisi\n" + path(kRight) +
                     ": 34 controlli, 0 errori, 0 avvisi\n" + note);

  // A file that cannot be read or is no invoice: its own message, the
  // others checked all the same, and no progress line in a file.
  EXPECT_EQ(run({.files = {path(kBroken), path("manca.xml"), "-", path(kWrong)}, .csv = true},
                support::invoiceXml({support::correctBody()})),
            2);
  EXPECT_EQ(out,
            "file;fattura;numero;data;codice;elemento;trovato;atteso;tolleranza;gravita\n" +
                path(kWrong) +
                ";1;8;2024-03-01;00421;DatiRiepilogo[22,00]/Imposta;45,00;44,00;0,01;errore\n");
  EXPECT_EQ(err, "velmorantis: " + path(kBroken) +
                     ": XML non ben formato alla riga 1, colonna 1: file troncato dentro un "
                     "elemento\n"
                     "velmorantis: " +
                     path("manca.xml") +
                     ": apertura non riuscita: non esiste\n"
                     "velmorantis: (ingresso): 33 controlli, 0 errori, 0 avvisi\n"
                     "velmorantis: " +
                     path(kWrong) + ": 33 controlli, 1 errori, 0 avvisi\n" +
                     "velmorantis: " + std::string(kIdentifierNote) + "\n");
}

// The checks of a file as a file, and of the files of one call against
// each other: warnings, since a file is often checked before it is named
// or sent, and the interchange system compares with what it has received.
TEST_F(InvoiceFilesOnDisk, TheFilesThemselvesAndAcrossThemAreWarnedOf) {
  std::filesystem::create_directories(folder / "copia");
  write("fattura.xml", support::invoiceXml({support::correctBody()}));
  write("copia/" + std::string(kRight), support::invoiceXml({support::correctBody()}));
  support::Body again = support::correctBody();
  again.date = "2024-05-02";
  write("IT12345670017_00004.xml", support::invoiceXml({again}));
  EXPECT_EQ(run({.files = {path(kRight), path("fattura.xml"), path("copia/" + std::string(kRight)),
                           path("IT12345670017_00004.xml")},
                 .csv = true}),
            0);
  const std::string repeated =
      ";1;7;2024-03-01;00404;DatiGenerali/DatiGeneraliDocumento/Numero;il numero 7 dell'anno "
      "2024, come la fattura 1 di " +
      path(kRight) + ";un numero non ripetuto nell'anno per lo stesso cedente;;avviso\n";
  EXPECT_EQ(out,
            "file;fattura;numero;data;codice;elemento;trovato;atteso;tolleranza;gravita\n" +
                path("fattura.xml") +
                ";;;;00001;file;fattura.xml;un nome PaeseCodice_Progressivo.xml "
                "(IT01234567890_00001.xml);;avviso\n" +
                path("fattura.xml") + repeated + path("fattura.xml") +
                ";;;;00002;file;gli stessi byte di " + path(kRight) +
                ";un file non ancora inviato;;avviso\n" + path("copia/" + std::string(kRight)) +
                repeated + path("copia/" + std::string(kRight)) +
                ";;;;00002;file;lo stesso nome di " + path(kRight) +
                ";un file non ancora inviato;;avviso\n" + path("IT12345670017_00004.xml") +
                ";1;7;2024-05-02;00404;DatiGenerali/DatiGeneraliDocumento/Numero;il numero 7 "
                "dell'anno 2024, come la fattura 1 di " +
                path(kRight) + ";un numero non ripetuto nell'anno per lo stesso cedente;;avviso\n");
}

// A failed write ends the call, as in the list: nothing more is read, no
// other file is opened, and the message says it was the output.
TEST_F(InvoiceFilesOnDisk, TheFirstFailedWriteStopsTheCheck) {
  support::Body wrong = support::correctBody();
  wrong.summaries[0].tax = "45.00";
  wrong.total = "";
  const std::string body = support::bodyXml(wrong);
  std::string lotto = support::invoiceStart();
  // Some 20 MB, a finding per invoice: over 3 MB of findings.
  for (int k = 0; k < 30'000; ++k) lotto += body;
  lotto += support::invoiceEnd();
  std::FILE* in = std::tmpfile();
  std::fwrite(lotto.data(), 1, lotto.size(), in);
  std::rewind(in);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  std::FILE* errFile = std::tmpfile();
  EXPECT_EQ(checkInvoices({.files = {"-", path("manca.xml")}}, fileno(in), full, fileno(errFile)),
            1);
  const long read = ::lseek(fileno(in), 0, SEEK_CUR);
  ::close(full);
  std::fclose(in);
  EXPECT_EQ(support::contents(errFile),
            "velmorantis: scrittura dell'uscita non riuscita: spazio esaurito\n");
  EXPECT_LT(read, static_cast<long>(lotto.size() / 10)) << "of " << lotto.size() << " bytes";
}

// Files read side by side give the bytes and statuses of files read one
// by one: the checks across files made in order, an earlier file's
// invoices among them, and a failed output where the call would stop.
TEST_F(InvoiceFilesOnDisk, FilesSideBySideWriteWhatFilesOneByOneWrite) {
  std::filesystem::create_directories(folder / "copia");
  write("copia/" + std::string(kRight), support::invoiceXml({support::correctBody()}));
  support::Body again = support::correctBody();
  again.date = "2024-05-02";
  write("IT12345670017_00004.xml", support::invoiceXml({again, support::correctBody(), again}));
  std::vector<std::string> many;
  for (int k = 0; k < 40; ++k) {
    support::Body body = support::correctBody();
    body.number = std::to_string(k % 7);
    if (k % 5 == 0) body.summaries[0].tax = "45.00";
    write("IT12345670017_1" + std::to_string(k) + ".xml", support::invoiceXml({body, body}));
    many.push_back(path("IT12345670017_1" + std::to_string(k) + ".xml"));
  }
  const std::vector<std::string> calls[] = {
      {path(kRight), path(kWrong), path("copia/" + std::string(kRight)), path(kRight)},
      {path(kBroken), path("manca.xml"), "-", path(kRight), folder.string(),
       path("IT12345670017_00004.xml"), path(kWrong)},
      many,
  };
  const std::string input = support::invoiceXml({support::correctBody()});
  for (const std::vector<std::string>& files : calls) {
    for (const bool csv : {false, true}) {
      for (const bool summary : {false, true}) {
        SCOPED_TRACE(files.front() + (csv ? " csv" : "") + (summary ? " riepilogo" : ""));
        InvoiceRequest request{.files = files, .csv = csv, .summary = summary, .workers = 1};
        const int status = run(request, input);
        const std::string alone = out + err;
        request.workers = 4;
        EXPECT_EQ(run(request, input), status);
        EXPECT_EQ(out + err, alone);
      }
    }
  }
  // The output full at once: the same message and status either way.
  for (const unsigned workers : {1u, 4u}) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::FILE* errFile = std::tmpfile();
    EXPECT_EQ(checkInvoices({.files = many, .summary = true, .workers = workers}, 0, full,
                            fileno(errFile)),
              1);
    ::close(full);
    EXPECT_EQ(support::contents(errFile),
              "velmorantis: scrittura dell'uscita non riuscita: spazio esaurito\n");
  }
}

}  // namespace
}  // namespace velmorantis
