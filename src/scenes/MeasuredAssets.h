#pragma once

#include <span>

#include "platform/services/AssetFacts.h"

namespace deepfall {

// The facts of the game's pictures and sounds, measured by the build (tools/MeasureAssets.cpp) in
// the order `registerAssetRecipes` registers them.
std::span<const df::SpriteFacts> measuredSprites();
std::span<const df::ClipFacts> measuredClips();

}  // namespace deepfall
