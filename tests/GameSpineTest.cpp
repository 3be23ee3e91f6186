// The game scene's run controller and character: the three kinds of start, the opening, steering,
// the camera's zoom target, the in-run new best and the speed ramps, through the real scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameSceneRun.h"
#include "gameflow/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Sprite.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace {

using Json = nlohmann::json;

// One game-scene run at 60 frames per second, with the trace kept as parsed lines.
class GameRun : public scenetest::GameSceneRun {
 public:
  using GameSceneRun::GameSceneRun;

  // Counts over the whole trace, the first frame included. A line without the key reads as "", so
  // it is skipped for any non-empty value. The key must hold text where it is present: value()
  // throws when a number stands there.
  int count(const std::string& ev, const std::string& key, const std::string& value) const {
    int n = 0;
    for (const Json& j : events(ev))
      if (j.value(key, "") == value) ++n;
    return n;
  }
  // Looks through everything traced so far, so once a trigger has fired this stays true for the
  // rest of the run.
  bool fired(const std::string& object, const std::string& trigger) const {
    for (const Json& j : events("anim"))
      if (j.value("object", "") == object && j.value("trigger", "") == trigger) return true;
    return false;
  }

  // The name of the sprite the face shows at this moment, or "" when it has none.
  std::string faceSprite() {
    const df::Sprite* s = get<deepfall::Bird>().face->sprite();
    return s ? s->name : "";
  }
};

// One combination of the two stored flags and the opening it must give. The quick start needs both
// at 1; with tutv2 at 0 the tutorial runs whatever firstStart says.
struct StartCase {
  const char* name;
  int firstStart;
  int tutv2;
  bool quick;     // the cave at once and free orbs
  bool tutorial;  // the tutorial runs instead of the waves
};
// GoogleTest finds this by the argument's type and prints the case's name in failure messages
// instead of the struct's raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SpineStart : public testing::TestWithParam<StartCase> {};

