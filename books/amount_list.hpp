// A list of amounts read from a byte source, one a line, each answered
// with a CSV row of the form's own figures: the taxable amount, the VAT
// and the total the form would show.
#pragma once

#include <string_view>

#include "arithmetic/amount_syntax.hpp"
#include "arithmetic/derivation.hpp"
#include "books/list_io.hpp"

namespace velmorantis {

// How a list is answered.
struct ListSettings {
  Currency currency = Currency::kEuro;
  KnownAmount known = KnownAmount::kTotal;  // which amount the lines are
  int rate = 0;                             // a rate code
  SplitMethod method = SplitMethod::kForm;
  DecimalMark mark = DecimalMark::kComma;
  // The decimal mark was not chosen: the list must read its points one
  // way; markChoice says how to choose it, in the message that says so.
  bool watchPoints = true;
  std::string_view markChoice{};
};

// One CSV row for each amount line read, after the header
// "importo;imponibile;iva;totale"; a bad line is reported as "riga N: ..."
// and writes no row. Streams: memory does not grow with the input. The
// exit status: 0, 1 when any line was bad or a write failed (which stops
// it), 2 when a line is too long to be an amount.
int keepList(const ListSettings& settings, ListIo& io);

}  // namespace velmorantis
