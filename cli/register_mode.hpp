// A register from standard input: the amount (and the rate) of each record
// taken from a field of a delimited file, every record written back as it
// was with the taxable amount, the VAT and the total after it, or the
// totals per rate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "cli/command_line.hpp"

namespace velmorantis {

// A computed figure: "1220,00" or "1220.00", quoted where the separator
// is the decimal mark.
void appendRegisterUnits(std::string& out, std::int64_t units, Currency currency, char separator,
                         DecimalMark mark);

// Reads the register from in and writes the records (or with --riepilogo
// the totals per rate) to out; bad records are reported on err. The exit
// status: 0, 1 when a record was bad or a write failed, 2 when a named
// column is not in the header.
int computeRegister(const CommandLine& line, Currency currency, int in, int out, int err);

}  // namespace velmorantis
