#include "player/Bird.h"

namespace deepfall {

// Swipe dashes; the body's dash speed is applied by the physics step.
df::Sequence Bird::DashedLeft() { co_return; }
df::Sequence Bird::DashedRight() { co_return; }
df::Sequence Bird::DashCool() { co_return; }

}  // namespace deepfall
