#include "console/terminal_frame.hpp"

namespace velmorantis {

FrameColours frameColoursFor(const char* term, ColourDepth depth) {
  if (term != nullptr && std::string_view(term) == "linux") return FrameColours::kNone;
  return depth == ColourDepth::k16 ? FrameColours::kDefaultsAndPalette : FrameColours::kDefaults;
}

std::string_view frameTake(FrameColours colours) {
  switch (colours) {
    case FrameColours::kNone: return {};
    case FrameColours::kDefaults: return ansi::kTakeDefaults;
    case FrameColours::kDefaultsAndPalette: return ansi::kTakeDefaultsAndPalette;
  }
  return {};
}

std::string_view terminalRestore(FrameColours colours) {
  switch (colours) {
    case FrameColours::kNone: return ansi::kRestore;
    case FrameColours::kDefaults: return ansi::kRestoreDefaults;
    case FrameColours::kDefaultsAndPalette: return ansi::kRestoreDefaultsAndPalette;
  }
  return ansi::kRestore;
}

}  // namespace velmorantis
