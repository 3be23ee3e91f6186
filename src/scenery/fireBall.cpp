#include "scenery/fireBall.h"

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Rigidbody2D.h"
#include "platform/Scene.h"

namespace deepfall {

float fireBall::upwardForce(df::Random& random) { return static_cast<float>(random.range(100, 200)); }

void fireBall::onStart() {
  scene().destroy(gameObject(), kLifetime);
  // Drawn even without a body, so that a scene fault does not shift the run's random sequence.
  const float force = upwardForce(engine().random());
  if (rb) rb->addForce({0, force});
}

}  // namespace deepfall
