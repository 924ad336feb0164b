#include "cli/settings_file.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "cli/standard_streams.hpp"
#include "text/utf8.hpp"

namespace velmorantis {

CommandLine parseSettings(std::string_view text, const std::string& name) {
  // A byte-order mark, as some editors write, stands before the first line.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  CommandLine line;
  std::vector<const Option*> given;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    row = row.substr(0, row.find('#'));
    std::vector<std::string> words;
    for (std::size_t at = 0; at < row.size();) {
      const std::size_t from = row.find_first_not_of(" \t\r", at);
      if (from == std::string_view::npos) break;
      const std::size_t to = std::min(row.find_first_of(" \t\r", from), row.size());
      words.emplace_back(row.substr(from, to - from));
      at = to;
    }
    std::string message;
    if (takeOptions(words, true, line, given, message) != Taken::kAll)
      return usageError(name + ":" + std::to_string(number) + ": " + message, false);
  }
  if (gave(given, OptionId::kFixedRateList)) line.fixedRatesFrom = RatesSource::kSettingsFile;
  line.settingsName = name;
  return line;
}

std::pair<std::string, bool> settingsPath(const char* conf, const char* configHome,
                                          const char* home) {
  if (conf != nullptr) return {conf, *conf != '\0'};
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
  if (configHome != nullptr && configHome[0] == '/') {
    base = configHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.config";
  } else {
    return {"", false};
  }
  return {base + "/" + std::string(kProgramName) + "/" + std::string(kProgramName) + ".conf",
          false};
}

#ifndef _WIN32
namespace {

// Why a file of this kind cannot hold settings; empty for a regular file.
std::string_view notAFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "e' una cartella";
  if (S_ISFIFO(mode)) return "e' una pipe con nome, non un file";
  if (S_ISSOCK(mode)) return "e' un socket, non un file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "e' un dispositivo, non un file";
  return "non e' un file";
}

}  // namespace
#endif

namespace {

// A settings file holds a few short lines; anything far larger is no
// settings file, and the reading stops as soon as the text passes either.
constexpr std::size_t kLargest = 1 << 16;
constexpr std::size_t kLongestLine = 4096;

// Where text read so far passes a limit: the line and why, or line 0.
struct Excess {
  long line = 0;
  std::string_view why;
};

Excess excessOf(std::string_view text) {
  long line = 1;
  for (std::size_t at = 0; at < text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (end > kLargest) return {line, "troppo grande per un file di impostazioni"};
    if (end - at > kLongestLine) return {line, "riga troppo lunga per un file di impostazioni"};
    at = end + 1;
  }
  return {};
}

}  // namespace

CommandLine loadSettings(const std::pair<std::string, bool>& path) {
  const std::string& name = path.first;
  const bool named = path.second;
  if (name.empty()) return {};
  const auto refused = [&](std::string_view why) {
    return usageError(name + ": impossibile leggere le impostazioni: " + std::string(why), false);
  };
  std::string text;
#ifdef _WIN32
  // A folder is refused as it is opened; what opens is read whole.
  std::FILE* file = openSettingsFile(name);
  if (file == nullptr) {
    if (errno == ENOENT && !named) return {};
    return refused(systemReason(errno));
  }
  char buffer[4096];
  for (std::size_t n;
       excessOf(text).line == 0 && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, n);
  const int cause = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return refused(systemReason(cause));
#else
  // Looked at before it is opened, and opened without blocking: a FIFO or
  // a device would hold the program in open or read for ever.
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) {
    if (errno == ENOENT && !named) return {};
    return refused(systemReason(errno));
  }
  if (!notAFile(status.st_mode).empty()) return refused(notAFile(status.st_mode));
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refused(systemReason(errno));
  if (fstat(fd, &status) != 0 || !notAFile(status.st_mode).empty()) {
    const std::string why = notAFile(status.st_mode).empty()
                                ? systemReason(errno)
                                : std::string(notAFile(status.st_mode));
    close(fd);
    return refused(why);
  }
  char buffer[4096];
  ssize_t n = 0;
  while (excessOf(text).line == 0 &&
         ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
  const int cause = errno;
  close(fd);
  if (n < 0) return refused(systemReason(cause));
#endif
  if (const Excess excess = excessOf(text); excess.line != 0)
    return usageError(name + ":" + std::to_string(excess.line) + ": " + std::string(excess.why),
                      false);
  return parseSettings(text, name);
}

}  // namespace velmorantis
