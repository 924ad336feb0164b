// How many colours the terminal shows, from what the environment and the
// terminal's terminfo entry say.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/renderer.hpp"

namespace velmorantis {

// The "colors" number of a compiled terminfo entry (either format), or -1.
int terminfoColours(std::string_view entry);

// The folders terminfo entries are looked for in, in order: TERMINFO,
// ~/.terminfo, TERMINFO_DIRS (an empty part is the system's folder), then
// the system's.
std::vector<std::string> terminfoFolders(const char* terminfo, const char* home,
                                         const char* terminfoDirs);

// The "colors" of the entry for term in those folders, or -1 (also for a
// name that is no plain name: one with a "/" or beginning with ".").
int terminalColours(std::string_view term, const std::vector<std::string>& folders);

// 24-bit where COLORTERM says so; 256 where the entry has 256 or more, or
// TERM ends in "256color"; else 16.
ColourDepth colourDepthOf(const char* colorTerm, const char* term, int entryColours);

// The depth of the terminal this program runs in, from its environment.
ColourDepth environmentColourDepth();

}  // namespace velmorantis
