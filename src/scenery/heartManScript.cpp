/*
 * Schedules the object's removal once, at start, kLifetime ahead.
 */
#include "scenery/heartManScript.h"

#include "platform/Scene.h"

namespace deepfall {

void heartManScript::onStart() { scene().destroy(gameObject(), kLifetime); }

}  // namespace deepfall
