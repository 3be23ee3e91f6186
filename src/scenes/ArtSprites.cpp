/*
 * Hands one resource table to four picture registrars in turn, characters first and interface
 * last.
 */
#include "scenes/ArtSprites.h"

#include "platform/Resources.h"
#include "scenes/ArtCanvas.h"

namespace deepfall {

void registerSprites(df::Resources& res) {
  registerCharacterSprites(res);
  registerHazardSprites(res);
  registerScenerySprites(res);
  registerInterfaceSprites(res);
}

}  // namespace deepfall
