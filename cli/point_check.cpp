/*
 * Remembers how a column's figures read the point and, once both readings have turned up, reports
 * the clash with both figures and the earlier one's line.
 */
#include "cli/point_check.hpp"

#include "cli/options.hpp"

namespace velmorantis {

void PointCheck::note(ListIo& io, long line, std::string_view text, PointUse point) {
  const bool thousands = point == PointUse::kThousands;
  (thousands ? thousandsLine : decimalLine) = line;
  (thousands ? thousandsText : decimalText) = text;
  unseen &= ~(1u << static_cast<unsigned>(point));
  const long other = thousands ? decimalLine : thousandsLine;
  if (other == 0) return;
  unseen = 0;
  const std::string option(optionName(OptionId::kDecimal));
  const std::string here = "\"" + std::string(text) + "\"";
  const std::string there =
      "\"" + (thousands ? decimalText : thousandsText) + "\" alla riga " + std::to_string(other);
  reportLine(io, line,
             here + " ha il punto " + (thousands ? "delle migliaia" : "decimale") + ", " + there +
                 (thousands ? " quello decimale" : " quello delle migliaia") +
                 ": la colonna usa il punto nei due modi; dire quale con " + option + " punto o " +
                 option + " virgola");
}

}  // namespace velmorantis
