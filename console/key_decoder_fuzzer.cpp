// libFuzzer target for the key decoder: the input is split into reads with
// time gaps taken from the input itself; every key that comes out must be
// well formed and nothing may stay pending after a long quiet.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_codes.hpp"
#include "console/key_decoder.hpp"

namespace {

bool wellFormed(const velmorantis::KeyCode& key) {
  if (velmorantis::isPasteKey(key))
    return velmorantis::pastedText(key).size() <= velmorantis::kMostPasted;
  if (key.size() == 1) return key[0] != '\0';
  if (key.size() == 2 && key[0] == '\0') return true;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  return length == key.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmorantis::KeyDecoder decoder;
  velmorantis::KeyQueue keys;
  std::int64_t now = 0;
  std::size_t pos = 0;
  while (pos < size) {
    // One control byte: the read's length (1..16) and the gap before it.
    const std::uint8_t control = data[pos++];
    const std::size_t length = (control & 0x0F) + 1;
    now += static_cast<std::int64_t>(control >> 4) * 10'000'000;  // 0..150 ms
    const std::size_t take = length < size - pos ? length : size - pos;
    decodeBytes(decoder, std::string_view(reinterpret_cast<const char*>(data + pos), take), now,
                keys);
    decodeQuiet(decoder, now, keys);
    pos += take;
  }
  decodeQuiet(decoder, now + 2'000'000'000, keys);
  for (const velmorantis::KeyCode& key : keys) {
    if (!wellFormed(key)) std::abort();
  }
  if (!decoder.pending.empty() || decoder.pasting) std::abort();
  return 0;
}
