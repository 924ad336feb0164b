// The merge of summaries: those that parts of a register gave, read from
// files or standard input, written as the summary of the whole register.
#pragma once

#include "cli/command_line.hpp"

namespace velmorantis {

// Reads the summaries of line.mergeFiles ("-": the descriptor in) and
// writes to out the summary of their union, as --riepilogo with the same
// options writes it; a summary of another method or grouping, a damaged
// one or a file that cannot be read is reported on err with its file and
// line, and nothing is written. The exit status: 0, 1 when the summaries
// count refused records (as the whole register's would), a sum passes the
// limit or a write failed, 2 when a summary was refused.
int mergeSummaries(const CommandLine& line, Currency currency, int in, int out, int err);

}  // namespace velmorantis
