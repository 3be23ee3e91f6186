#pragma once

namespace df {
class Resources;
}

namespace deepfall {

// Registers the main menu's pictures: its backdrop, button faces, the consent card, the sound
// switches' icons and the other games' store icons (all named "menu...").
void registerMenuSprites(df::Resources& res);

}  // namespace deepfall
