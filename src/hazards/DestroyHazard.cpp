/*
 * Hands its object to the scene for destruction at start, with `lifetime` as the delay.
 */
#include "hazards/DestroyHazard.h"

#include "platform/Scene.h"

namespace deepfall {

void DestroyHazard::onStart() { scene().destroy(gameObject(), lifetime); }

void DestroyHazard::describe(df::FieldList& f) { f.add("lifetime", lifetime); }

}  // namespace deepfall
