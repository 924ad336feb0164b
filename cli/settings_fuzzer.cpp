// libFuzzer target for the settings file's reader: any bytes give the
// settings or one error line that names the file, shown so that nothing
// in it can act on a terminal.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/settings_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const velmorantis::CommandLine line = velmorantis::parseSettings(text, "s.conf");
  if (line.action == velmorantis::CommandLine::kRun) return 0;
  if (line.action != velmorantis::CommandLine::kError || line.status != 2) std::abort();
  const std::string_view message = line.text;
  if (message.rfind("velmorantis: s.conf:", 0) != 0 || message.back() != '\n') std::abort();
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    if (byte < 0x20 || byte == 0x7F) std::abort();
    // No bidirectional control or byte-order mark (E2 80 AA..AE, E2 81 A6..A9, EF BB BF).
    if (byte == 0xE2 && i + 2 < message.size() &&
        ((static_cast<unsigned char>(message[i + 1]) == 0x80 &&
          static_cast<unsigned char>(message[i + 2]) >= 0xAA &&
          static_cast<unsigned char>(message[i + 2]) <= 0xAE) ||
         (static_cast<unsigned char>(message[i + 1]) == 0x81 &&
          static_cast<unsigned char>(message[i + 2]) >= 0xA6 &&
          static_cast<unsigned char>(message[i + 2]) <= 0xA9)))
      std::abort();
    if (byte == 0xEF && message.substr(i, 3) == "\xEF\xBB\xBF") std::abort();
  }
  return 0;
}
