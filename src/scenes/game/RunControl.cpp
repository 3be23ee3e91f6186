/*
 * Creates the run controller and the score on one object and connects them to parts that were
 * built before. Most of the work is storing addresses, templates and tuning values in the two
 * components, which act on them later. A small watcher is added as well, which decides on each
 * animation step whether the first tutorial hint should be visible. The linked parts have to
 * outlive the controller, since it keeps pointers to them.
 */
#include "scenes/game/RunControl.h"

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/presentation/Animator.h"
#include "player/Bird.h"
#include "scenes/GameTuning.h"
#include "scenes/HazardTemplates.h"
#include "scenes/SceneKit.h"
#include "scenes/game/Backdrop.h"
#include "scenes/game/EndMenu.h"
#include "scenes/game/HazardSetup.h"
#include "scenes/game/Hud.h"
#include "scenes/game/PauseScreen.h"
#include "scenes/game/PowerBarPanel.h"
#include "scenes/game/ReviveOffer.h"
#include "scenes/game/RunEffects.h"
#include "scenes/game/SoundRig.h"
#include "scenes/game/TutorialHints.h"
#include "ui/Score.h"

namespace deepfall {

RunControl buildRunControl(df::Scene& s, const RunControlLinks& l) {
  df::Engine& engine = s.engine();
  df::GameObject& gcObj = kit::object(s, "GameController", nullptr, {}, true, tag::kGameController);
  auto& gc = gcObj.add<GameController>();
  auto& score = gcObj.add<Score>();

  gc.deathMenu = &l.end.deathMenu;
  gc.g = &l.backdrop.ground;
  gc.p = &l.power.powerBar;
  gc.cs = &l.hazards.coins;
  gc.clicker = &l.sounds.clicker;
  gc.pm = &l.pause.pause;
  gc.jd = &l.hazards.jd;
  // Mixers are found by name; "Music" is the one that the run's music source is routed through, so
  // the names have to match.
  gc.audioMixer = &engine.mixer("Music");
  gc.audioMixer2 = &engine.mixer("SFX");
  gc.tutAnim = &l.hints.tutAnim;
  // Exits and backgrounds are parallel arrays in the order of the descent: 0 rock or cave, 1 dirt,
  // 2 lava, 3 hell. Reordering one of them would pair a biome with another's exit.
  gc.rockyOutAnim = l.backdrop.exits[0];
  gc.dirtOutAnim = l.backdrop.exits[1];
  gc.lavaAnim = l.backdrop.exits[2];
  gc.hellAnim = l.backdrop.exits[3];
  gc.groundAnim = &l.backdrop.groundAnim;
  gc.skybg = &l.backdrop.skybg;
  gc.cavebg = l.backdrop.backgrounds[0];
  gc.dirtbg = l.backdrop.backgrounds[1];
  gc.lavabg = l.backdrop.backgrounds[2];
  gc.hellbg = l.backdrop.backgrounds[3];
  gc.cavebgStartOnly = &l.backdrop.cavebgStartOnly;
  gc.blackthing = &l.backdrop.blackthing;
  gc.Clouds = &l.backdrop.Clouds;
  gc.CharFallLines = &l.backdrop.CharFallLines;
  gc.ArrowPartLvlUp = &l.effects.ArrowPartLvlUp;
  gc.newScoreIngameTextObj = &l.hud.newScoreIngameTextObj;
  gc.blackBgObj = &l.revive.blackBgObj;
  gc.tick = &l.hints.tick;
  gc.Cross = &l.hints.Cross;
  gc.Go = &l.hints.Go;
  gc.SwipeArrow = &l.hints.SwipeArrow;
  gc.pressScreenTut = &l.hints.pressScreenTut;
  gc.TapDodgeTxt = &l.hints.TapDodgeTxt;
  gc.HoldForSpeed = &l.hints.HoldForSpeed;
  gc.Collect = &l.hints.Collect;
  gc.DoubleForPower = &l.hints.DoubleForPower;
  // From here to oneOrb the controller receives templates and not finished objects, so that it can
  // make as many as the run needs.
  gc.hazard = tutorialRockTemplate(tuning::kSpawnHeight);
  gc.freeOrbs = orbsTemplate();
  gc.flag = flagpoleTemplate();
  gc.coinH = coinTemplate("coinH", tag::kHeart, "heart");
  gc.coinB = coinTemplate("coinB", tag::kCoin, "orb");
  gc.oneOrb = coinTemplate("oneOrb", tag::kCoin, "orb");
  gc.spawnValues = {0, tuning::kSpawnHeight};
  gc.spawnValuesL = {0, tuning::kSpawnHeight};
  gc.spawnValuesR = {0, tuning::kSpawnHeight};
  gc.hazardCount = tuning::kHazardCount;
  gc.hazType = tuning::kHazType;
  gc.startWait = tuning::kStartWait;
  gc.spikeSpeedMulti = tuning::kSpikeSpeedMulti;
  gc.secondSpikeSpeedMulti = tuning::kSecondSpikeSpeedMulti;
  gc.speedIncrementer = tuning::kSpeedIncrementer;
  gc.overallMultiplier = tuning::kOverallMultiplier;

  // Step one's hint is up once the opening is over, while a rock is to be dodged: a tick ends it,
  // a cross brings it back for the second rock.
  df::GameObject& dodgeHint = l.hints.dodgeHint;
  df::GameObject& tick = l.hints.tick;
  df::GameObject& cross = l.hints.Cross;
  // Held by reference, so that the watcher reads the current time on each step and not the time at
  // which the scene was built.
  const df::Time& clock = engine.time();
  // The watcher sits on an object of its own, so that it does not depend on the hint it switches
  // on and off.
  kit::object(s, "dodgeHintShown")
      .add<df::Animator>()
      .addState(
          {.name = "watching", .animate = [&gc, &dodgeHint, &tick, &cross, &clock, dodged = false](float) mutable {
             // A latch: the closure keeps this value between steps, so once a tick has been seen
             // the hint stays away even after the tick is hidden again. A cross does not set it,
             // which lets the hint return when the cross goes.
             dodged = dodged || tick.activeSelf();
             // The tests run from left to right and stop at the first that fails, so gc.bs is read
             // only when the others hold; it is not set in this function and has to be by then.
             bool shown = clock.time >= tuning::kDodgeHintAfter && gc.tutRunning && gc.stepOne && !gc.stepTwo &&
                          !dodged && !cross.activeSelf() && !gc.bs->PlayerDead;
             // Touches the hint only when its state differs from the wanted one, so setActive is
             // not called on every step.
             if (dodgeHint.activeSelf() != shown) dodgeHint.setActive(shown);
           }});

  score.scoreText = &l.hud.scoreText;
  score.highscoreText = &l.hud.highscoreText;
  score.altHolder = &l.hud.altHolder;
  score.normHolder = &l.hud.normHolder;
  score.scoreTextObj = &l.hud.scoreTextObj;
  score.highscoreTextObj = &l.hud.highscoreTextObj;
  return {gc, score};
}

}  // namespace deepfall
