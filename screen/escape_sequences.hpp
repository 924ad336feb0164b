// The escape sequences the terminal backend sends, by name.
#pragma once

#include <string_view>

namespace velmorantis::ansi {

inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";  // the last cell can never scroll
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kBlackBackground = "\x1b[40m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";
inline constexpr std::string_view kCursorHome = "\x1b[H";
inline constexpr std::string_view kBell = "\a";
inline constexpr std::string_view kCsi = "\x1b[";

// Everything the program changed, undone in reverse order.
inline constexpr std::string_view kRestore =
    "\x1b[0m"       // attributes reset
    "\x1b[?7h"      // autowrap on
    "\x1b[?25h"     // cursor shown
    "\x1b[2J"       // the screen cleared
    "\x1b[?1049l";  // the alternate screen left

}  // namespace velmorantis::ansi
