// The command line's modes that keep the books: a list of amounts and a
// register, from the standard streams' descriptors, with the options
// turned into the books' settings.
#pragma once

#include "cli/command_line.hpp"

namespace velmorantis {

// One CSV row for each amount line read from in, after the header
// "importo;imponibile;iva;totale"; a bad line writes "riga N: ..." on err
// and no row. Streams: memory does not grow with the input. The exit
// status: 0, or 1 when any line was bad or a write failed (which stops it).
int computeList(const CommandLine& line, Currency currency, int in, int out, int err);

// Reads the register from in and writes the records (or with --riepilogo
// the totals per rate) to out; bad records are reported on err. The exit
// status: 0, 1 when a record was bad or a write failed, 2 when a named
// column is not in the header.
int computeRegister(const CommandLine& line, Currency currency, int in, int out, int err);

}  // namespace velmorantis
