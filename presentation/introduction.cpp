/*
 * Draws the introduction as two screens in one 47 by 25 area inside the main frame: coloured block
 * letters, then the help text over them. The two drawing functions need nothing but the console,
 * while showIntroduction adds the frame, banners, pauses and key waits that use the calculator
 * state. Checks at compile time hold the fixed texts to the sizes that the indexing and padding
 * rely on.
 */
#include "presentation/introduction.hpp"

#include "build_settings.hpp"
#include "form/frame_lines.hpp"
#include "form/main_frame.hpp"
#include "presentation/banners.hpp"
#include "presentation/presentation_layout.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

namespace {

constexpr std::string_view kBlock = "█";

// Every line is 47 glyphs of blocks and blanks only.
static_assert([] {
  for (std::string_view line : kArtLines) {
    if (glyphCount(line) != kArtWidth) return false;
    // The step is one byte for a blank and the whole UTF-8 length for a block. Anything else fails
    // in the body before the step is taken, so the scan never lands inside a character.
    for (std::size_t i = 0; i < line.size(); i += line[i] == ' ' ? 1 : kBlock.size()) {
      if (line[i] != ' ' && line.substr(i, kBlock.size()) != kBlock) return false;
    }
  }
  return true;
}());

constexpr PcColour kText = kWhite;
constexpr PcColour kHeading = kLightBlue;
constexpr PcColour kBody = kCyan;

struct HelpLine {
  PcColour colour;
  std::string_view text;  // padded with blanks to 47 as it is drawn
};

// The last three lines are a label and an address, filled in at run time.
constexpr std::array<HelpLine, kArtHeight - 3> kHelp = {{
    {kText, "Questo piccolo programma consente di eseguire i"},
    {kText, "calcoli di scorporo dell'I.V.A. in modo sempli-"},
    {kText, "ed intuitivo. Conoscendo due soli dati, tra cui"},
    {kText, "uno e' sempre l'aliquota percentuale I.V.A., si"},
    {kText, "potranno ricavare tutti gli altri importi della"},
    {kText, "fattura. Il conteggio puo' avvenire sia in Lire"},
    {kText, "che in Euro, e il programma passerà in modo del"},
    {kText, "tutto automatico alla moneta unica il 1/1/2002."},
    {kText, "Si raccomanda di verificare sempre il conteggio"},
    {kText, "che puo', in alcuni casi, risultare arrotondato"},
    {kText, "per eccesso o per difetto."},
    {kHeading, "LICENZA"},
    {kBody, "Il programma e' freeware: si puo' usare e"},
    {kBody, "copiare liberamente, purche' gratuitamente e"},
    {kBody, "senza modifiche. Non puo' essere venduto ne'"},
    {kBody, "incluso in prodotti commerciali senza permesso."},
    {kHeading, "RESPONSABILITA'"},
    {kBody, "Il programma viene fornito 'as it is' esente da"},
    {kBody, "virus alla fonte.  Utilizzando questo programma"},
    {kBody, "gratuito l'utente acconsente a farsi carico  di"},
    {kBody, "ogni e qualsiasi danno che ne possa derivare."},
    {kHeading, "AUTORE"},
}};

static_assert([] {
  for (const HelpLine& row : kHelp) {
    if (glyphCount(row.text) > kArtWidth) return false;
  }
  return true;
}());

// The text must have at most 47 glyphs, or the unsigned subtraction wraps to a huge count. Glyphs
// are counted, not bytes: the line with "passerà" is 48 bytes but 47 glyphs and gets no blanks.
std::string paddedLine(std::string_view text) {
  std::string line(text);
  line.append(static_cast<std::size_t>(kArtWidth) - glyphCount(text), ' ');
  return line;
}

// Line n (1 to 25) of the help text, padded to 47; the last three carry
// the addresses behind their 10-character labels.
std::string helpLine(std::size_t n) {
  if (n <= kHelp.size()) return paddedLine(kHelp[n - 1].text);
  constexpr std::array<std::string_view, 3> kLabels = {" Website: ", "Download: ", "   Email: "};
  const std::array<std::string_view, 3> addresses = {
      settings::kWebAddress, settings::kDownloadAddress, settings::kEmailAddress};
  // With 22 fixed lines, n = 23 gives 0 and n = 25 gives 2.
  const std::size_t i = n - kHelp.size() - 1;
  return paddedLine(std::string(kLabels[i]) + std::string(addresses[i]));
}

PcColour helpColour(std::size_t n) { return n <= kHelp.size() ? kHelp[n - 1].colour : kBody; }

}  // namespace

// The shade term is 1 where row and position differ in parity and 0 where they agree, which makes
// a checkerboard. Pass 1, row 10, position 3: 0 - 1 = -1, taken as 1, so the bright shade is
// added.
int artColour(int pass, int row, int position) {
  const int shade = (row % 2) - (position % 2);
  return pass + kBrightShade * (shade < 0 ? -shade : shade);
}

void showArtPass(TextConsole& console, int pass) {
  for (int n = 1; n <= kArtHeight; ++n) {
    const int row = n + kAreaTop - 1;
    // Decoded first, so that position j indexes a character and not a byte.
    const std::u32string glyphs = decodeUtf8(kArtLines[static_cast<std::size_t>(n - 1)]);
    for (int j = 1; j <= kArtWidth; ++j) {
      // Skipped blanks keep what the frame drew there.
      if (glyphs[static_cast<std::size_t>(j - 1)] == U' ') continue;
      setColour(console, artColour(pass, row, j));
      moveTo(console, row, kAreaLeft - 1 + j);
      writeLine(console, kBlock);
    }
  }
}

void showHelpText(TextConsole& console) {
  PcColour colour = kText;
  // Set before the loop, which sends a colour only when it changes; the art leaves its own colour
  // behind.
  setColour(console, colour);
  for (std::size_t n = 1; n <= kArtHeight; ++n) {
    if (helpColour(n) != colour) {
      colour = helpColour(n);
      setColour(console, colour);
    }
    moveTo(console, static_cast<int>(n) + kAreaTop - 1, kAreaLeft);
    // The padding to full width is what erases the art to the right of shorter lines.
    writeLine(console, helpLine(n));
  }
}

void showIntroduction(CalculatorState& state, TextConsole& console) {
  // The frame comes first because the banner and the art are drawn inside its boxes.
  drawMainFrame(state, console);
  drawAdSpaceBanner(state, console);
  for (int pass = 1; pass <= kArtPasses; ++pass) {
    showArtPass(console, pass);
    shortPause(state, console);
  }
  waitKey(state, console);
  showHelpText(console);
  drawVisitBanner(state, console);
  waitKey(state, console);
}

}  // namespace velmorantis
