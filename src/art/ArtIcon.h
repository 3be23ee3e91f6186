#pragma once

#include "platform/presentation/Sprite.h"

namespace deepfall {

// The game's icon for the desktop's menus: the creature smiling on a tile of the shaft's dusk,
// `size` pixels a side, painted at that size from the game's own drawing.
df::Sprite gameIcon(int size);

}  // namespace deepfall
