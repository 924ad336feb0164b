#include "text/program_messages.hpp"

#include "text/utf8.hpp"

namespace velmorantis {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Characters that show nothing yet change what a terminal shows around
// them: the bidirectional controls (which can turn a line round), the
// byte-order mark, the zero-width and joining marks, the line and
// paragraph separators, the invisible operators and the tags.
bool isInvisibleFormat(char32_t c) {
  return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
         c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD || c == 0x110CD ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE007F);
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = frontUtf8(text);
    if (sequence.status == Utf8Sequence::kValid && !isControl(sequence.codePoint)) {
      if (!isInvisibleFormat(sequence.codePoint)) {
        out.append(text.substr(0, sequence.length));
      } else {
        for (char byte : text.substr(0, sequence.length))
          appendEscaped(out, static_cast<unsigned char>(byte));
      }
      text.remove_prefix(sequence.length);
      continue;
    }
    // A control, or a byte that begins no character: escaped alone, so
    // that the bytes after it are judged afresh.
    appendEscaped(out, static_cast<unsigned char>(text[0]));
    text.remove_prefix(1);
  }
  return out;
}

std::string programMessage(std::string_view text) {
  std::string line(kProgramName);
  line += ": ";
  line += visibleText(text);
  line += '\n';
  return line;
}

}  // namespace velmorantis
