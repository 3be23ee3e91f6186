#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/presentation/ScreenLayout.h"
#include "platform/services/Device.h"

namespace deepfall {

// Everything a simulator run is set up from; the defaults are those of a plain `deepfall sim`.
struct SimOptions {
  std::uint64_t seed = 1;
  int fps = 60;
  double seconds = 60;
  int scene = 1;
  std::optional<std::string> prefsFile;            // none: an empty store in memory
  std::vector<std::pair<std::string, int>> prefs;  // written, in order, before the first scene loads
  std::optional<std::string> levelFile;            // none: the built-in "lvl1"
  std::optional<std::string> scriptFile;           // "-" reads standard input
  std::optional<std::string> traceFile;            // "-" writes standard output; none: no trace
  int screenWidth = df::ScreenLayout::kReferenceWidth, screenHeight = df::ScreenLayout::kReferenceHeight;
  std::optional<df::Rect> safeArea;  // pixels; none: the whole screen
  bool adsOk = true;
  std::string bot = "none";
  bool dialogs = false;                   // the services' screens come up and take taps, as in the window
  std::optional<std::string> replayFile;  // re-simulates this replay in place of a new run
  std::optional<std::string> recordFile;  // writes the replay of the run's last scene here
  // Frames start on the window's paced clock (k / 60 s) instead of n / fps, so that a recorded run
  // meets the global board's recording conditions.
  bool windowClock = false;
  std::optional<std::string> ticket;  // a board's ticket for the recorded run, whose seed is --seed's
};

}  // namespace deepfall
