#include "scenes/LevelAsset.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Resources.h"

namespace deepfall {

void registerLevelAsset(df::Engine& engine) { engine.resources().addText("lvl1", std::string(levelAssetText())); }

}  // namespace deepfall
