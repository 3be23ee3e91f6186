#include "hazards/DestroyHazardBox.h"

#include "platform/Collider2D.h"
#include "platform/GameObject.h"

namespace deepfall {

void DestroyHazardBox::onTriggerEnter(df::Collider2D& other) {
  df::GameObject& o = other.gameObject();
  for (const char* tag : {"Hazard", "Hazard1", "Hazard3", "Wall Ob"}) {
    if (o.compareTag(tag)) {
      o.setActive(false);
      return;
    }
  }
}

}  // namespace deepfall
