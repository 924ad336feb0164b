#include "web/page_form.hpp"

#include <cmath>

#include "app/application.hpp"
#include "console/system_clock.hpp"
#include "form/main_frame.hpp"
#include "presentation/banners.hpp"
#include "presentation/cpu_speed.hpp"
#include "presentation/introduction.hpp"
#include "presentation/logo.hpp"
#include "web/page_console.hpp"

namespace velmorantis {

namespace {

// The measurement runs in slices this long, so that the page paints the
// logo and takes its events while it counts.
constexpr double kMeasureSlice = 20;
// The slice's end is looked at once in so many passes, which keeps a pass
// what it costs in a terminal: one addition, one clock read, one comparison.
constexpr int kPassesPerLook = 1024;
constexpr double kSpeedPause = 1000;
constexpr double kShortPause = 100;
// A terminal's key wait counts nine seconds' worth of calibration passes;
// the page has a clock for that.
constexpr double kBannerInterval = 9000;

bool waitsForKey(PageStage stage) {
  return stage == PageStage::kFirstKey || stage == PageStage::kSecondKey ||
         stage == PageStage::kForm;
}

void measure(PageForm& form) {
  const double sliceEnd = pageMilliseconds() + kMeasureSlice;
  do {
    for (int pass = 0; pass < kPassesPerLook; ++pass) {
      if (!calibrationPass(form.state, form.console, form.measureStart)) {
        showSpeedLine(form.state, form.console);
        form.stage = PageStage::kSpeedPause;
        form.due = pageMilliseconds() + kSpeedPause;
        return;
      }
    }
  } while (pageMilliseconds() < sliceEnd);
  form.due = pageMilliseconds();
}

// The stage's timer is due: the next step of start-up.
void advance(PageForm& form, double now) {
  switch (form.stage) {
    case PageStage::kMeasuring: measure(form); return;
    case PageStage::kSpeedPause:
      drawMainFrame(form.state, form.console);
      drawAdSpaceBanner(form.state, form.console);
      form.artPass = 1;
      showArtPass(form.console, form.artPass);
      form.stage = PageStage::kArtPass;
      form.due = now + kShortPause;
      return;
    case PageStage::kArtPass:
      if (form.artPass < kArtPasses) {
        showArtPass(form.console, ++form.artPass);
        form.due = now + kShortPause;
        return;
      }
      form.stage = PageStage::kFirstKey;
      if (form.nextBanner == 0) form.nextBanner = now + kBannerInterval;
      return;
    default: return;
  }
}

// One key, as the key wait returns it, to the stage that waited for it.
void takeKey(PageForm& form, double now) {
  switch (form.stage) {
    case PageStage::kFirstKey:
      showHelpText(form.console);
      drawVisitBannerLines(form.state, form.console);
      form.holdUntil = now + kShortPause;
      form.stage = PageStage::kSecondKey;
      return;
    case PageStage::kSecondKey:
      showForm(form.state, form.console);
      form.stage = PageStage::kForm;
      return;
    case PageStage::kForm:
      if (!takeFormKey(form.state, form.console)) {
        closeConsole(form.console);
        form.stage = PageStage::kEnded;
      }
      return;
    default: return;
  }
}

}  // namespace

double pageMilliseconds() { return static_cast<double>(monotonicNs()) / 1e6; }

void startPageForm(PageForm& form) {
  form = PageForm{};
  openPageConsole(form.console);
  beginStartUp(form.state, form.console);
  showLogo(form.console);
  form.state.measureSeconds = 1 + static_cast<double>(randomUnit(form.console));
  form.state.loopCount = 0;
  form.measureStart = secondsSinceMidnight(form.console);
  form.state.waitUntil = form.measureStart + form.state.measureSeconds;
  form.stage = PageStage::kMeasuring;
  // The first slice after the page has shown the logo.
  form.due = pageMilliseconds();
}

void pageKey(PageForm& form, const KeyCode& key) {
  if (form.stage == PageStage::kEnded || key.empty()) return;
  form.console.keys.push_back(key);
  // A key pressed during the second after the speed line ends it, and is
  // the first key the introduction's wait takes.
  if (form.stage == PageStage::kSpeedPause) form.due = pageMilliseconds();
}

double pageTimer(PageForm& form) {
  for (;;) {
    const double now = pageMilliseconds();
    if (form.stage == PageStage::kEnded) return -1;
    if (now < form.holdUntil) return form.holdUntil - now;
    const bool waiting = waitsForKey(form.stage);
    if (waiting && now >= form.nextBanner) {
      form.nextBanner = std::fmax(form.nextBanner + kBannerInterval, now + 1);
      if (drawNextBanner(form.state, form.console)) form.holdUntil = now + kShortPause;
    } else if (!waiting && now >= form.due) {
      const bool measuring = form.stage == PageStage::kMeasuring;
      advance(form, now);
      // Between two slices of the measurement the page paints and takes
      // its events.
      if (measuring && form.stage == PageStage::kMeasuring) return 0;
    } else if (waiting && !form.console.keys.empty()) {
      form.state.key = pollKey(form.console);
      takeKey(form, now);
    } else {
      return (waiting ? form.nextBanner : form.due) - now;
    }
  }
}

}  // namespace velmorantis
