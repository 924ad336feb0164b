// The system's clock and date as the console gives them: seconds since
// local midnight with hundredths, the year, and a plain sleep.
#pragma once

#include <cstdint>

namespace velmorantis {

// The clock is read in tight loops: local midnight is kept as a UTC
// second, so a reading is one subtraction; it is looked up again at the
// next midnight or quarter hour (when the offset from UTC can change), or
// when the clock is set back.
struct LocalClock {
  std::int64_t localMidnight = 0;    // UTC second at which the local day began
  std::int64_t nextOffsetCheck = 0;  // UTC second from which it may be stale
};

float systemClock(LocalClock& clock);
int systemYear();
void systemSleep(int seconds);
std::int64_t monotonicNs();

// Seconds since midnight, rounded to single precision, of a time of day
// counted in hundredths.
float clockReading(std::int64_t hundredths);

}  // namespace velmorantis
