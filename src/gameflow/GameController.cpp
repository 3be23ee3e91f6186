/*
 * Opens a run and then drives it frame by frame. onCreate picks the opening scenery from stored
 * preferences, onStart sets up adverts and begins either the waves or the tutorial, and onUpdate
 * watches for a new best and moves the speed values. Work that spans several frames runs as
 * sequences handed to start(). Collaborators such as `pm`, `bs` and `jd` are used without a null
 * test, so they must be set before these callbacks run; `sc` is looked up in onStart, which has to
 * come before the first onUpdate.
 */
#include "gameflow/GameController.h"

#include "hazards/leveldata/JsonData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/Animator.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"
#include "ui/StoredBest.h"

namespace deepfall {

// The intro sequence is started ahead of the branch so that both openings get it. The quick
// restart returns early, which keeps the sky, the clouds and the ground fade out of a run that
// begins in the cave.
void GameController::onCreate() {
  start(intro());
  df::PreferenceStore& prefs = engine().prefs();
  // Both conditions are needed: with `firstStart` at 1 but `tutv2` still 0, the run takes the full
  // opening below.
  if (prefs.getInt("firstStart") == 1 && prefs.getInt("tutv2") != 0) {
    // Quick restart: straight into the cave, with a few free orbs to pick up.
    cavebgStartOnly->setActive(true);
    Component::scene().destroy(*cavebgStartOnly, 10);
    cavebg->setActive(true);
    Component::scene().instantiate(freeOrbs, {0, -8.5f, 0}, transform().rotation());
    return;
  }
  Clouds->setActive(true);
  skybg->setActive(true);
  blackthing->setActive(true);
  groundAnim->setTrigger("startGroundFadeTrig");
}

// The stored `tutv2` value decides who leads the run. Non-zero starts the wave sequence at once;
// zero sets `tutRunning`, which makes onUpdate call TutorialSteps each frame, and no waves are
// started from here.
void GameController::onStart() {
  WaitVEMOInitialize();
  start(DelayInterInit());
  if (engine().prefs().getInt("tutv2") != 0)
    start(SpawnWaves());
  else
    tutRunning = true;
  tutAnim->setTrigger("TrigTut");
  // HighScoreCheck reads through this pointer on its first call, so the lookup cannot be put off
  // until later in the run.
  sc = gameObject().get<Score>();
  pm->CalibrateVols(true);
}

// The pause test sits inside SpeedRamps, so it holds back the ramps alone: the best-score check
// and the tutorial steps are still called when `pm->paused` is set.
void GameController::onUpdate() {
  HighScoreCheck();
  SpeedRamps();
  if (tutRunning) TutorialSteps();
}

// Polls until the run's score passes the stored best, then reacts once and latches `hsTempSwitch`,
// after which each call returns at once without reading the preferences.
void GameController::HighScoreCheck() {
  if (hsTempSwitch) return;
  df::PreferenceStore& prefs = engine().prefs();
  // A tie is not a new best: with 40 stored, a score of 40 returns here and 41 goes on.
  if (StoredBest::read(prefs, best_) >= sc->hsint) return;
  bs->highScoreReached = true;
  // The very first run has no best to beat worth announcing.
  if (prefs.getInt("playedOnce") == 1) {
    newScoreIngameTextObj->setActive(true);
    // The clip is assigned before play() so that the source starts this sound; `source5` still
    // holds it afterwards.
    bs->source5->clip = bs->heart;
    bs->source5->play();
    SpawnFlag();
  }
  // Set outside the `playedOnce` test so that a first run is latched too. Without it, a later run
  // would restart the sound and spawn another flag every frame while the score stayed ahead.
  hsTempSwitch = true;
}

// Adds rates multiplied by the frame time, so growth depends on elapsed time and not on the frame
// rate. With `incrementerChangePerSecond` at its default 0.2, ten seconds add 2 to
// `speedIncrementer` and 2.6 to `secondSpikeSpeedMulti`, and take `bgScrollSpeedIncrementer` from
// -0.08 to -0.098.
void GameController::SpeedRamps() {
  if (pm->paused) return;
  float dt = time().deltaTime;
  // The ground's rate is `spikeSpeedMulti`, which this method does not change; while that is 0 the
  // ground value stays where it is.
  groundScrollSpeedIncrementer += dt * spikeSpeedMulti;
  speedIncrementer += dt * incrementerChangePerSecond;
  secondSpikeSpeedMulti += dt * incrementerChangePerSecond * 1.3f;
  // The factor is negative because this value starts below zero: it grows in size by moving
  // further down.
  bgScrollSpeedIncrementer += dt * incrementerChangePerSecond * -0.009f;
}

// The wait suspends only this sequence, so onCreate carries on and the lines appear later,
// whichever opening was taken.
df::Sequence GameController::intro() {
  co_await df::waitSeconds(4);
  CharFallLines->setActive(true);
}

// Only raises a flag for `jd` to act on, so a second call changes nothing.
void GameController::TurnOff() { jd->turnOff = true; }

// Only the height comes from `spawnValuesR`; the horizontal position is fixed at 3.5, so changing
// that spawn point's x does not move the flag.
void GameController::SpawnFlag() {
  Component::scene().instantiate(flag, {3.5f, spawnValuesR.y, 0}, transform().rotation());
}

// The table is built on the first call and shared by every controller, which works because its
// entries are member pointers and not addresses inside one object. The name strings are
// independent of the members, so renaming a member leaves its key as it was. `sc` alone carries
// Need::Start, matching its lookup in onStart.
const df::FieldTable& GameController::fields() const {
  static const df::FieldTable table{
      {"skybg", &GameController::skybg},
      {"lavabg", &GameController::lavabg},
      {"hellbg", &GameController::hellbg},
      {"cavebg", &GameController::cavebg},
      {"cavebgStartOnly", &GameController::cavebgStartOnly},
      {"dirtbg", &GameController::dirtbg},
      {"blackthing", &GameController::blackthing},
      {"Clouds", &GameController::Clouds},
      {"CharFallLines", &GameController::CharFallLines},
      {"ArrowPartLvlUp", &GameController::ArrowPartLvlUp},
      {"newScoreIngameTextObj", &GameController::newScoreIngameTextObj},
      {"blackBgObj", &GameController::blackBgObj},
      {"tick", &GameController::tick},
      {"Cross", &GameController::Cross},
      {"Go", &GameController::Go},
      {"SwipeArrow", &GameController::SwipeArrow},
      {"pressScreenTut", &GameController::pressScreenTut},
      {"TapDodgeTxt", &GameController::TapDodgeTxt},
      {"HoldForSpeed", &GameController::HoldForSpeed},
      {"Collect", &GameController::Collect},
      {"DoubleForPower", &GameController::DoubleForPower},
      {"spawnValues", &GameController::spawnValues},
      {"spawnValuesL", &GameController::spawnValuesL},
      {"spawnValuesR", &GameController::spawnValuesR},
      {"hazardCount", &GameController::hazardCount},
      {"scene", &GameController::scene},
      {"thingy", &GameController::thingy},
      {"hazType", &GameController::hazType},
      {"rand", &GameController::rand},
      {"a", &GameController::a},
      {"spawnWait", &GameController::spawnWait},
      {"startWait", &GameController::startWait},
      {"waveWait", &GameController::waveWait},
      {"recentScene", &GameController::recentScene},
      {"recentScene2", &GameController::recentScene2},
      {"sceneChangeCounter", &GameController::sceneChangeCounter},
      {"sceneInterval", &GameController::sceneInterval},
      {"chosenScene", &GameController::chosenScene},
      {"prevChosenScene", &GameController::prevChosenScene},
      {"bgTurnOn", &GameController::bgTurnOn},
      {"easyScene1", &GameController::easyScene1},
      {"startShortInterval", &GameController::startShortInterval},
      {"endlessStart", &GameController::endlessStart},
      {"spikeSpeedMulti", &GameController::spikeSpeedMulti},
      {"secondSpikeSpeedMulti", &GameController::secondSpikeSpeedMulti},
      {"speedIncrementer", &GameController::speedIncrementer},
      {"incrementerChangePerSecond", &GameController::incrementerChangePerSecond},
      {"bgScrollSpeedIncrementer", &GameController::bgScrollSpeedIncrementer},
      {"groundScrollSpeedIncrementer", &GameController::groundScrollSpeedIncrementer},
      {"overallMultiplier", &GameController::overallMultiplier},
      {"tutRunning", &GameController::tutRunning},
      {"stepOne", &GameController::stepOne},
      {"stepTwo", &GameController::stepTwo},
      {"stepTwoHalf", &GameController::stepTwoHalf},
      {"stepThree", &GameController::stepThree},
      {"stepThreeHalf", &GameController::stepThreeHalf},
      {"stepFour", &GameController::stepFour},
      {"stepFive", &GameController::stepFive},
      {"store_id", &GameController::store_id},
      {"store_id_IOS", &GameController::store_id_IOS},
      {"bloby", &GameController::bloby},
      {"adShown", &GameController::adShown},
      {"savedtime", &GameController::savedtime},
      {"rewardTypeRevive", &GameController::rewardTypeRevive},
      {"rewardComplete", &GameController::rewardComplete},
      {"alreadyPressedMenu", &GameController::alreadyPressedMenu},
      {"doRewardAdChoiceOnce", &GameController::doRewardAdChoiceOnce},
      {"hsTempSwitch", &GameController::hsTempSwitch},
      {"bs", &GameController::bs},
      {"deathMenu", &GameController::deathMenu},
      {"sc", &GameController::sc, df::Need::Start},
      {"g", &GameController::g},
      {"p", &GameController::p},
      {"cs", &GameController::cs},
      {"clicker", &GameController::clicker},
      {"pm", &GameController::pm},
      {"jd", &GameController::jd},
      {"audioMixer", &GameController::audioMixer},
      {"audioMixer2", &GameController::audioMixer2},
      {"tutAnim", &GameController::tutAnim},
      {"rockyOutAnim", &GameController::rockyOutAnim},
      {"dirtOutAnim", &GameController::dirtOutAnim},
      {"lavaAnim", &GameController::lavaAnim},
      {"hellAnim", &GameController::hellAnim},
      {"groundAnim", &GameController::groundAnim},
      {"hazard", &GameController::hazard},
      {"freeOrbs", &GameController::freeOrbs},
      {"flag", &GameController::flag},
      {"coinH", &GameController::coinH},
      {"coinB", &GameController::coinB},
      {"oneOrb", &GameController::oneOrb},
  };
  return table;
}

}  // namespace deepfall
