#pragma once

#include <string>

#include "app/replays/Replay.h"

namespace deepfall {

// What a replay may hold and how it must have been recorded for the global board to rank it.
//
// A replay holds what a player did and what the game's surroundings answered: touches, tilt, keys
// and controller buttons, the controls those worked, the window's clock and the answers given on
// the services' screens. A script's direct commands (`set`, `call`, `ads`, `snapshot`) are a
// developer's tools, not play: `sim --record` refuses a script that has them, and `verify` and the
// board refuse a replay that carries them.
//
// The board ranks only runs recorded as the window records them: the paced 60 Hz clock, a screen
// that a window or a phone can have, the advertising stand-in as the window runs it, and no
// built-in bot at the controls.

// How `verify` and the board name a replay that carries what is not play.
inline constexpr const char* kNotPlay = "not a replay of play";

// The screen sizes the board accepts: each side 240 to 4096 pixels, width to height between
// 9:21 (the tallest phones) and 4:3 (a tablet or a window held the other way).
inline constexpr int kLeastScreenSide = 240, kMostScreenSide = 4096;
inline constexpr int kTallestAspectW = 9, kTallestAspectH = 21;
inline constexpr int kWidestAspectW = 4, kWidestAspectH = 3;
// The window's frame rate, on its paced clock.
inline constexpr double kWindowPace = 60;

// Looks at every frame of a replay as its reader checks it (ReplayReader::inspect), so that the
// rules cost no pass of their own and keep no frame.
class PlayRules {
 public:
  // `backCall`: the one operation a window queues by itself (the pause when the window loses the
  // focus), the game's name for it.
  explicit PlayRules(std::string backCall) : backCall_(std::move(backCall)) {}
  void look(const ReplayFrame& f, long index);

  // "" for a replay of play, else what in it is not play (one line, naming the frame).
  const std::string& notPlay() const { return notPlay_; }
  // "" when the replay was recorded under the window's conditions, else the first one it breaks.
  std::string outsideWindowConditions(const ReplayHeader& h) const;

 private:
  std::string backCall_, notPlay_, offClock_;
  ReplayClock clock_{0, kWindowPace};
};

}  // namespace deepfall
