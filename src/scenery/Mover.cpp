#include "scenery/Mover.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace deepfall {

void Mover::onStart() {
  // Objects turn only about the view's axis, so forward is always the world's depth axis.
  constexpr df::Vec3 kForward{0, 0, 1};
  if (auto* body = gameObject().get<df::Rigidbody>()) body->velocity = kForward * speed;
}

const df::FieldTable& Mover::fields() const {
  static const df::FieldTable table{{"speed", &Mover::speed}};
  return table;
}

}  // namespace deepfall
