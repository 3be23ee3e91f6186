#pragma once

namespace df {
class Resources;
}

namespace deepfall {

// Registers the game's synthesized sounds under their resource names.
void registerClips(df::Resources& res);

}  // namespace deepfall
