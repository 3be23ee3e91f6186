/*
 * Schedules its object's destruction once, at start, so changing lifetime afterwards does not move
 * the moment.
 */
#include "hazards/DestroyHazard.h"

#include "platform/core/Scene.h"

namespace deepfall {

void DestroyHazard::onStart() { scene().destroy(gameObject(), lifetime); }

const df::FieldTable& DestroyHazard::fields() const {
  static const df::FieldTable table{
      {"lifetime", &DestroyHazard::lifetime},
  };
  return table;
}

}  // namespace deepfall
