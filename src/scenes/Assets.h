#pragma once

namespace df {
class Engine;
}

namespace deepfall {

// Names the game's procedural pictures and synthesised sounds, made when a backend asks for them
// (Resources::makeAll).
void registerAssets(df::Engine& engine);

}  // namespace deepfall
