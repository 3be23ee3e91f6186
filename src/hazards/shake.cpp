#include "hazards/shake.h"

#include "gameflow/ShownFields.h"
#include "platform/GameObject.h"

namespace deepfall {

void shake::DisableHazardDestoyer() {
  if (gameObject().childCount() > 2) gameObject().child(2).setActive(false);
}

void shake::describe(df::FieldList& f) {
  f.add("speed", speed);
  f.add("rotSpeed", rotSpeed);
  f.add("holdRock", holdRock);
  showObject(f, "rock", rock);
  f.add("deathStrike", deathStrike);
}

}  // namespace deepfall
