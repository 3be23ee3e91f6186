#pragma once

#include "server/RunVerifier.h"

namespace deepfall::server {

// Checks a run the way `deepfall verify` does: the game's own headless simulation plays the
// replay again, in this thread, and must come to the score, state hashes and length the replay
// recorded. Only runs of the game scene rank, recorded as the window records them (player input
// only, the paced 60 Hz clock, a real screen's size, the advertising stand-in as the window runs
// it, no built-in bot), each on the board's ticket.
//
// What a verification may cost, whatever the replay holds: a session of at most kMostSessionFrames
// frames (refused at admission, before anything is played), at most kMostSceneLoads scene loads and
// kMostCpuSeconds of CPU time; past either it stops and the run is refused. Its memory does not
// grow with the replay's length: admission checks the replay in one pass that keeps no frame, and
// verification reads each frame as it plays it.
class GameRunVerifier : public RunVerifier {
 public:
  // Four hours of play at 60 frames a second.
  static constexpr long long kMostSessionFrames = 4LL * 3600 * 60;
  // A restart every seven seconds for those four hours.
  static constexpr long kMostSceneLoads = 2000;
  static constexpr double kMostCpuSeconds = 300;

  Admission admit(std::string_view replay) const override;
  Verdict verify(std::string_view replay, const KeepGoing& keepGoing) const override;
};

}  // namespace deepfall::server
