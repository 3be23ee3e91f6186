/*
 * Opens a run and then, frame by frame, watches for a new best and advances the speed ramps.
 * Stored preferences steer the start: onCreate picks the short or the full opening, and onStart
 * launches either the hazard waves or the tutorial. The per-frame work runs in both cases. State
 * lives in plain fields, many of them public, which describe hands to a field list under their own
 * names.
 */
#include "gameflow/GameController.h"

#include "hazards/leveldata/JsonData.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/ShownFields.h"
#include "player/Bird.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"
#include "ui/StoredBest.h"

namespace deepfall {

void GameController::onCreate() {
  // Started before the branch so that both openings get it.
  start(intro());
  df::PreferenceStore& prefs = engine().prefs();
  // Both values are needed for the short opening. Since onStart tests `tutv2` the same way, a
  // quick restart leads into waves and not into the tutorial, while the full opening can lead into
  // either.
  if (prefs.getInt("firstStart") == 1 && prefs.getInt("tutv2") != 0) {
    // Quick restart: straight into the cave, with a few free orbs to pick up.
    show(cavebgStartOnly, true);
    // The int field `scene` hides the base class's accessor of that name, so the call has to be
    // qualified.
    if (cavebgStartOnly) Component::scene().destroy(*cavebgStartOnly, 10);
    show(cavebg, true);
    if (freeOrbs) Component::scene().instantiate(freeOrbs, {0, -8.5f, 0}, transform().rotation());
    return;
  }
  show(Clouds, true);
  show(skybg, true);
  show(blackthing, true);
  if (groundAnim) groundAnim->setTrigger("startGroundFadeTrig");
}

void GameController::onStart() {
  WaitVEMOInitialize();
  start(DelayInterInit());
  // Waves and tutorial exclude each other here: with `tutRunning` set, no wave cycle is started
  // from this method.
  if (engine().prefs().getInt("tutv2") != 0)
    start(SpawnWaves());
  else
    tutRunning = true;
  if (tutAnim) tutAnim->setTrigger("TrigTut");
  sc = gameObject().get<Score>();
  if (pm) pm->CalibrateVols(true);
}

// The ramps advance during the tutorial too, so the speeds have already grown by the time it ends.
// A pause stops the ramps but not the check for a new best.
void GameController::onUpdate() {
  HighScoreCheck();
  SpeedRamps();
  if (tutRunning) TutorialSteps();
}

// Runs its reaction at most once per controller, with `hsTempSwitch` as the latch. Until `sc` is
// fetched in onStart, or if the object has no Score, it does nothing.
void GameController::HighScoreCheck() {
  if (!sc || hsTempSwitch) return;
  df::PreferenceStore& prefs = engine().prefs();
  // Equalling the best is not enough: with 40 stored, a score of 40 returns here and 41 goes on.
  if (StoredBest::read(prefs, best_) >= sc->hsint) return;
  if (bs) bs->highScoreReached = true;
  // The very first run has no best to beat worth announcing.
  if (prefs.getInt("playedOnce") == 1) {
    show(newScoreIngameTextObj, true);
    if (bs && bs->source5) {
      bs->source5->clip = bs->heart;
      bs->source5->play();
    }
    SpawnFlag();
  }
  // Set outside the inner block, so a first run that announces nothing also stops checking.
  hsTempSwitch = true;
}

// Adds rate times frame time, so growth follows elapsed time and not the frame count. From the
// header's defaults, ten unpaused seconds add 2 to `speedIncrementer` and 2.6 to
// `secondSpikeSpeedMulti`, and take the background's value from -0.08 to -0.098: it grows in size
// by going further below zero.
void GameController::SpeedRamps() {
  if (pm && pm->paused) return;
  float dt = time().deltaTime;
  // Scaled by `spikeSpeedMulti`, not by the common rate; while that is 0, the ground's value stays
  // where it is.
  groundScrollSpeedIncrementer += dt * spikeSpeedMulti;
  speedIncrementer += dt * incrementerChangePerSecond;
  secondSpikeSpeedMulti += dt * incrementerChangePerSecond * 1.3f;
  bgScrollSpeedIncrementer += dt * incrementerChangePerSecond * -0.009f;
}

// A sequence: the wait suspends only this body, so onCreate carries on with its set-up meanwhile.
df::Sequence GameController::intro() {
  co_await df::waitSeconds(4);
  show(CharFallLines, true);
}

void GameController::TurnOff() {
  if (jd) jd->turnOff = true;
}

// Only the height comes from `spawnValuesR`; x is fixed at 3.5. With no `flag` template set,
// nothing is made.
void GameController::SpawnFlag() {
  if (flag) Component::scene().instantiate(flag, {3.5f, spawnValuesR.y, 0}, transform().rotation());
}

// Fields go in by hand and by kind: scene objects through showObject, plain values through add,
// components and other references through refer. A new field stays out of the list until it gets a
// line here.
void GameController::describe(df::FieldList& f) {
  df::showObject(f, "skybg", skybg);
  df::showObject(f, "lavabg", lavabg);
  df::showObject(f, "hellbg", hellbg);
  df::showObject(f, "cavebg", cavebg);
  df::showObject(f, "cavebgStartOnly", cavebgStartOnly);
  df::showObject(f, "dirtbg", dirtbg);
  df::showObject(f, "blackthing", blackthing);
  df::showObject(f, "Clouds", Clouds);
  df::showObject(f, "CharFallLines", CharFallLines);
  df::showObject(f, "ArrowPartLvlUp", ArrowPartLvlUp);
  df::showObject(f, "newScoreIngameTextObj", newScoreIngameTextObj);
  df::showObject(f, "blackBgObj", blackBgObj);
  df::showObject(f, "tick", tick);
  df::showObject(f, "Cross", Cross);
  df::showObject(f, "Go", Go);
  df::showObject(f, "SwipeArrow", SwipeArrow);
  df::showObject(f, "pressScreenTut", pressScreenTut);
  df::showObject(f, "TapDodgeTxt", TapDodgeTxt);
  df::showObject(f, "HoldForSpeed", HoldForSpeed);
  df::showObject(f, "Collect", Collect);
  df::showObject(f, "DoubleForPower", DoubleForPower);
  f.add("spawnValues", spawnValues);
  f.add("spawnValuesL", spawnValuesL);
  f.add("spawnValuesR", spawnValuesR);
  f.add("hazardCount", hazardCount);
  f.add("scene", scene);
  f.add("thingy", thingy);
  f.add("hazType", hazType);
  f.add("rand", rand);
  f.add("a", a);
  f.add("spawnWait", spawnWait);
  f.add("startWait", startWait);
  f.add("waveWait", waveWait);
  f.add("recentScene", recentScene);
  f.add("recentScene2", recentScene2);
  f.add("sceneChangeCounter", sceneChangeCounter);
  f.add("sceneInterval", sceneInterval);
  f.add("chosenScene", chosenScene);
  f.add("prevChosenScene", prevChosenScene);
  f.add("bgTurnOn", bgTurnOn);
  f.add("easyScene1", easyScene1);
  f.add("startShortInterval", startShortInterval);
  f.add("endlessStart", endlessStart);
  f.add("spikeSpeedMulti", spikeSpeedMulti);
  f.add("secondSpikeSpeedMulti", secondSpikeSpeedMulti);
  f.add("speedIncrementer", speedIncrementer);
  f.add("incrementerChangePerSecond", incrementerChangePerSecond);
  f.add("bgScrollSpeedIncrementer", bgScrollSpeedIncrementer);
  f.add("groundScrollSpeedIncrementer", groundScrollSpeedIncrementer);
  f.add("overallMultiplier", overallMultiplier);
  f.add("tutRunning", tutRunning);
  f.add("stepOne", stepOne);
  f.add("stepTwo", stepTwo);
  f.add("stepTwoHalf", stepTwoHalf);
  f.add("stepThree", stepThree);
  f.add("stepThreeHalf", stepThreeHalf);
  f.add("stepFour", stepFour);
  f.add("stepFive", stepFive);
  f.add("store_id", store_id);
  f.add("store_id_IOS", store_id_IOS);
  f.add("bloby", bloby);
  f.add("adShown", adShown);
  f.add("savedtime", savedtime);
  f.add("rewardTypeRevive", rewardTypeRevive);
  f.add("rewardComplete", rewardComplete);
  f.add("alreadyPressedMenu", alreadyPressedMenu);
  f.add("doRewardAdChoiceOnce", doRewardAdChoiceOnce);
  f.add("hsTempSwitch", hsTempSwitch);
  // References the scene or the start-up sets.
  f.refer("bs", bs);
  f.refer("deathMenu", deathMenu);
  f.refer("sc", sc);
  f.refer("g", g);
  f.refer("p", p);
  f.refer("cs", cs);
  f.refer("clicker", clicker);
  f.refer("pm", pm);
  f.refer("jd", jd);
  f.refer("audioMixer", audioMixer);
  f.refer("audioMixer2", audioMixer2);
  f.refer("tutAnim", tutAnim);
  f.refer("rockyOutAnim", rockyOutAnim);
  f.refer("dirtOutAnim", dirtOutAnim);
  f.refer("lavaAnim", lavaAnim);
  f.refer("hellAnim", hellAnim);
  f.refer("groundAnim", groundAnim);
}

}  // namespace deepfall
