/*
 * At start, books the heart's own removal for kLifetime later.
 */
#include "scenery/heartManScript.h"

#include "platform/core/Scene.h"

namespace deepfall {

void heartManScript::onStart() { scene().destroy(gameObject(), kLifetime); }

}  // namespace deepfall
