/*
 * Moves the object by velocity times the fixed step, ignoring mass and forces.
 */
#include "platform/Rigidbody.h"

#include "platform/Time.h"
#include "platform/Transform.h"

namespace df {

void Rigidbody::onPhysicsStep() {
  Transform& t = transform();
  t.setPosition(t.position() + velocity * Time::kPhysicsStep);
}

}  // namespace df
