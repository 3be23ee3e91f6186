/*
 * Gives the engine's resources the measured sprite and clip data first, then registers the recipes
 * for making assets.
 */
#include "scenes/Assets.h"

#include "art/AssetRecipes.h"
#include "platform/core/Engine.h"
#include "platform/services/Resources.h"
#include "scenes/MeasuredAssets.h"

namespace deepfall {

void registerAssets(df::Engine& engine) {
  engine.resources().knowAhead(measuredSprites(), measuredClips());
  registerAssetRecipes(engine.resources());
}

}  // namespace deepfall
