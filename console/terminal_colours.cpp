/*
 * Works out how many colours the terminal can show from four environment variables and, where one
 * is found, a compiled terminfo file. The folder list leads to the first entry that opens, its
 * bytes give a colour count, and that count is weighed against the two terminal names. A count of
 * -1 means unknown all the way through and simply fails the test for 256, so a missing or broken
 * entry lowers the result and is never an error. No state is kept between calls.
 */
#include "console/terminal_colours.hpp"

#include <cstdio>
#include <cstdlib>

namespace velmorantis {

namespace {

constexpr int kLegacyMagic = 0432;         // numbers of 16 bits
constexpr int kExtendedMagic = 01036;      // numbers of 32 bits
constexpr std::size_t kColoursIndex = 13;  // "colors" among the numbers
// Longest stretch of a file that is read; a longer file is cut here, and the bounds check in
// terminfoColours works on what was kept.
constexpr std::size_t kLargestEntry = 1 << 16;

// Two-byte values are sign-extended: FF FF becomes 65535 and then -1, so negative sizes and absent
// numbers come out below zero. The caller must have checked that at + size lies within bytes.
int littleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  if (size == 2) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(value);
}

// False only when the file cannot be opened. A failed or empty read gives an empty text and true,
// which terminfoColours then turns down as shorter than its header.
bool readFile(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  text.resize(kLargestEntry);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return true;
}

}  // namespace

int terminfoColours(std::string_view entry) {
  constexpr std::size_t kHeader = 12;
  if (entry.size() < kHeader) return -1;
  const int magic = littleEndian(entry, 0, 2);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return -1;
  const std::size_t width = magic == kLegacyMagic ? 2 : 4;
  const int names = littleEndian(entry, 2, 2);
  const int booleans = littleEndian(entry, 4, 2);
  const int numbers = littleEndian(entry, 6, 2);
  // The count must exceed 13 for index 13 to exist; with fewer numbers, the bytes at that place
  // belong to something else.
  if (names < 0 || booleans < 0 || numbers <= static_cast<int>(kColoursIndex)) return -1;
  // With 20 bytes of names and 5 booleans this is 12 + 25 = 37, evened to 38; in the 16-bit format
  // the colours are then at 38 + 26 = 64, and the entry needs 66 bytes.
  std::size_t at = kHeader + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  at += at % 2;  // the numbers begin on an even byte
  at += kColoursIndex * width;
  if (at + width > entry.size()) return -1;
  return littleEndian(entry, at, width);
}

std::vector<std::string> terminfoFolders(const char* terminfo, const char* home,
                                         const char* terminfoDirs) {
  constexpr std::string_view kSystem[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> folders;
  if (terminfo != nullptr && *terminfo != '\0') folders.emplace_back(terminfo);
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  if (terminfoDirs != nullptr) {
    const std::string_view dirs(terminfoDirs);
    // The test is <= so that an empty part at the very end counts too: "a:" gives "a" and then the
    // system's folder.
    for (std::size_t start = 0; start <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string_view part = dirs.substr(start, end - start);
      folders.emplace_back(part.empty() ? kSystem[2] : part);
      start = end + 1;
    }
  }
  for (std::string_view folder : kSystem) folders.emplace_back(folder);
  return folders;
}

int terminalColours(std::string_view term, const std::vector<std::string>& folders) {
  // A name that could reach outside the folders is no terminal's name.
  if (term.empty() || term.front() == '.' || term.find('/') != std::string_view::npos) return -1;
  constexpr char kHex[] = "0123456789abcdef";
  // Unsigned, so that a first byte above 127 cannot make a negative index into kHex.
  const auto first = static_cast<unsigned char>(term.front());
  const std::string letter(1, term.front());
  const std::string hex = {kHex[first >> 4], kHex[first & 15]};
  std::string entry;
  for (const std::string& folder : folders) {
    // Entries are filed under the first letter or its hex code: "xterm" is tried as x/xterm, then
    // 78/xterm. The first file that opens decides, even if its content yields -1.
    for (const std::string& sub : {letter, hex}) {
      if (readFile(folder + "/" + sub + "/" + std::string(term), entry))
        return terminfoColours(entry);
    }
  }
  return -1;
}

// COLORTERM is matched exactly and wins over everything else, whatever the entry says.
ColourDepth colourDepthOf(const char* colorTerm, const char* term, int entryColours) {
  if (colorTerm != nullptr) {
    const std::string_view text(colorTerm);
    if (text == "truecolor" || text == "24bit") return ColourDepth::k24Bit;
  }
  constexpr std::string_view k256 = "256color";
  const std::string_view name = term == nullptr ? std::string_view() : term;
  if (entryColours >= 256 ||
      (name.size() >= k256.size() && name.substr(name.size() - k256.size()) == k256))
    return ColourDepth::k256;
  return ColourDepth::k16;
}

ColourDepth environmentColourDepth() {
  const char* term = std::getenv("TERM");
  // A null TERM must be caught here, since terminalColours takes a string_view, which cannot be
  // made from a null pointer.
  const int colours =
      term == nullptr
          ? -1
          : terminalColours(term, terminfoFolders(std::getenv("TERMINFO"), std::getenv("HOME"),
                                                  std::getenv("TERMINFO_DIRS")));
  return colourDepthOf(std::getenv("COLORTERM"), term, colours);
}

}  // namespace velmorantis
