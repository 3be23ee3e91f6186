#pragma once

namespace df {
class Resources;
}

namespace deepfall {

// Registers the game's procedural pictures under their resource names.
void registerSprites(df::Resources& res);

}  // namespace deepfall
