#include "cli/messages.hpp"

#include <cerrno>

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

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = frontUtf8(text);
    if (sequence.status == Utf8Sequence::kValid && !isControl(sequence.codePoint)) {
      out.append(text.substr(0, sequence.length));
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

std::string systemReason(int error) {
  switch (error) {
    case ENOSPC: return "spazio esaurito";
    case EPIPE: return "chi leggeva ha chiuso";
    case EIO: return "errore di ingresso/uscita";
    case EBADF: return "non e' aperto";
    case EISDIR: return "e' una cartella";
    case EACCES: return "permesso negato";
    case ENOENT: return "non esiste";
    case EAGAIN: return "non pronto (ingresso o uscita non bloccante)";
    case EINVAL: return "argomento non valido";
    case ENOTDIR: return "un elemento del percorso non e' una cartella";
    case EFBIG: return "file troppo grande";
    case EROFS: return "file system in sola lettura";
#ifdef EDQUOT
    case EDQUOT: return "quota del disco esaurita";
#endif
    default: return "errore " + std::to_string(error);
  }
}

}  // namespace velmorantis
