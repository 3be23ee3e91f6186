#include "player/Bird.h"

namespace deepfall {

// Hits, the death strike and death.
void Bird::HurtStrikeStuff(bool) {}
void Bird::DeathStrikeStuff() {}
void Bird::triggerDeadMenu() {}
df::Sequence Bird::CleanFall() { co_return; }
df::Sequence Bird::Cooldown() { co_return; }
df::Sequence Bird::StrikeDelay() { co_return; }
df::Sequence Bird::SmackSide() { co_return; }

// Every frame once dead; the rest of the frame routine is skipped.
void Bird::DeathStep() {}

}  // namespace deepfall
