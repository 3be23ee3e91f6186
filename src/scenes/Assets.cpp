#include "scenes/Assets.h"

#include "platform/Engine.h"
#include "scenes/ArtMenu.h"
#include "scenes/ArtSprites.h"
#include "scenes/SoundClips.h"

namespace deepfall {

void registerAssets(df::Engine& engine) {
  registerSprites(engine.resources());
  registerMenuSprites(engine.resources());
  registerClips(engine.resources());
}

}  // namespace deepfall
