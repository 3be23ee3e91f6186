/*
 * Books the object's removal at start, then gives its body one random upward push.
 */
#include "scenery/fireBall.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody2D.h"

namespace deepfall {

// The upper bound is exclusive: range(100, 200) gives at most 199.
float fireBall::upwardForce(df::Random& random) { return static_cast<float>(random.range(100, 200)); }

void fireBall::onStart() {
  scene().destroy(gameObject(), kLifetime);
  // rb must be set before this runs.
  rb->addForce({0, upwardForce(engine().random())});
}

const df::FieldTable& fireBall::fields() const {
  static const df::FieldTable table{{"rb", &fireBall::rb}};
  return table;
}

}  // namespace deepfall
