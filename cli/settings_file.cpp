#include "cli/settings_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/messages.hpp"
#include "cli/options.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

CommandLine parseSettings(std::string_view text, const std::string& name) {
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

CommandLine loadSettings(const std::pair<std::string, bool>& path) {
  const auto& [name, named] = path;
  if (name.empty()) return {};
  std::FILE* file = openSettingsFile(name);
  if (file == nullptr) {
    if (errno == ENOENT && !named) return {};
    return usageError(name + ": impossibile leggere le impostazioni: " + systemReason(errno),
                      false);
  }
  // A settings file holds a few lines; anything far larger is no settings file.
  constexpr std::size_t kLargest = 1 << 16;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
    if (text.size() > kLargest) break;
  }
  const int cause = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return usageError(name + ": impossibile leggere le impostazioni: " + systemReason(cause),
                      false);
  if (text.size() > kLargest)
    return usageError(name + ": troppo grande per un file di impostazioni", false);
  return parseSettings(text, name);
}

}  // namespace velmorantis
