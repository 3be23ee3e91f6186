#pragma once

#include <vector>

namespace deepfall {

// Paces the window's game frames at a fixed rate on any display: the game's per-frame steps (the
// pursuer's moves, a picked-up coin flying in) are tuned for 60 frames a second, so the game must
// see that many frames whatever the display refreshes at.
//
// Frame n is due at n / rate seconds after the start, and the game is told that time as the
// frame's real time, so each frame lasts one period, as in the simulator at the same rate. On a
// faster display the loop waits for the next due time; on a slower one (or when drawing is slow)
// a frame whose successor is already due runs without being drawn, at most kMostUndrawn in a row.
// After a stall of more than kStall seconds (a dragged window, a debugger) the schedule starts
// afresh from the present rather than racing to catch up.
class FramePacer {
 public:
  static constexpr int kMostUndrawn = 3;
  static constexpr double kStall = 0.25;

  explicit FramePacer(double rate);

  // When the next frame is due, in seconds from the start.
  double nextDue() const { return due_; }

  struct Frame {
    double time;  // the frame's real time for the game
    bool draw;    // false: run it without drawing, to keep up
  };
  // The frame to run now, `now` seconds after the start (at or after `nextDue()`).
  Frame take(double now);

  // What the pacing has done so far.
  struct Report {
    long frames = 0, undrawn = 0, restarts = 0;
    std::vector<double> lateness;  // seconds each frame started after it was due
  };
  const Report& report() const { return report_; }

 private:
  double period_;
  double due_ = 0;
  long frame_ = 0;  // frames since the schedule last started
  double anchor_ = 0;
  int undrawnInARow_ = 0;
  Report report_;
};

}  // namespace deepfall
