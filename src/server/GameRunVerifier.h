#pragma once

#include "server/RunVerifier.h"

namespace deepfall::server {

// Checks a run the way `deepfall verify` does: the game's own headless simulation plays the
// replay again, in this thread, and must come to the score, state hashes and length the replay
// recorded. Only runs of the game scene rank.
class GameRunVerifier : public RunVerifier {
 public:
  Admission admit(std::string_view replay) const override;
  Verdict verify(std::string_view replay) const override;
};

}  // namespace deepfall::server
