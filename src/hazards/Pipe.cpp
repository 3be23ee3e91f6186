/*
 * Loads scene 0 when an object with a Bird component touches this one.
 */
#include "hazards/Pipe.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "player/Bird.h"

namespace deepfall {

void Pipe::onContactBegin(const df::Contact& contact) {
  // Prefers the touching collider's own object, falling back to `contact.other` without one.
  df::GameObject* touched = contact.otherCollider ? &contact.otherCollider->gameObject() : contact.other;
  if (touched && touched->get<Bird>()) engine().loadScene(0);
}

}  // namespace deepfall
