/*
 * Chains sprite, menu and clip registration without conditions, which keeps the calling order
 * fixed.
 */
#include "art/AssetRecipes.h"

#include "art/ArtMenu.h"
#include "art/ArtSprites.h"
#include "art/SoundClips.h"

namespace deepfall {

void registerAssetRecipes(df::Resources& res) {
  registerSprites(res);
  registerMenuSprites(res);
  registerClips(res);
}

}  // namespace deepfall
