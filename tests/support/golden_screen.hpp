// Whole screens compared with the checked-in golden files: 43 rows of
// glyphs, a line "--", then 43 rows of colours (hex digit, "." for a blank).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_settings.hpp"
#include "console/text_console.hpp"
#include "support/console_support.hpp"

namespace velmorantis::support {

// Builds the lines in the order of the golden files, so that the two can be compared index by
// index.
inline std::vector<std::string> screenDump(const TextConsole& console) {
  std::vector<std::string> lines;
  for (int row = 1; row <= kRows; ++row) lines.push_back(rowText(console, row));
  lines.emplace_back("--");
  for (int row = 1; row <= kRows; ++row) {
    std::string colours;
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = cellAt(console, row, column);
      // A blank's colour is not recorded, so a change of it alone does not fail a test. Other
      // colours must be 0 to 15, the digits of the string: 14 becomes "e".
      colours += cell.glyph == U' ' ? '.' : "0123456789abcdef"[cell.colour];
    }
    lines.push_back(colours);
  }
  return lines;
}

// The goldens hold the default addresses.
inline bool defaultAddresses() {
  return settings::kWebAddress == "https://velmorantis.test" &&
         settings::kDownloadAddress == "https://velmorantis.test/download" &&
         settings::kEmailAddress == "info@velmorantis.test" &&
         settings::kPageShort == "velmorantis.test/scorporo";
}

inline void expectScreen(const TextConsole& console, const std::string& name) {
  // The skip, like the assertions below, returns from this helper only; the calling test runs on.
  if (!defaultAddresses()) GTEST_SKIP() << "built with other addresses than the goldens hold";
  std::ifstream file(std::string(VELMORANTIS_GOLDEN_DIR) + "/" + name);
  ASSERT_TRUE(file) << "no golden file " << name;
  std::vector<std::string> expected;
  for (std::string line; std::getline(file, line);) expected.push_back(line);
  const std::vector<std::string> actual = screenDump(console);
  // Checked first, since the loop indexes both lists by the length of one.
  ASSERT_EQ(expected.size(), actual.size()) << name;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // With 43 rows, index 42 is glyph row 43, index 43 the "--" line, and index 44 colour row 44 -
    // 43 = 1.
    const bool colours = i > static_cast<std::size_t>(kRows);
    const std::size_t row = colours ? i - kRows : i + 1;
    // An expectation, not an assertion, so one run reports all the rows that differ.
    EXPECT_EQ(actual[i], expected[i])
        << name << ": " << (colours ? "colours of row " : "row ") << row;
  }
}

}  // namespace velmorantis::support
