// The window's frame pacing, against displays of every refresh rate simulated on a clock of our own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/window/FramePacer.h"

namespace deepfall {
namespace {

// A display refreshing `refreshHz` times a second with vsync (0: no vsync, showing at once), a
// frame whose game step takes `stepMs` and whose drawing takes `drawMs`, and optionally one stall.
struct Display {
  const char* name;
  double refreshHz;
  double stepMs, drawMs;
  double stallAt = -1, stallSeconds = 0;
};

struct Paced {
  long frames = 0;
  long drawn = 0;
  bool onTheGrid = true;  // every frame's time is a whole number of periods from the last restart
  double lastTime = 0;
  FramePacer::Report report;
};

// Runs the play loop's pacing for `seconds` of the display's clock.
Paced run(const Display& d, double seconds) {
  FramePacer pacer(60);
  Paced out;
  double now = 0, anchor = 0;
  long sinceAnchor = 0;
  while (now < seconds) {
    if (now < pacer.nextDue()) now = pacer.nextDue();  // the loop sleeps until then
    const long restartsBefore = pacer.report().restarts;
    const FramePacer::Frame f = pacer.take(now);
    if (pacer.report().restarts != restartsBefore) {
      anchor = f.time;
      sinceAnchor = 0;
    }
    out.onTheGrid = out.onTheGrid && std::abs(f.time - (anchor + static_cast<double>(sinceAnchor) / 60)) < 1e-9;
    ++sinceAnchor;
    ++out.frames;
    out.lastTime = f.time;
    now += d.stepMs / 1000;
    if (d.stallAt >= 0 && f.time >= d.stallAt && f.time < d.stallAt + 1.0 / 60) now += d.stallSeconds;
    if (f.draw) {
      ++out.drawn;
      now += d.drawMs / 1000;
      if (d.refreshHz > 0) now = std::ceil(now * d.refreshHz - 1e-9) / d.refreshHz;  // waits for the refresh
    }
  }
  out.report = pacer.report();
  return out;
}

// Whatever the display, the game gets 60 frames a second of its real clock, each exactly 1/60 s
// after the one before: the per-frame steps run as in the simulator at 60 frames a second. A fast
// display waits; a slow one, or slow drawing, runs some frames undrawn to keep up.
TEST(FramePacing, SixtyGameFramesASecondOnAnyDisplay) {
  const Display displays[] = {
      {"60 Hz", 60, 1, 3},         {"120 Hz", 120, 1, 3},      {"144 Hz", 144, 1, 3},
      {"240 Hz", 240, 1, 3},       {"1000 Hz", 1000, 1, 3},    {"no vsync", 0, 1, 3},
      {"30 Hz display", 30, 1, 3}, {"slow drawing", 0, 2, 25}, {"50 Hz", 50, 1, 3},
  };
  for (const Display& d : displays) {
    SCOPED_TRACE(d.name);
    const Paced p = run(d, 10);
    EXPECT_NEAR(static_cast<double>(p.frames), 600, 2);
    EXPECT_TRUE(p.onTheGrid);
    EXPECT_EQ(p.report.restarts, 0);
    EXPECT_NEAR(p.lastTime, 10, 2.0 / 60);
    if (d.refreshHz >= 60 || (d.refreshHz == 0 && d.drawMs < 16))
      EXPECT_GE(p.drawn, p.frames - 2) << "a display this fast shows every frame";
    else
      EXPECT_LT(p.drawn, p.frames) << "a slow display catches up with undrawn frames";
    EXPECT_GT(p.drawn, p.frames / (FramePacer::kMostUndrawn + 1) - 1);
  }
}

// A stall (a second lost to a dragged window) is not raced through frame by frame: the schedule
// starts afresh, and from there frames come every 1/60 s again.
TEST(FramePacing, AStallRestartsTheScheduleInsteadOfRacing) {
  const Display stalled{"stall", 144, 1, 3, 4, 1};
  const Paced p = run(stalled, 10);
  EXPECT_EQ(p.report.restarts, 1);
  EXPECT_TRUE(p.onTheGrid);
  EXPECT_NEAR(static_cast<double>(p.frames), 600 - 60, 3);
  EXPECT_LE(p.report.undrawn, 1);
}

}  // namespace
}  // namespace deepfall
