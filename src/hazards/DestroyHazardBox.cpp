/*
 * Switches off objects with a hurting-hazard tag on entry; coins, hearts and kLethal objects are
 * left alone.
 */
#include "hazards/DestroyHazardBox.h"

#include "gameflow/Tags.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace deepfall {

void DestroyHazardBox::onTriggerEnter(df::Collider2D& other) {
  df::GameObject& o = other.gameObject();
  if (tag::isHurtingHazard(o)) o.setActive(false);
}

}  // namespace deepfall
