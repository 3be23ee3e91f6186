/*
 * Loads the scene one index below the active one.
 */
#include "ui/SceneTransitions.h"

#include "platform/core/Engine.h"

namespace deepfall {

void SceneTransitions::PlayMenu() { engine().loadScene(engine().activeSceneIndex() - 1); }

}  // namespace deepfall
