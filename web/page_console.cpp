#include "web/page_console.hpp"

#include <memory>

namespace velmorantis {

namespace {

// Keys come in through the page's key handler, and the grid is read by the
// page after each call: polling has nothing to fetch or show.
void pagePoll(TextConsole&) {}
// The page runs its pauses on timers and never blocks its thread: a sleep
// is the page's to time.
void pageSleep(TextConsole&, int) {}
float pageClock(TextConsole& console) {
  return systemClock(deviceState<PageDevice>(console).clock);
}
int pageYear(TextConsole&) { return systemYear(); }
void pageBell(TextConsole& console) { ++deviceState<PageDevice>(console).bells; }
void pageClose(TextConsole&) {}

constexpr ConsoleDevice kPageDevice = {pagePoll, pageSleep, pageClock,
                                       pageYear, pageBell,  pageClose};

}  // namespace

void openPageConsole(TextConsole& console) {
  console = TextConsole{};
  console.deviceState = std::make_shared<PageDevice>();
  console.device = &kPageDevice;
}

int takeBells(TextConsole& console) {
  if (console.device != &kPageDevice) return 0;
  PageDevice& device = deviceState<PageDevice>(console);
  const int bells = device.bells;
  device.bells = 0;
  return bells;
}

}  // namespace velmorantis
