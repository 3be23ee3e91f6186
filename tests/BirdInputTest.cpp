// The character's touch input through the real game scene: swipes and their threshold, taps and
// the double-tap window, the press-and-hold control with its leaky timer and boost, the time-scale
// blend, the timed guards and the dashes; and the dash trail on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/HoldButton.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenery/echoEffect.h"
#include "scenes/GameRegistry.h"

#include "EngineHarness.h"

namespace deepfall {
namespace {

constexpr int kFps = 60;

// One simulator run of the game scene after a completed tutorial, with no hazards to get in the
// way. The script drives the input; the test steps the frames and reads the state between them.
class Session : public scenetest::SceneProbe {
 public:
  explicit Session(const std::string& script = "") {
    SimOptions options;
    options.seconds = 30;
    options.prefs = {{"tutv2", 1}};
    Script parsed;
    std::string error = Script::parse("0 set GameController.startWait 1000\n" + script, gameRegistry(), parsed);
    if (!error.empty()) {
      ADD_FAILURE() << error;
      std::abort();
    }
    sim_ = std::make_unique<Simulation>(options, gameRegistry(), parsed,
                                        [this](const std::string& line) { record(line); });
  }

  // Runs every frame that starts before real time `t`, so the state is what a snapshot at `t` shows.
  void until(double t) {
    while (sim_->framesRun() < std::lround(t * kFps)) frame();
  }
  void frame() { ASSERT_TRUE(sim_->step()) << sim_->error(); }
  // Runs frames until `done` holds; false if it did not within `limit` frames.
  template <class Done>
  bool frameUntil(Done done, int limit = 1000) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }

  df::Engine& engine() override { return sim_->engine(); }
  double gameTime() { return engine().time().time; }
  float timeScale() { return engine().time().timeScale; }

  Bird& bird() { return get<Bird>(); }
  df::GameObject& visualPart(std::size_t i) { return bird().gameObject().child(0).child(i); }

  // A plain field of the character by its snapshot name, private ones included.
  template <class V>
  V& field(const std::string& name) {
    return SceneProbe::field<V>(bird(), name);
  }

  // The press-and-hold control reports a press or release; the next frame sees it.
  void hold(bool down) {
    for (df::Component* c : engine().activeScene()->components())
      if (auto* b = dynamic_cast<df::HoldButton*>(c)) down ? b->press() : b->release();
  }

  df::Json snapshot(const std::string& label) const {
    for (const scenetest::Json& j : trace())
      if (j.value("ev", "") == "snapshot" && j.value("label", "") == label)
        return df::Json::parse(j.value("state", scenetest::Json()).dump());
    ADD_FAILURE() << "no snapshot " << label;
    return df::Json::object();
  }

