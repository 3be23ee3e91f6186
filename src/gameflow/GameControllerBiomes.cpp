/*
 * Switches the shaft from one biome's background and level data to the next. SpawnWaves starts
 * recentSceneChange as a sequence once the score reaches sceneInterval: it brings the chosen
 * background forward, triggers the old one's exit and then makes the choice current. TurnOnWall
 * activates the background that bgTurnOn was left pointing at.
 */
#include "gameflow/GameController.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/Animator.h"

namespace deepfall {

namespace {
// The new background goes to this place under the backgrounds' parent, in front of the others.
constexpr std::size_t kIncomingBackgroundPlace = 4;

void fire(df::Animator& anim, const char* trigger) { anim.setTrigger(trigger); }
}  // namespace

df::GameObject* GameController::biomeBackground(int biome) const {
  switch (biome) {
    case 1:
      return cavebg;
    case 2:
      return dirtbg;
    case 3:
      return lavabg;
    case 4:
    case 5:
      return hellbg;
    default:
      return nullptr;
  }
}

df::Sequence GameController::recentSceneChange() {
  recentScene = true;
  recentScene2 = true;

  // Copied before scene is overwritten below, so the exit trigger depends on the biome being left.
  const int c = chosenScene;
  const int s = scene;
  if (df::GameObject* incoming = biomeBackground(c)) incoming->setSiblingIndex(kIncomingBackgroundPlace);
  bgTurnOn = c;
  // The old background leaves, unless the biome stays or both biomes are hell (one background).
  if (c == s) {
    if (c == 1 && easyScene1) fire(*rockyOutAnim, "AppearTrig");
  } else if (s == 1) {
    fire(*rockyOutAnim, "ExitCaveTrig");
  } else if (s == 2) {
    fire(*dirtOutAnim, "caveTrig");
  } else if (s == 3) {
    fire(*lavaAnim, "caveTrig");
  } else if ((s == 4 || s == 5) && c == 3) {
    fire(*hellAnim, "caveTrig");
  }

  easyScene1 = true;
  scene = c;
  jd->levelDupe = c;
  jd->SetSpeedOverall();
  jd->SpecifyLevelDupe();

  // recentScene2 outlasts recentScene, 8 s against 3 s. While it is up, RandomType picks walls in
  // dirt and lava for rand 0 to 85, 86 draws in 100 instead of 11.
  co_await df::waitSeconds(3);
  recentScene = false;
  co_await df::waitSeconds(5);
  recentScene2 = false;
}

void GameController::TurnOnWall() {
  switch (bgTurnOn) {
    case 1:
      cavebg->setActive(true);
      fire(*rockyOutAnim, "AppearTrig");
      break;
    case 2:
      dirtbg->setActive(true);
      break;
    case 3:
      lavabg->setActive(true);
      break;
    case 4:
    case 5:
      hellbg->setActive(true);
      break;
    default:
      break;
  }
}

}  // namespace deepfall
