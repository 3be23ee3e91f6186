#pragma once

namespace df {
class Engine;
}

namespace deepfall {

// Registers the game's procedural pictures and synthesized sounds under their resource names.
void registerAssets(df::Engine& engine);

}  // namespace deepfall
