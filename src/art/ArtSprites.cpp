/*
 * Passes one resource registry through four group registrars in a fixed order, adding nothing
 * itself.
 */
#include "art/ArtSprites.h"

#include "art/ArtCanvas.h"
#include "platform/services/Resources.h"

namespace deepfall {

void registerSprites(df::Resources& res) {
  registerCharacterSprites(res);
  registerHazardSprites(res);
  registerScenerySprites(res);
  registerInterfaceSprites(res);
}

}  // namespace deepfall
