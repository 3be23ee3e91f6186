/*
 * Each activation starts a new timed sequence, which ends by deactivating the object itself.
 */
#include "scenery/ScriptPART.h"

#include "platform/core/GameObject.h"

namespace deepfall {

void ScriptPART::onActivate() { start(ghostSparkLength()); }

df::Sequence ScriptPART::ghostSparkLength() {
  co_await df::waitSeconds(kShowSeconds);
  gameObject().setActive(false);
}

}  // namespace deepfall
