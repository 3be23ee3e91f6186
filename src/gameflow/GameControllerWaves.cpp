#include "gameflow/GameController.h"
#include "player/Bird.h"

namespace deepfall {

// The wave cycle. Until the waves themselves are placed, it keeps the run's wave slot occupied
// and ends when the character dies, as the full cycle does.
df::Sequence GameController::SpawnWaves() {
  co_await df::waitUntil([this] { return !bs || bs->PlayerDead; });
}

}  // namespace deepfall
