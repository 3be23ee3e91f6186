/*
 * Picks the wall piece once, at start, from the object's x, and books the object's removal.
 */
#include "scenery/Rubble.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace deepfall {

void Rubble::onStart() {
  scene().destroy(gameObject(), kLifetime);
  const float x = transform().position().x;
  df::GameObject& self = gameObject();
  // At x = -0.2 the left piece already shows; child 1 needs at least two children.
  if (x <= -kSideFrom && self.childCount() > 1) {
    self.child(1).setActive(true);
    engine().log().write("blub");
  }
  if (x >= kSideFrom && self.childCount() > 0) self.child(0).setActive(true);
}

}  // namespace deepfall
