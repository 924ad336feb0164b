/*
 * Settles what the inline test lets through: the first point read fixes the column's way, and a
 * later one that differs is refused with both figures quoted.
 */
#include "books/point_check.hpp"

namespace velmorantis {

bool PointCheck::note(long line, std::string_view text, PointUse point, std::string& why) {
  if (way == PointUse::kNone) {
    way = point;
    wayLine = line;
    wayText = text;
    return true;
  }
  // The earlier figure read its point the opposite way, so one flag words both halves.
  const bool thousands = point == PointUse::kThousands;
  const std::string option(choice);
  why = "\"" + std::string(text) + "\" ha il punto " + (thousands ? "delle migliaia" : "decimale") +
        ", \"" + wayText + "\" alla riga " + std::to_string(wayLine) +
        (thousands ? " quello decimale" : " quello delle migliaia") +
        ": la colonna usa il punto nei due modi; dire quale con " + option + " punto o " + option +
        " virgola";
  return false;
}

}  // namespace velmorantis
