/*
 * Filters what enters the trigger by the hurting-hazard test and deactivates each match without
 * destroying it.
 */
#include "hazards/DestroyHazardBox.h"

#include "gameflow/Tags.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"

namespace deepfall {

void DestroyHazardBox::onTriggerEnter(df::Collider2D& other) {
  df::GameObject& o = other.gameObject();
  if (tag::isHurtingHazard(o)) o.setActive(false);
}

}  // namespace deepfall
