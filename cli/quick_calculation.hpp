// The calculation without the form: one amount printed as the form's
// summary lines, with the form's own derivation, so that every figure is
// the one the form would show (a list of them: book_modes.hpp).
#pragma once

#include <cstdio>
#include <string>

#include "cli/command_line.hpp"

namespace velmorantis {

// The three summary lines for the amount of the command line, or one
// Italian line on err; the exit status (0, 1 refused, 2 a bad amount).
int computeOne(const CommandLine& line, Currency currency, std::FILE* out, std::FILE* err);

// The line that says which rate a calculation used when none was given,
// and where it came from.
std::string rateNotice(const CommandLine& line);

// Prints a text such as the help; a failed write gives one Italian line
// on err and the status 1.
int printText(const std::string& text, std::FILE* out, std::FILE* err);

}  // namespace velmorantis
