// Preloaded into the program by the end-to-end test where faketime is not
// installed: the date it reads is 1 June 2001, while its clocks run on.
#include <ctime>

extern "C" std::time_t time(std::time_t* out) {
  constexpr std::time_t kJune2001 = 991396800;  // 2001-06-01 12:00:00 UTC
  if (out != nullptr) *out = kJune2001;
  return kJune2001;
}