 private:
  std::unique_ptr<Simulation> sim_;
};

std::string num(double v) { return std::to_string(v); }

// --- Swipes -------------------------------------------------------------------------------------

struct SwipeCase {
  const char* name;
  std::string setup;  // script lines before the swipe
  double at;          // real seconds
  float dx, dy;
  bool right, left, grace;
};
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class BirdInputSwipe : public testing::TestWithParam<SwipeCase> {};

// Three frames after the swipe ends the dash (0.13 s) and its grace (0.07 s) are still running.
TEST_P(BirdInputSwipe, DashesOnlyForMoreThanTwentyPixelsSideways) {
  const SwipeCase& c = GetParam();
  Session s(c.setup + num(c.at) + " swipe " + num(c.dx) + " " + num(c.dy) + "\n" + num(c.at + 0.05) + " snapshot s\n");
  s.until(c.at + 0.1);
  df::Json st = s.snapshot("s");
  EXPECT_EQ(st["Bird.dashedRP"], c.right);
  EXPECT_EQ(st["Bird.dashedLP"], c.left);
  EXPECT_EQ(st["Bird.dashCool"], c.grace);
  EXPECT_EQ(st["Bird.echo"], c.right || c.left);
  if (c.right || c.left)
    EXPECT_EQ(st["Bird.rend"], "GRIMLET_SIDE_FINAL");
  else
    EXPECT_TRUE(st["Bird.rend"].is_null());
  EXPECT_FLOAT_EQ(st["Bird.direction"][0].get<float>(), -c.dx);
}

INSTANTIATE_TEST_SUITE_P(
    BirdInputThreshold, BirdInputSwipe,
    testing::Values(SwipeCase{"Right21", "", 1.5, 21, 0, true, false, true},
                    SwipeCase{"Right20", "", 1.5, 20, 0, false, false, false},
                    SwipeCase{"Left21", "", 1.5, -21, 0, false, true, true},
                    SwipeCase{"Left20", "", 1.5, -20, 0, false, false, false},
                    SwipeCase{"UpAndDownOnly", "", 1.5, 3, -400, false, false, false},
                    SwipeCase{"DuringOpeningSecond", "", 0.5, 300, 0, false, false, false},
                    // Just after the pause menu's resume: no dash, but the grace still comes.
                    SwipeCase{"AfterResume", "1.4 set Bird.preventDoubleTap 1\n", 1.5, 300, 0, false, false, true},
                    SwipeCase{"AfterSmashStart", "1.4 set Bird.preventDash 1\n", 1.5, -300, 0, false, false, true}),
    [](const testing::TestParamInfo<SwipeCase>& i) { return std::string(i.param.name); });

// A finger that rests and then moves is measured from where it last rested.
TEST(BirdInputTouch, SwipeIsMeasuredFromWhereTheFingerRested) {
  Session s(
      "1.5 touch began 500 900\n"
      "1.6 touch stationary 560 900\n"
      "1.7 touch moved 550 900\n"
      "1.71 touch ended 545 900\n"
      "1.75 snapshot s\n");
  s.until(1.8);
  df::Json st = s.snapshot("s");
  // 45 pixels to the right of where it began, but only 15 to the left of where it rested.
  EXPECT_EQ(st["Bird.startPos"], df::Json::array({560, 900}));
  EXPECT_EQ(st["Bird.direction"], df::Json::array({15, 0}));
  EXPECT_EQ(st["Bird.dashedRP"], false);
  EXPECT_EQ(st["Bird.dashedLP"], false);
}

// --- Dashes -------------------------------------------------------------------------------------

TEST(BirdInputDash, ShowsTheSideSpriteAndRestoresTheLookAfterward) {
  for (float dx : {300.0f, -300.0f}) {
    Session s("1.5 swipe " + num(dx) + "\n");
    Bird& b = s.bird();
    auto* body = s.visualPart(5).get<df::SpriteRenderer>();
    const df::AudioSource& whoosh = *b.source4;
    s.until(1.55);
    EXPECT_FALSE(body->enabled()) << dx;
    EXPECT_FALSE(b.face->enabled()) << dx;
    EXPECT_EQ(b.rend->flipX, dx < 0) << dx;
    EXPECT_TRUE(whoosh.isPlaying()) << dx;
    EXPECT_FLOAT_EQ(whoosh.volume, 0.6f);
    EXPECT_EQ(std::string(whoosh.clipName()).rfind("whoosh", 0), 0u) << whoosh.clipName();

    s.until(1.8);
    EXPECT_FALSE(b.dashedLP || b.dashedRP) << dx;
    EXPECT_TRUE(body->enabled()) << dx;
    EXPECT_TRUE(b.face->enabled()) << dx;
    EXPECT_EQ(b.rend->sprite(), nullptr) << dx;
    EXPECT_FALSE(b.rend->flipX) << dx;
    EXPECT_FALSE(b.gameObject().get<echoEffect>()->enabled()) << dx;
  }
}

// A dash toward a near edge is cut there by the bounds; from mid-shaft it covers about 3.9 units.
TEST(BirdInputDash, StopsAtTheEdge) {
  struct Case {
    float from, dx, to, tolerance;
  };
  for (Case c : {Case{5, 300, 6, 0}, Case{1, -300, 0, 0}, Case{1, 300, 4.9f, 0.5f}}) {
    Session s("1.5 swipe " + num(c.dx) + "\n");
    s.until(1.2);
    df::Vec3& local = s.bird().transform().localPosition;
    local.x = c.from;
    s.until(1.5);
    for (int i = 0; i < 30; ++i) {
      s.frame();
      ASSERT_GE(local.x, 0) << c.from;
      ASSERT_LE(local.x, 6) << c.from;
    }
    EXPECT_NEAR(local.x, c.to, c.tolerance) << "from " << c.from << " by " << c.dx;
  }
}

// Both flags for a while: the physics step applies the right dash's velocity; the left dash's end
// restores the look although the right one still moves the body.
TEST(BirdInputDash, OverlappingLeftAndRightDashes) {
  Session s("1.3 swipe -300\n1.35 swipe 300\n");
  Bird& b = s.bird();
  auto& rb = *b.gameObject().get<df::Rigidbody2D>();
  auto* body = s.visualPart(5).get<df::SpriteRenderer>();
  // Two frames hold at least one physics step (0.02 s).
  ASSERT_TRUE(s.frameUntil([&] { return b.dashedLP && b.dashedRP; }));
  s.frame();
  s.frame();
  ASSERT_TRUE(b.dashedLP && b.dashedRP);
  EXPECT_FLOAT_EQ(rb.velocity().x, 30);

  ASSERT_TRUE(s.frameUntil([&] { return !b.dashedLP; }));
  EXPECT_TRUE(b.dashedRP);
  EXPECT_TRUE(b.face->enabled());
  EXPECT_TRUE(body->enabled());
  EXPECT_FALSE(b.rend->flipX);
  s.frame();
  s.frame();
  EXPECT_FLOAT_EQ(rb.velocity().x, 30);

  ASSERT_TRUE(s.frameUntil([&] { return !b.dashedRP; }));
  s.frame();
  s.frame();
  EXPECT_FLOAT_EQ(rb.velocity().x, 0);  // back to the (untilted) steering
}

// The dash clears `pressed`; it stays clear while the finger stays on the control, until a new press.
TEST(BirdInputDash, EndsTheHoldUntilTheNextPress) {
  Session s(
      "1.2 hold down\n1.45 snapshot held\n"
      "1.5 swipe 300\n2.5 snapshot after\n"
      "2.6 hold down\n2.7 snapshot again\n");
  s.until(2.8);
  EXPECT_EQ(s.snapshot("held")["Bird.pressed"], true);
  df::Json after = s.snapshot("after");
  EXPECT_EQ(after["Bird.pressed"], false);
  EXPECT_EQ(after["Bird.whispsStartVFX"], false);
  EXPECT_LT(after["Bird.wooshCounter"].get<float>(), s.snapshot("held")["Bird.wooshCounter"].get<float>());
  EXPECT_EQ(s.snapshot("again")["Bird.pressed"], true);
}

// --- Taps ---------------------------------------------------------------------------------------

struct TapCase {
  const char* name;
  std::string setup;
  std::string first;  // the first contact at 1.5 s: a tap or a swipe
  double second;      // real time of the second tap
  bool smash;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class BirdInputDoubleTap : public testing::TestWithParam<TapCase> {};

TEST_P(BirdInputDoubleTap, ReachesTheSmashOnlyInsideTheWindow) {
  const TapCase& c = GetParam();
  Session s(c.setup + "1.5 " + c.first + "\n" + num(c.second) + " tap 540 900\n");
  s.until(c.second + 0.1);
  EXPECT_EQ(s.bird().Ppressed, c.smash);
  EXPECT_EQ(s.get<PowerBar>().smash, c.smash);
  EXPECT_EQ(s.field<bool>("preventDash"), c.smash);
}

const std::string kReady = "1 set PowerBar.activeP 1\n";

INSTANTIATE_TEST_SUITE_P(
    BirdInputWindow, BirdInputDoubleTap,
    testing::Values(TapCase{"Apart06", kReady, "tap 540 900", 2.1, true},
                    TapCase{"OneFrameShort", kReady, "tap 540 900", 2.18, true},
                    // On the very frame the window closes, the touch is read first: still too late.
                    TapCase{"Apart07", kReady, "tap 540 900", 2.2, false},
                    TapCase{"Apart075", kReady, "tap 540 900", 2.25, false},
                    TapCase{"Apart1", kReady, "tap 540 900", 2.5, false},
                    TapCase{"MeterNotReady", "", "tap 540 900", 1.8, false},
                    TapCase{"SoonAfterASmash", kReady + "1 set Bird.preventDoublePower 1\n", "tap 540 900", 1.8, false},
                    TapCase{"DuringReviveSmash", kReady + "1 set Bird.revivePowerTime 1\n", "tap 540 900", 1.8, false},
                    TapCase{"DuringDeathStrike", kReady + "1 set shake.deathStrike 1\n", "tap 540 900", 1.8, false},
                    // The swipe's first contact opens the window; its dash closes it 0.13 s after it ends.
                    TapCase{"InsideTheDash", kReady, "swipe 300", 1.6, true},
                    TapCase{"AfterTheDash", kReady, "swipe 300", 1.75, false}),
    [](const testing::TestParamInfo<TapCase>& i) { return std::string(i.param.name); });

// --- Hold, boost and time scale ------------------------------------------------------------------

// Held 3 s (game time) the boost comes; released 1 s and held again, it is back after about 1 s.
TEST(BirdInputHold, LeakyTimerAndBoost) {
  Session s;
  Bird& b = s.bird();
  const df::AudioSource& air = *b.source6;
  s.until(1);
  float before = b.wooshCounter;
  double pressedAt = s.gameTime();
  s.hold(true);
  s.frame();
  EXPECT_TRUE(b.whispsStartVFX);
  EXPECT_TRUE(s.visualPart(7).activeSelf());

  // It comes on the frame after the timer passes 3.
  ASSERT_TRUE(s.frameUntil([&] { return b.whispsBoostVFX; }));
  EXPECT_NEAR(s.gameTime() - pressedAt, 3 - before, 0.06);
  EXPECT_TRUE(b.gainPowerBoost);
  EXPECT_FALSE(b.whispsStartVFX);
  EXPECT_FALSE(s.visualPart(7).activeSelf());
  EXPECT_TRUE(s.visualPart(4).activeSelf());
  EXPECT_TRUE(b.ArrowPart->activeSelf());
  EXPECT_TRUE(b.pBarAnim->getBool("rattleBool"));
  EXPECT_STREQ(air.clipName(), "airEffectSound");
  EXPECT_TRUE(air.isPlaying());
  EXPECT_TRUE(air.loop);
  EXPECT_FLOAT_EQ(air.volume, 0.02f);
  EXPECT_FLOAT_EQ(air.pitch, 1.8f);

  s.hold(false);
  s.frame();
  EXPECT_FALSE(b.whispsBoostVFX);
  EXPECT_FALSE(b.gainPowerBoost);
  EXPECT_FALSE(s.visualPart(4).activeSelf());
  EXPECT_FALSE(b.ArrowPart->activeSelf());
  EXPECT_FALSE(b.pBarAnim->getBool("rattleBool"));
  EXPECT_TRUE(air.isPaused());
  EXPECT_FALSE(air.loop);
  EXPECT_FLOAT_EQ(air.pitch, 1);

  double releasedAt = s.gameTime();
  ASSERT_TRUE(s.frameUntil([&] { return s.gameTime() - releasedAt >= 1; }));
  float left = b.wooshCounter;
  EXPECT_NEAR(left, 2, 0.06);  // the release cost its own length, nothing more
  s.hold(true);
  double againAt = s.gameTime();
  ASSERT_TRUE(s.frameUntil([&] { return b.whispsBoostVFX; }));
  EXPECT_NEAR(s.gameTime() - againAt, 3 - left, 0.06);
}

// While the pursuer's death strike runs, holding neither charges the timer nor shows the effect.
TEST(BirdInputHold, DeathStrikeFreezesTheTimer) {
  Session s("1 set shake.deathStrike 1\n1 hold down\n");
  s.until(1.1);
  float at = s.bird().wooshCounter;
  s.until(2);
  EXPECT_TRUE(s.bird().pressed);
  EXPECT_EQ(s.bird().wooshCounter, at);
  EXPECT_FALSE(s.bird().whispsStartVFX);
}

// The relax and hold blends balance just above 1.4 (not 1.8), with the tilt sensitivity near 11;
// after release the time scale drifts back toward 1 but never reaches it exactly.
TEST(BirdInputHold, TimeScaleSettlesJustAbove14) {
  Session s("1 hold down\n");
  s.until(6);
  // Fixed point of both blends with k = 3 x frame time, the frame time being scale / 60.
  double ts = 1;
  for (int i = 0; i < 100; ++i) {
    double k = 3 * ts / kFps;
    ts = (2.8 - k) / (2 - k);
  }
  double k = 3 * ts / kFps;
  double speed = (17 * (1 - k) + 5) / (2 - k);
  EXPECT_GT(s.timeScale(), 1.4f);
  EXPECT_NEAR(s.timeScale(), ts, 1e-3);
  EXPECT_NEAR(s.bird().movespeed, speed, 0.02);

  s.hold(false);
  s.until(16);
  EXPECT_GT(s.timeScale(), 1.0f);
  EXPECT_LT(s.timeScale(), 1.0001f);
  EXPECT_NEAR(s.bird().movespeed, 17, 0.01);
}

// --- Guards -------------------------------------------------------------------------------------

// A guard started again while it waits is cleared by the first run's end, not extended.
TEST(BirdInputGuard, RestartedGuardEndsWithTheFirstRun) {
  struct Case {
    const char* name;
    void (Bird::*starter)();
    bool Bird::*flag;
    double wait;
  };
  for (Case c : {Case{"PreventDoubleTap", &Bird::PreventDoubleTapvoid, &Bird::preventDoubleTap, 1},
                 Case{"PreventDoublePower", &Bird::preventPowerAfter, &Bird::preventDoublePower, 10}}) {
    Session s;
    Bird& b = s.bird();
    s.until(1);
    double first = s.gameTime();
    (b.*c.starter)();
    EXPECT_TRUE(b.*c.flag) << c.name;
    s.until(1 + c.wait / 2);
    (b.*c.starter)();
    ASSERT_TRUE(s.frameUntil([&] { return !(b.*c.flag); }, 2000)) << c.name;
    EXPECT_NEAR(s.gameTime() - first, c.wait, 0.02) << c.name;
  }
}

// --- Trail ----------------------------------------------------------------------------------------

struct Trail {
  echoEffect* echo = nullptr;
};

coretest::EngineHarness trailScene(Trail& t, float interval) {
  return coretest::EngineHarness([&t, interval](coretest::EngineHarness&, df::Scene& s) {
    df::GameObject& o = s.create("dasher");
    o.transform().localPosition = {2, 3, 0};
    t.echo = &o.add<echoEffect>();
    t.echo->startTimeBtwSpawns = interval;
    t.echo->echo = [](df::Scene& scene) -> df::GameObject& { return scene.create("afterimage"); };
    t.echo->setEnabled(false);
  });
}

// Frames in which an afterimage was made, and how long each lived.
std::vector<long> spawnFrames(const coretest::EngineHarness& h) {
  std::vector<long> frames;
  for (const df::Json& j : h.events("spawn"))
    if (j["object"] == "afterimage") frames.push_back(j["frame"].get<long>());
  return frames;
}

TEST(BirdInputTrail, OneAfterimageEachIntervalWhileEnabled) {
  Trail t;
  coretest::EngineHarness h(trailScene(t, 0.04f));
  h.frames(10);
  t.echo->setEnabled(true);
  h.frames(10);  // frames 10 to 19; 0.04 s is a little over two frames
  t.echo->setEnabled(false);
  h.frames(10);
  EXPECT_EQ(spawnFrames(h), (std::vector<long>{10, 14, 18}));
  for (const df::Json& j : h.events("spawn")) {
    EXPECT_EQ(j["x"], 2);
    EXPECT_EQ(j["y"], 3);
  }
  // Each goes one second after it came.
  h.frames(60);
  auto gone = h.events("destroy");
  ASSERT_EQ(gone.size(), 3u);
  EXPECT_NEAR(gone[0]["gt"].get<double>() - 10.0 / 60, 1, 1.0 / 60 + 1e-9);

  // The countdown stood still while the trail was off: enabled again, it runs out first.
  t.echo->setEnabled(true);
  h.frames(2);
  EXPECT_EQ(spawnFrames(h).size(), 3u);
  h.frames(1);
  EXPECT_EQ(spawnFrames(h).size(), 4u);
}

TEST(BirdInputTrail, ZeroIntervalMakesOneEveryFrame) {
  Trail t;
  coretest::EngineHarness h(trailScene(t, 0));
  h.frames(5);
  t.echo->setEnabled(true);
  h.frames(6);
  EXPECT_EQ(spawnFrames(h), (std::vector<long>{5, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace deepfall