TEST_P(SpineStart, ShowsTheRightOpening) {
  const StartCase& c = GetParam();
  // 2ndTry starts at 5 so that the check for 0 further down proves the start has reset it; left
  // unset, it could not tell a reset from nothing happening.
  GameRun run({{"firstStart", c.firstStart}, {"tutv2", c.tutv2}, {"2ndTry", 5}});
  auto& gc = run.get<deepfall::GameController>();

  EXPECT_EQ(run.object("cavebg").activeSelf(), c.quick);
  EXPECT_EQ(run.object("cavebgStartOnly").activeSelf(), c.quick);
  for (const char* opening : {"Clouds", "skybg", "blackthing"})
    EXPECT_EQ(run.object(opening).activeSelf(), !c.quick) << opening;
  EXPECT_EQ(run.fired("Ground", "startGroundFadeTrig"), !c.quick);

  std::vector<Json> orbs;
  for (const Json& j : run.events("spawn"))
    if (j["object"] == "freeOrbs") orbs.push_back(j);
  // An assertion that stops the test, because orbs[0] is read next.
  ASSERT_EQ(orbs.size(), c.quick ? 1u : 0u);
  if (c.quick) {
    EXPECT_EQ(orbs[0]["x"], 0);
    EXPECT_EQ(orbs[0]["y"], -8.5);
  }

  EXPECT_EQ(gc.tutRunning, c.tutorial);
  EXPECT_TRUE(run.fired("tutAnim", "TrigTut"));
  EXPECT_EQ(run.engine().prefs().getInt("2ndTry"), 0);
  EXPECT_EQ(gc.sc, &run.get<deepfall::Score>());

  // The start-only cave goes 10 s in; the speed lines come at 4 s in every start.
  run.until(3.9);
  EXPECT_FALSE(run.object("CharFallLines").activeSelf());
  // The two stops, 3.9 and 10.1, lie just before the lines are due and just after the cave is due
  // to go, so one run covers both times.
  run.until(10.1);
  EXPECT_TRUE(run.object("CharFallLines").activeSelf());
  EXPECT_EQ(run.count("destroy", "object", "cavebgStartOnly"), c.quick ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Spine, SpineStart,
                         testing::Values(StartCase{"QuickRestart", 1, 1, true, false},
                                         StartCase{"FromMenu", 0, 1, false, false},
                                         StartCase{"TutorialPending", 0, 0, false, true},
                                         StartCase{"QuickRestartTutorialPending", 1, 0, false, true}),
                         [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// Stops 0.05 s, or three frames, on either side of the two-second mark, which pins the change of
// face closely without depending on the exact frame.
TEST(SpineOpening, DeadFaceForTwoSecondsThenIdle) {
  GameRun run;
  EXPECT_EQ(run.faceSprite(), "GRIMLET_FACE_DEAD");
  run.until(1.95);
  EXPECT_EQ(run.faceSprite(), "GRIMLET_FACE_DEAD");
  run.until(2.05);
  EXPECT_EQ(run.faceSprite(), "GRIMLET_FACE_SMILE");
}

TEST(SpineOpening, TiltIsLockedForTheFirstSecond) {
  GameRun run({{"tutv2", 1}});
  auto& bird = run.get<deepfall::Bird>();
  auto& body = *bird.gameObject().get<df::Rigidbody2D>();
  float startX = bird.transform().position().x;
  // The tilt is held from before the lock ends, so the zeros at 0.9 s show that it is being
  // ignored and not that there is none.
  run.engine().input().setAcceleration({0.5f, 0, 0});

  run.until(0.9);
  EXPECT_TRUE(bird.intro);
  // dirX is read through its snapshot name, as field() also reaches private members.
  EXPECT_EQ(run.field<float>(bird, "dirX"), 0);
  EXPECT_EQ(body.velocity().x, 0);
  EXPECT_FLOAT_EQ(bird.transform().position().x, startX);

  run.until(1.2);
  EXPECT_FALSE(bird.intro);
  // The tilt scales the speed directly: half tilt gives half of movespeed, both in the stored
  // direction and in the body's velocity.
  EXPECT_FLOAT_EQ(run.field<float>(bird, "dirX"), 0.5f * bird.movespeed);
  EXPECT_FLOAT_EQ(body.velocity().x, 0.5f * bird.movespeed);
  EXPECT_EQ(body.velocity().y, 0);
  EXPECT_GT(bird.transform().position().x, startX);
}

TEST(SpineOpening, CharacterStaysInTheShaft) {
  // Tilts far beyond a full one, to either side, push the character against both edges: local x 0
  // on the left and 6 on the right.
  for (float tilt : {5.0f, -5.0f}) {
    GameRun run({{"tutv2", 1}});
    auto& bird = run.get<deepfall::Bird>();
    // A reference to the live position, so the checks after each frame read the current value, and
    // writing to it moves the character.
    df::Vec3& local = bird.transform().localPosition;
    run.engine().input().setAcceleration({tilt, 0, 0});
    // Gets past the first second, in which the tilt has no effect.
    run.until(1.1);
    // Two seconds of frames, each one checked, so that a single frame outside the shaft is caught
    // even if the next one corrects it.
    for (int i = 0; i < 120; ++i) {
      run.frame();
      ASSERT_GE(local.x, 0) << "tilt " << tilt;
      ASSERT_LE(local.x, 6) << "tilt " << tilt;
      ASSERT_EQ(local.z, 0);
    }
    EXPECT_FLOAT_EQ(local.x, tilt > 0 ? 6 : 0) << "tilt " << tilt;

    // Wherever something puts it, the next frame brings it back to the edge and to depth 0.
    local = {tilt > 0 ? 7.5f : -1.5f, local.y, 0.3f};
    run.frame();
    EXPECT_FLOAT_EQ(local.x, tilt > 0 ? 6 : 0);
    EXPECT_EQ(local.z, 0);
  }
}

TEST(SpineZoom, TargetGrowsUntilPastTheLimitAndNotWhilePaused) {
  GameRun run({{"tutv2", 1}});
  auto& bird = run.get<deepfall::Bird>();
  float start = bird.cameraZoomOutAmountIncrementer;
  // The frame at time 0 ran while the run was being built, before start was read. This runs frames
  // 1 to 60, one second of growth, hence exactly one times the rate.
  run.until(1.0);
  EXPECT_NEAR(bird.cameraZoomOutAmountIncrementer, start + bird.cameraIncrementerRatePerSecond, 1e-4);

  auto& pause = run.get<deepfall::PauseMenu>();
  // Sets the flag alone, without going through the pause menu's control, so the flag by itself
  // must hold the target still.
  pause.paused = true;
  float held = bird.cameraZoomOutAmountIncrementer;
  run.until(2.0);
  EXPECT_EQ(bird.cameraZoomOutAmountIncrementer, held);
  pause.paused = false;

  // From just below the limit at one unit a second: it passes 7.5 by at most one step and stays there.
  bird.cameraZoomOutAmountIncrementer = 7.45f;
  // Steps are now about 0.0167. From 7.45, three of them reach about 7.5; should rounding leave
  // the value at or below the limit, a fourth takes it to about 7.517. Both outcomes fit the
  // bounds below.
  bird.cameraIncrementerRatePerSecond = 1;
  run.until(3.0);
  float last = bird.cameraZoomOutAmountIncrementer;
  EXPECT_GT(last, 7.5f);
  EXPECT_LE(last, 7.5f + 1.0f / 60 + 1e-5f);
  run.until(4.0);
  EXPECT_EQ(bird.cameraZoomOutAmountIncrementer, last);
}

// Reached and announced are separate because they differ on the very first run: any distance beats
// a best of 0, but no label, sound or flag appears.
struct BestCase {
  const char* name;
  int highscore;
  int playedOnce;
  int distance;    // this run's whole metres
  bool reached;    // the character is told a new best is under way
  bool announced;  // label, sound and flag
};
void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class SpineHighScore : public testing::TestWithParam<BestCase> {};

TEST_P(SpineHighScore, ReactsOncePerRunOnlyWhenPassed) {
  const BestCase& c = GetParam();
  GameRun run({{"tutv2", 1}, {"Highscore", c.highscore}, {"playedOnce", c.playedOnce}});
  auto& bird = run.get<deepfall::Bird>();
  auto& score = run.get<deepfall::Score>();
  // Stands in for metres fallen; the reaction is due within the single frame that follows.
  score.hsint = c.distance;
  run.frame();

  EXPECT_EQ(bird.highScoreReached, c.reached);
  EXPECT_EQ(run.object("newScoreIngameTextObj").activeSelf(), c.announced);
  EXPECT_EQ(bird.source5->isPlaying(), c.announced);
  if (c.announced) {
    EXPECT_EQ(bird.source5->clip, bird.heart);
    std::vector<Json> flags;
    for (const Json& j : run.events("spawn"))
      if (j["tag"] == "Flagpole") flags.push_back(j);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]["x"], 3.5);
    EXPECT_EQ(flags[0]["y"], run.get<deepfall::GameController>().spawnValuesR.y);
  }

  // Once reached, going further does not repeat it.
  if (!c.reached) return;
  // Fifty metres further, for instance 61 against a best of 10. The count covers the whole run, so
  // it must still be the one flag from before, or none on a first run.
  score.hsint = c.distance + 50;
  run.until(1.0);
  EXPECT_EQ(run.count("spawn", "tag", "Flagpole"), c.announced ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Spine, SpineHighScore,
                         testing::Values(BestCase{"FirstRunEver", 0, 0, 1, true, false},
                                         BestCase{"LaterRunPassingTheBest", 10, 1, 11, true, true},
                                         BestCase{"EqualIsNotANewBest", 10, 1, 10, false, false},
                                         BestCase{"BelowTheBest", 10, 1, 4, false, false}),
                         [](const testing::TestParamInfo<BestCase>& i) { return std::string(i.param.name); });

// Half a second level with the best must neither announce anything nor use up the announcement,
// which is still due when 11 passes 10.
TEST(SpineHighScore, EqualThenPassingStillAnnouncesOnce) {
  GameRun run({{"tutv2", 1}, {"Highscore", 10}, {"playedOnce", 1}});
  auto& score = run.get<deepfall::Score>();
  score.hsint = 10;
  run.until(0.5);
  EXPECT_EQ(run.count("spawn", "tag", "Flagpole"), 0);
  score.hsint = 11;
  run.until(1.0);
  EXPECT_EQ(run.count("spawn", "tag", "Flagpole"), 1);
}

// The paused case keeps the time scale at 1 and the other halted case keeps the pause flag off, so
// each way of halting is tested without the other.
struct RampCase {
  const char* name;
  bool paused;
  float timeScale;
  bool moves;
};
void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class SpineRamps : public testing::TestWithParam<RampCase> {};

TEST_P(SpineRamps, AdvanceByScaledTimeUnlessHalted) {
  const RampCase& c = GetParam();
  GameRun run;  // the tutorial is pending: the ramps run all the same
  auto& gc = run.get<deepfall::GameController>();
  run.get<deepfall::PauseMenu>().paused = c.paused;
  float ground = gc.groundScrollSpeedIncrementer, speed = gc.speedIncrementer;
  float spike = gc.secondSpikeSpeedMulti, bg = gc.bgScrollSpeedIncrementer;
  for (int i = 0; i < 60; ++i) {
    // Set again before every frame, so that a change the game makes to the scale cannot carry over
    // into the next one.
    run.engine().time().timeScale = c.timeScale;
    run.frame();
  }
  // Sixty frames make one second of game time, or none when halted, so each ramp should have moved
  // by its rate per second or not at all.
  float dt = c.moves ? 1.0f : 0.0f;
  EXPECT_NEAR(gc.groundScrollSpeedIncrementer, ground + dt * gc.spikeSpeedMulti, 1e-5);
  EXPECT_NEAR(gc.speedIncrementer, speed + dt * 0.2f, 1e-5);
  // 0.2 times 1.3, so 0.26 in the second; the background below moves the other way, by 0.0018.
  EXPECT_NEAR(gc.secondSpikeSpeedMulti, spike + dt * 0.2f * 1.3f, 1e-4);
  EXPECT_NEAR(gc.bgScrollSpeedIncrementer, bg + dt * 0.2f * -0.009f, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Spine, SpineRamps,
                         testing::Values(RampCase{"Running", false, 1, true}, RampCase{"Paused", true, 1, false},
                                         RampCase{"TimeScaleZero", false, 0, false}),
                         [](const testing::TestParamInfo<RampCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Uses an engine of its own, since GameRun goes straight to scene 1 and this has to begin in the
// menu, scene 0.
TEST(SpineMenu, PlayControlLoadsTheGame) {
  df::Engine engine(df::EngineConfig{}, deepfall::gameRegistry());
  engine.loadScene(0);
  engine.frame(0);
  const df::BoundCall& play = engine.registry().calls.at("MainMenu.PlayGame");
  // The control takes no arguments: given one, it returns an error text and the menu stays active.
  EXPECT_NE(play(engine, {"1"}), "");
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  EXPECT_EQ(play(engine, {}), "");
  // The new scene is looked for after one more frame, not straight after the call.
  engine.frame(1.0 / 60);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_EQ(engine.activeScene()->name(), "Game");
  // Outside the menu there is no play control to press.
  EXPECT_NE(play(engine, {}), "");
}

}  // namespace
