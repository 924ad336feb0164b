// The calculation without the form: one amount printed as the form's
// summary lines, or a list of amounts from a stream turned into CSV. Both
// use the form's own derivation, so every figure is the one the form
// would show.
#pragma once

#include <cstdio>
#include <string>

#include "cli/command_line.hpp"

namespace velmorantis {

// The three summary lines for the amount of the command line, or one
// Italian line on err; the exit status (0, 1 refused, 2 a bad amount).
int computeOne(const CommandLine& line, Currency currency, std::FILE* out, std::FILE* err);

// One CSV row for each amount line read from in, after the header
// "importo;imponibile;iva;totale"; a bad line writes "riga N: ..." on err
// and no row. Streams: memory does not grow with the input. The exit
// status: 0, or 1 when any line was bad or a write failed (which stops it).
int computeList(const CommandLine& line, Currency currency, int in, int out, int err);

// The line that says which rate a calculation used when none was given,
// and where it came from.
std::string rateNotice(const CommandLine& line);

// Prints a text such as the help; a failed write gives one Italian line
// on err and the status 1.
int printText(const std::string& text, std::FILE* out, std::FILE* err);

}  // namespace velmorantis
