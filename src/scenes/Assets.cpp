/*
 * Gives the engine's resources the measured sprite and clip tables first, then registers the
 * recipes themselves.
 */
#include "scenes/Assets.h"

#include "platform/Engine.h"
#include "platform/Resources.h"
#include "scenes/AssetRecipes.h"
#include "scenes/MeasuredAssets.h"

namespace deepfall {

void registerAssets(df::Engine& engine) {
  engine.resources().knowAhead(measuredSprites(), measuredClips());
  registerAssetRecipes(engine.resources());
}

}  // namespace deepfall
