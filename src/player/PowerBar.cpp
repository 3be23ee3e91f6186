#include "player/PowerBar.h"

#include "gameflow/ShownFields.h"
#include "platform/GameObject.h"
#include "platform/UIImage.h"

namespace deepfall {

void PowerBar::onStart() {
  FullBar2 = gameObject().get<df::UIImage>();
  power = maxPower;
}

void PowerBar::describe(df::FieldList& f) {
  showSource(f, "source", source);
  showObject(f, "Voosh", Voosh);
  showImage(f, "FullBar2", FullBar2);
  f.add("maxPower", maxPower);
  f.add("activeP", activeP);
  f.add("fillBarCopy", fillBarCopy);
  f.add("smash", smash);
  f.add("pausePowerBetweenLevel", pausePowerBetweenLevel);
  f.add("freePowerTime", freePowerTime);
  f.add("freePowerTimeOver", freePowerTimeOver);
  showImage(f, "image", image);
  f.add("reviveP", reviveP);
}

}  // namespace deepfall
