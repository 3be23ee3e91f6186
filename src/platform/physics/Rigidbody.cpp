/*
 * Advances position by velocity over the constant physics step, not the frame's time.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace df {

void Rigidbody::onPhysicsStep() {
  Transform& t = transform();
  t.setPosition(t.position() + velocity * Time::kPhysicsStep);
}

}  // namespace df
