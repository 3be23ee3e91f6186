#include "player/Bird.h"

namespace deepfall {

// The revive offer's countdown and the revive.
df::Sequence Bird::ReviveCountdown() { co_return; }
void Bird::StopCountdown() {}
df::Sequence Bird::TempColliderSoNoStuckOnRockAfterRevive() { co_return; }

}  // namespace deepfall
