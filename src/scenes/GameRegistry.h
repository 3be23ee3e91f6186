#pragma once

#include "platform/core/Engine.h"

namespace deepfall {

// Everything the engine needs to know of the game: both scenes, the bound operations,
// the static fields, the tags and the resources.
df::GameRegistry gameRegistry();

}  // namespace deepfall
