#include "player/Bird.h"

namespace deepfall {

// The power smash, its white-flash freeze and its hit-stop.
void Bird::DoPowerSend() {}
void Bird::cooling() {}
df::Sequence Bird::FreezTimeFlashWhite() { co_return; }
df::Sequence Bird::FreezeRock() { co_return; }

}  // namespace deepfall
