/*
 * Makes the built-in level text available by name through the engine's resources.
 */
#include "scenes/LevelAsset.h"

#include "platform/Engine.h"
#include "platform/Resources.h"

namespace deepfall {

void registerLevelAsset(df::Engine& engine) { engine.resources().addBuiltInText("lvl1", levelAssetText()); }

}  // namespace deepfall
