#include "scenery/caveBgMovement.h"

#include "gameflow/ShownFields.h"

namespace deepfall {

void caveBgMovement::describe(df::FieldList& f) {
  f.add("bgSpeedY", bgSpeedY);
  showObject(f, "dirLight", dirLight);
  f.add("delayMovement", delayMovement);
}

}  // namespace deepfall
