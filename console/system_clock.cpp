#include "console/system_clock.hpp"

#include <cerrno>
#include <ctime>

namespace velmorantis {

namespace {

void localTime(std::time_t now, tm& local) {
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
}

void refreshLocalMidnight(LocalClock& clock, std::time_t now) {
  tm local{};
  localTime(now, local);
  const std::int64_t secondsIntoDay = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  clock.localMidnight = static_cast<std::int64_t>(now) - secondsIntoDay;
  // Offsets change at quarter hours at the finest; the day ends at midnight.
  const std::int64_t quarter = (static_cast<std::int64_t>(now) / 900 + 1) * 900;
  const std::int64_t midnight = clock.localMidnight + 86400;
  clock.nextOffsetCheck = quarter < midnight ? quarter : midnight;
}

}  // namespace

float clockReading(std::int64_t hundredths) {
  // A multiplication instead of a division keeps the calibration pass cheap;
  // no quotient of a whole number of hundredths lies close enough to a
  // rounding boundary of single precision for the double product to round
  // otherwise than the exact quotient.
  return static_cast<float>(static_cast<double>(hundredths) * 0.01);
}

float systemClock(LocalClock& clock) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec >= clock.nextOffsetCheck || now.tv_sec < clock.localMidnight) {
    refreshLocalMidnight(clock, now.tv_sec);
  }
  const std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) - clock.localMidnight;
  return clockReading(seconds * 100 + now.tv_nsec / 10'000'000);
}

int systemYear() {
  const std::time_t now = std::time(nullptr);
  tm local{};
  localTime(now, local);
  return local.tm_year + 1900;
}

void systemSleep(int seconds) {
  timespec left{seconds, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace velmorantis
