// A register read from a byte source: the amount (and the rate) of each record
// taken from a field of a delimited file, every record written back as it
// was with the taxable amount, the VAT and the total after it, or the
// totals per rate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/derivation.hpp"
#include "books/list_io.hpp"
#include "books/record_period.hpp"

namespace velmorantis {

// A computed figure: "1220,00" or "1220.00", quoted where the separator
// is the decimal mark.
void appendRegisterUnits(std::string& out, std::int64_t units, Currency currency, char separator,
                         DecimalMark mark);

// How a register is read and answered.
struct RegisterSettings {
  Currency currency = Currency::kEuro;
  KnownAmount known = KnownAmount::kTotal;  // which amount the field holds
  int rate = 0;                             // a rate code, for records without a rate field
  SplitMethod method = SplitMethod::kForm;
  DecimalMark mark = DecimalMark::kComma;
  // The decimal mark was not chosen: a column must read its points one
  // way; markChoice says how to choose it, in the message that says so.
  bool watchPoints = true;
  std::string_view markChoice{};
  // The fields of the amount, the rate, the date and the group (a number
  // from 1 or a header's name; empty: none), the separator, and whether
  // the first record is a header (it is anyway when a field is named).
  std::string column{};
  std::string rateColumn{};
  std::string dateColumn{};
  std::string groupColumn{};
  char separator = ';';
  bool header = false;
  bool summary = false;                // totals per rate instead of the records
  std::optional<PeriodKind> period{};  // with dateColumn: groups by its period
};

// Reads the register from io and writes the records (or with summary the
// totals per rate); bad records are reported among the messages. The exit
// status: 0, 1 when a record was bad or a write failed, 2 when a named
// column is not in the header or a record is too long.
int keepRegister(const RegisterSettings& settings, ListIo& io);

}  // namespace velmorantis
