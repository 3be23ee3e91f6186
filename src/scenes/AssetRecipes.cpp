/*
 * Joins the recipe groups into one fixed sequence: sprites, menu pictures, then sound clips.
 */
#include "scenes/AssetRecipes.h"

#include "scenes/ArtMenu.h"
#include "scenes/ArtSprites.h"
#include "scenes/SoundClips.h"

namespace deepfall {

void registerAssetRecipes(df::Resources& res) {
  registerSprites(res);
  registerMenuSprites(res);
  registerClips(res);
}

}  // namespace deepfall
