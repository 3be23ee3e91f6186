#include "gameflow/GameController.h"

namespace deepfall {

// The tutorial's step machine: nothing to step through yet.
void GameController::TutorialSteps() {}

}  // namespace deepfall
