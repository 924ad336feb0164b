/*
 * Builds a picture 31 columns wide around two addresses and paints it cell by cell. The fixed art
 * is checked at compile time, and logoLines fills in the two address lines at run time. showLogo
 * then centres each finished line and colours slashes apart from everything else.
 */
#include "presentation/logo.hpp"

#include <string_view>

#include "build_settings.hpp"
#include "presentation/banners.hpp"
#include "presentation/presentation_layout.hpp"

namespace velmorantis {

namespace {

constexpr PcColour kSlashColour = kRed;
constexpr PcColour kLogoColour = kLightRed;
constexpr std::size_t kLogoWidth = 31;
constexpr std::size_t kAddressWidth = 18;

// Lines 2 and 15 are made from the addresses.
constexpr std::array<std::string_view, 16> kLogoArt = {
    R"(                  /\           )",
    R"(                  \ \    /\    )",
    R"( \ \  / /    )",  // after the web address in 18 columns
    R"(                    \ \/ /     )",
    R"(                     \  /      )",
    R"(                     /  \      )",
    R"(    /\    /\    /\  / /\ \     )",
    R"(   /  \  /  \  /  \/ /  \ \    )",
    R"(  / /\ \/ /\ \/ /\ \/    \ \   )",
    R"( / /  \  /  \ \/ /\ \     \ \  )",
    R"(/ /    \/   /\ \/ /\ \     \ \ )",
    R"(\/         / /\  /  \ \     \ \)",
    R"(          / /  \/    \ \     \/)",
    R"(          \/          \ \      )",
    R"(                       \/      )",
    "",  // the page address, centred
};

static_assert([] {
  for (std::size_t i = 0; i < kLogoArt.size(); ++i) {
    if (i != 2 && i != 15 && kLogoArt[i].size() != kLogoWidth) return false;
  }
  return kLogoArt[2].size() == kLogoWidth - kAddressWidth;
}());

}  // namespace

std::array<std::string, 16> logoLines() {
  std::array<std::string, 16> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = kLogoArt[i];
  std::string host(settings::kWebShort);
  // Pads a short address and cuts a long one, so the 13 characters of art after it stay in their
  // columns.
  host.resize(kAddressWidth, ' ');
  lines[2] = host + lines[2];
  lines[15] = centred(settings::kPageShort, kLogoWidth);
  return lines;
}

void showLogo(TextConsole& console) {
  clearScreen(console);
  const std::array<std::string, 16> lines = logoLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Rounded down: 31 characters on 80 columns start at column 24.
    const int leftColumn = (kColumns - static_cast<int>(line.size())) / 2;
    for (std::size_t j = 0; j < line.size(); ++j) {
      setColour(console, line[j] == '/' ? kSlashColour : kLogoColour);
      // The position is set for each character because writeLine ends the line.
      moveTo(console, kLogoTop + static_cast<int>(i), leftColumn + static_cast<int>(j));
      writeLine(console, std::string_view(&line[j], 1));
    }
  }
}

}  // namespace velmorantis
