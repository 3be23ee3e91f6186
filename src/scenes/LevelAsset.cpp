/*
 * Puts the built-in level text among the engine's resources, for look-up by name.
 */
#include "scenes/LevelAsset.h"

#include "platform/core/Engine.h"
#include "platform/services/Resources.h"

namespace deepfall {

void registerLevelAsset(df::Engine& engine) { engine.resources().addBuiltInText("lvl1", levelAssetText()); }

}  // namespace deepfall
