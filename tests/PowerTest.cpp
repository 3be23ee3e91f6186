// The power meter, the smash with its white flash and hit-stop, and the coins and hearts that feed
// the meter, through the simulator running the real game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameSceneRun.h"
#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "gameflow/GameController.h"
#include "hazards/CoinSpawner.h"
#include "hazards/ObjectPooler.h"
#include "hazards/shake.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/interface/UIImage.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenes/GameRegistry.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace deepfall {
namespace {

using Json = nlohmann::json;
using Prefs = std::vector<std::pair<std::string, int>>;

constexpr int kFps = 60;
// A run that skips the tutorial; the default leaves "tutv2" at 0, so the tutorial runs.
const Prefs kPastTutorial = {{"tutv2", 1}};
// Puts such a run in the first biome at once, so that a smash is not the tutorial's.
const std::string kInABiome = "0 set GameController.scene 1\n";

// One simulated game-scene run at 60 frames per second with a script, stepped frame by frame, the
// trace kept as parsed lines and the live components at hand.
class PowerRun : public scenetest::SceneProbe {
 public:
  explicit PowerRun(const std::string& script = "", const Prefs& prefs = {}, double seconds = 400) {
    SimOptions options;
    options.fps = kFps;
    options.seconds = seconds;
    options.prefs = prefs;
    Script parsed;
    std::string error = Script::parse(script, gameRegistry(), parsed);
    EXPECT_EQ(error, "");
    sim_ = std::make_unique<Simulation>(options, gameRegistry(), parsed,
                                        [this](const std::string& line) { record(line); });
    EXPECT_FALSE(sim_->failed()) << sim_->error();
  }

  df::Engine& engine() override { return sim_->engine(); }
  df::Time& time() { return engine().time(); }
  long frames() const { return sim_->framesRun(); }

  void frame() { ASSERT_TRUE(sim_->step()) << sim_->error(); }
  // Runs frames until frame `n` has run (frames count from 0, frame n starts at n / 60 s).
  void throughFrame(long n) {
    while (frames() <= n) frame();
  }
  // Runs frames until `done` holds after one, at most `limit` frames; false when it never did.
  template <class Pred>
  bool runUntil(Pred done, long limit = 60 * kFps) {
    for (long i = 0; i < limit; ++i) {
      frame();
      if (done()) return true;
    }
    return false;
  }

  Bird& bird() { return get<Bird>(); }
  PowerBar& bar() { return get<PowerBar>(); }

  df::UIImage& fill() { return *bar().gameObject().get<df::UIImage>(); }

  // Keeps hazards and the pursuer from touching the character, so that nothing but the test
  // changes the meter or the time scale.
  void untouchable() { bird().gameObject().get<df::PolygonCollider2D>()->setEnabled(false); }

  // Frame of the first event of kind `ev` whose `key` is `value`, or -1.
  long firstFrame(const std::string& ev, const std::string& key, const std::string& value) const {
    for (const Json& j : trace())
      if (j.value("ev", "") == ev && j.value(key, "") == value) return j["frame"].get<long>();
    return -1;
  }
  bool logged(const std::string& line) const { return firstFrame("log", "msg", line) >= 0; }

 private:
  std::unique_ptr<Simulation> sim_;
};

// ---- the meter ----

TEST(PowerMeter, FillLagsOneFrameAndReadyFollowsTheFrameAfterFull) {
  PowerRun run(
      "0 set Bird.gainPowerBoost true\n"
      "0.5 set Bird.gainPowerBoost false\n"
      "0.5 set PowerBar.power 0.5\n"
      "1 set PowerBar.power 1\n"
      "1.5 set PowerBar.power 1.3\n");
  run.untouchable();
  PowerBar& bar = run.bar();
  EXPECT_EQ(bar.maxPower, 0);  // the run starts with an empty meter

  // The boost feeds 0.01 per game second.
  run.throughFrame(29);
  EXPECT_NEAR(PowerBar::power, 0.01 * run.time().time, 1e-5);

  run.throughFrame(30);  // the level jumps to 0.5: the fill still shows the frame before
  EXPECT_FLOAT_EQ(bar.fillBarCopy, 0.5f);
  EXPECT_LT(run.fill().fillAmount, 0.01f);
  run.throughFrame(31);
  EXPECT_FLOAT_EQ(run.fill().fillAmount, 0.5f);

  run.throughFrame(60);  // the level reaches 1, but the meter is not ready yet
  EXPECT_FALSE(bar.activeP);
  EXPECT_FLOAT_EQ(bar.fillBarCopy, 1);
  EXPECT_FLOAT_EQ(run.fill().fillAmount, 0.5f);
  run.throughFrame(61);
  EXPECT_TRUE(bar.activeP);
  EXPECT_FLOAT_EQ(run.fill().fillAmount, 0.99f);
  EXPECT_FLOAT_EQ(bar.fillBarCopy, 0.99f);
  EXPECT_TRUE(bar.Voosh->get<df::Animator>()->enabled());
  EXPECT_TRUE(bar.pReadyFlashAnim->getBool("flashPReadyBool"));
  EXPECT_TRUE(bar.pReadyFlashBarAnim->getBool("pulsePowerBarBool"));

  // Coins while ready raise the level past 1; the meter keeps showing full.
  run.throughFrame(100);
  EXPECT_FLOAT_EQ(PowerBar::power, 1.3f);
  EXPECT_TRUE(bar.activeP);
  EXPECT_FLOAT_EQ(run.fill().fillAmount, 0.99f);
  EXPECT_FALSE(bar.smash);
}

// A full smash outside the tutorial, frame by frame: freeze, jolt, free time, drain, colour, end.
TEST(PowerSmash, FreezesThenDrainsAndEndsWithTheBlock) {
  PowerRun run(kInABiome +
                   "1 set PowerBar.power 1.3\n"
                   "1.2 tap 540 960\n"
                   "1.4 tap 540 960\n",
               kPastTutorial);
  run.untouchable();
  Bird& bird = run.bird();
  PowerBar& bar = run.bar();
  df::UIImage& image = *bar.image;
  const df::Color tint = image.color;

  run.throughFrame(83);
  EXPECT_TRUE(bar.activeP);
  EXPECT_FALSE(bird.Ppressed);
  run.throughFrame(84);  // the second tap
  EXPECT_TRUE(bird.Ppressed);
  EXPECT_TRUE(bar.smash);
  EXPECT_TRUE(bird.freezeVoosh);
  EXPECT_TRUE(run.field<bool>(bird, "preventDash"));
  EXPECT_FLOAT_EQ(run.time().timeScale, 0.05f);
  EXPECT_EQ(run.firstFrame("anim", "trigger", "whiteLightTrig"), 84);
  EXPECT_EQ(run.firstFrame("sound", "clip", "powerCharge"), 84);

  // The world stays at 0.05 for the whole flash; the meter waits at full.
  ASSERT_TRUE(run.runUntil([&] {
    if (bird.PpressedDupe) return true;
    EXPECT_FLOAT_EQ(run.time().timeScale, 0.05f);
    EXPECT_FLOAT_EQ(run.fill().fillAmount, 0.99f);
    return false;
  }));
  const long drainStart = run.frames();  // the next frame is the first of the drain
  EXPECT_NEAR(drainStart - 85, 72, 1);   // 0.06 game seconds at 0.05: 1.2 s of real time
  EXPECT_NEAR(run.firstFrame("sound", "clip", "powerExplode") - 84, 60, 1);
  EXPECT_FALSE(bird.freezeVoosh);
  EXPECT_FLOAT_EQ(run.time().timeScale, 1);
  EXPECT_FALSE(run.logged("it went spawn waves corutine on"));

  // First drain frame: the first smash of the run throws the time scale to 9, the level is cut
  // to 0.99, the rumble starts, the ready effects stop and the meter glows red.
  run.frame();
  EXPECT_GT(run.time().timeScale, 8);
  EXPECT_TRUE(run.field<bool>(bird, "fastPoostStart"));
  EXPECT_FLOAT_EQ(PowerBar::power, 0.99f);
  EXPECT_EQ(run.firstFrame("sound", "object", "source"), drainStart);
  EXPECT_TRUE(bar.source->isActiveAndEnabled());
  EXPECT_FALSE(bar.Voosh->get<df::Animator>()->enabled());
  EXPECT_FALSE(bar.pReadyFlashAnim->getBool("flashPReadyBool"));
  EXPECT_FALSE(bar.pReadyFlashBarAnim->getBool("pulsePowerBarBool"));
  EXPECT_EQ(image.color, (df::Color{1, 0.19f, tint.b, 0.8f}));

  // Two real seconds without drain, then 0.13 a game second unless a biome change holds it.
  for (long f = drainStart + 1; f < drainStart + 2 * kFps; ++f) {
    run.frame();
    ASSERT_FLOAT_EQ(PowerBar::power, 0.99f) << "frame " << f;
  }
  bool sawFade = false;
  for (long f = 0; bar.smash; ++f) {
    ASSERT_LT(f, 60 * kFps);
    // The holds are read as the meter sees them: they only change after the frame's updates.
    const bool held = run.field<bool>(bar, "freePowerTime") || run.field<bool>(bar, "pausePowerBetweenLevel");
    const float before = PowerBar::power;
    run.frame();
    if (!bar.smash) break;
    ASSERT_NEAR(PowerBar::power, held ? before : before - 0.13f * run.time().deltaTime, 1e-6) << "frame " << f;
    EXPECT_FALSE(bird.pressed);
    if (PowerBar::power >= 0.8f) {
      EXPECT_EQ(image.color, (df::Color{1, 0.19f, tint.b, 0.8f}));
    } else {
      sawFade = true;
      EXPECT_FLOAT_EQ(image.color.a, PowerBar::power);
      EXPECT_FLOAT_EQ(image.color.g, 0.19f);
    }
  }
  EXPECT_TRUE(sawFade);

  // Empty: the smash is over, the rumble stops, the image vanishes, no new smash for 10 s.
  EXPECT_LE(PowerBar::power, 0);
  EXPECT_GT(PowerBar::power, -0.01f);
  EXPECT_FALSE(bird.Ppressed);
  EXPECT_FALSE(bird.PpressedDupe);
  EXPECT_FALSE(bar.activeP);
  EXPECT_FALSE(run.field<bool>(bar, "freePowerTimeOver"));
  EXPECT_EQ(image.color.a, 0);
  EXPECT_FALSE(bar.source->isActiveAndEnabled());
  EXPECT_TRUE(bird.preventDoublePower);
}

// Holding during the drain does not hold: the meter clears the flag before the character reads it.
TEST(PowerSmash, HoldIsClearedEveryDrainFrame) {
  PowerRun run(kInABiome + "1 set PowerBar.power 1\n1.2 tap 540 960\n1.4 tap 540 960\n4 hold down\n", kPastTutorial);
  run.untouchable();
  run.throughFrame(4 * kFps);
  ASSERT_TRUE(run.bird().PpressedDupe);
  EXPECT_FALSE(run.bird().pressed);
  EXPECT_FALSE(run.field<bool>(run.bird(), "whispsStartVFX"));
}

struct FlashCase {
  const char* name;
  int tutv2;
  long realFrames;  // from the smash to the drain
  bool endsTutorial;
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }

class PowerFlash : public testing::TestWithParam<FlashCase> {};

// Before the first biome the smash is the tutorial's last step: it starts the waves and records
// the tutorial as done; in a biome it does neither.
TEST_P(PowerFlash, LengthAndTutorialEnd) {
  const FlashCase& c = GetParam();
  PowerRun run((c.endsTutorial ? "" : kInABiome) + "0.1 set PowerBar.power 1\n0.3 tap 540 960\n0.5 tap 540 960\n",
               {{"tutv2", c.tutv2}});
  run.untouchable();
  GameController& gc = run.get<GameController>();
  run.throughFrame(30);
  ASSERT_TRUE(run.bird().Ppressed);
  const int sceneAtSmash = gc.scene;
  ASSERT_TRUE(run.runUntil([&] { return run.bird().PpressedDupe; }));
  EXPECT_EQ(sceneAtSmash == 0, c.endsTutorial);
  EXPECT_NEAR(run.frames() - 31, c.realFrames, 1);
  EXPECT_EQ(run.logged("it went spawn waves corutine on"), c.endsTutorial);
  const long prefFrame = run.firstFrame("pref", "key", "tutv2");
  EXPECT_EQ(prefFrame >= 0, c.endsTutorial);
  if (c.endsTutorial) {
    EXPECT_EQ(run.engine().prefs().getInt("tutv2"), 1);
    EXPECT_FALSE(gc.tutRunning);
    bool saved = false;
    for (const Json& j : run.events("prefs-save")) saved = saved || j["frame"].get<long>() == prefFrame;
    EXPECT_TRUE(saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Power, PowerFlash,
                         testing::Values(FlashCase{"InTheTutorial", 0, 120, true}, FlashCase{"InABiome", 1, 72, false}),
                         [](const testing::TestParamInfo<FlashCase>& i) { return std::string(i.param.name); });

// A run past the tutorial is still before its first biome for some seconds; a smash then (a full
// meter early, or a revive) is not the tutorial's: the one wave cycle goes on alone.
TEST(PowerSmash, BeforeTheFirstBiomeOfARunPastTheTutorialStartsNoSecondWaveCycle) {
  PowerRun run("0.1 set PowerBar.power 1\n0.3 tap 540 960\n0.5 tap 540 960\n", kPastTutorial);
  run.untouchable();
  GameController& gc = run.get<GameController>();
  Score& score = run.get<Score>();
  run.throughFrame(30);
  ASSERT_TRUE(run.bird().Ppressed);
  ASSERT_EQ(gc.scene, 0);
  // The rate after the first biome and after the first change, read as each next change point is chosen.
  std::vector<float> rates;
  int interval = gc.sceneInterval;
  ASSERT_TRUE(run.runUntil(
      [&] {
        if (gc.sceneInterval != interval) rates.push_back(score.scoreDupeMulti);
        interval = gc.sceneInterval;
        if (gc.scene != 0) score.score = std::max(score.score, static_cast<float>(gc.sceneInterval));
        return rates.size() == 2;
      },
      120 * kFps));
  EXPECT_EQ(rates, (std::vector<float>{2.3f + 0.7f, 2.3f + 0.7f + 0.7f}));
  EXPECT_FALSE(run.logged("it went spawn waves corutine on"));
  EXPECT_LT(run.firstFrame("pref", "key", "tutv2"), 0);
}

// The block after a smash, and the jolt to 9 that only the first smash of a run gets.
TEST(PowerSmash, SecondSmashWaitsTenSecondsAndGetsNoJolt) {
  PowerRun run(kInABiome + "1 set PowerBar.power 1\n1.2 tap 540 960\n1.4 tap 540 960\n", kPastTutorial);
  run.untouchable();
  Bird& bird = run.bird();
  PowerBar& bar = run.bar();
  ASSERT_TRUE(run.runUntil([&] { return bird.PpressedDupe; }));
  ASSERT_TRUE(run.runUntil([&] { return !bar.smash; }));
  const double ended = run.time().time;

  PowerBar::power = 1;
  ASSERT_TRUE(run.runUntil([&] { return bar.activeP; }));
  bird.onPress();  // a double tap while blocked
  bird.onPress();
  EXPECT_FALSE(bird.Ppressed);
  ASSERT_TRUE(run.runUntil([&] { return !bird.preventDoublePower; }));
  EXPECT_NEAR(run.time().time - ended, 10, 0.1);

  run.runUntil([&] { return !bird.doubleClickCounting; });
  bird.onPress();
  bird.onPress();
  ASSERT_TRUE(bird.Ppressed);
  float highest = 0;
  ASSERT_TRUE(run.runUntil([&] {
    highest = std::max(highest, run.time().timeScale);
    return !bar.smash;
  }));
  EXPECT_LT(highest, 3.1f);
}

// ---- real-time waits ----

struct RealWaitCase {
  const char* name;
  void (*begin)(PowerBar&);
  const char* flag;
  double seconds;
};

void PrintTo(const RealWaitCase& c, std::ostream* os) { *os << c.name; }

class PowerRealTime : public testing::TestWithParam<RealWaitCase> {};

// With the game frozen (time scale 0, paused) the meter's waits still run out on the real clock.
TEST_P(PowerRealTime, RunsWhileTheGameIsFrozen) {
  const RealWaitCase& c = GetParam();
  PowerRun run;
  run.untouchable();
  run.throughFrame(10);
  run.get<PauseMenu>().paused = true;
  run.time().timeScale = 0;
  const double gameTime = run.time().time;
  c.begin(run.bar());
  const long started = run.frames() - 1;
  EXPECT_TRUE(run.field<bool>(run.bar(), c.flag));
  const long due = started + std::lround(c.seconds * kFps);
  run.throughFrame(due - 1);
  EXPECT_TRUE(run.field<bool>(run.bar(), c.flag));
  run.throughFrame(due + 1);
  EXPECT_FALSE(run.field<bool>(run.bar(), c.flag));
  EXPECT_EQ(run.time().time, gameTime);
}

INSTANTIATE_TEST_SUITE_P(
    Power, PowerRealTime,
    testing::Values(RealWaitCase{"FreeTime", [](PowerBar& b) { b.start(b.FreeBoostTime()); }, "freePowerTime", 2},
                    RealWaitCase{"BiomeChange", [](PowerBar& b) { b.PausePower(); }, "pausePowerBetweenLevel", 3},
                    RealWaitCase{"ReviveSmash", [](PowerBar& b) { b.start(b.revPTimer()); }, "reviveP", 3.2}),
    [](const testing::TestParamInfo<RealWaitCase>& i) { return std::string(i.param.name); });

// The revive's smash ends on the real clock without draining the meter or blocking the next smash.
TEST(PowerReviveSmash, EndsAfterItsTimeAndLeavesTheLevel) {
  PowerRun run;
  run.untouchable();
  run.throughFrame(10);
  Bird& bird = run.bird();
  PowerBar& bar = run.bar();
  PowerBar::power = 0.4f;
  bar.doitRevive();
  bar.smash = true;
  bird.revivePowerTime = true;
  bird.Ppressed = true;
  bird.PpressedDupe = true;
  run.frame();
  EXPECT_TRUE(bar.reviveP);
  run.frame();
  EXPECT_TRUE(bar.source->isActiveAndEnabled());
  EXPECT_FLOAT_EQ(PowerBar::power, 0.4f);
  ASSERT_TRUE(run.runUntil([&] { return !bird.revivePowerTime; }));
  EXPECT_FALSE(bird.Ppressed);
  EXPECT_FALSE(bar.activeP);
  EXPECT_FALSE(bar.smash);
  EXPECT_FALSE(bar.reviveP);
  EXPECT_FALSE(bar.source->isActiveAndEnabled());
  EXPECT_FALSE(bird.preventDoublePower);
  EXPECT_FLOAT_EQ(PowerBar::power, 0.4f);
}

// ---- the hit-stop ----

// A rock run into during the drain: the hit-stop starts inside the physics step, as in the game.
TEST(PowerHitStop, ARockSmashedInTheDrainFreezesAboutEightyFramesThenKicksTo4_8) {
  // No wave comes: the test's rock is the only one.
  PowerRun run(kInABiome +
                   "0 set GameController.startWait 1000\n1 set PowerBar.power 1\n1.2 tap 540 960\n"
                   "1.4 tap 540 960\n",
               kPastTutorial);
  Bird& bird = run.bird();
  ASSERT_TRUE(run.runUntil([&] { return bird.PpressedDupe; }));
  run.throughFrame(run.frames() + 30);
  ASSERT_GT(run.time().timeScale, 1.5f) << "the smash blend runs";

  df::GameObject* rock = ObjectPooler::SharedInstance->GetPooledObject("Hazard1");
  ASSERT_NE(rock, nullptr);
  const df::Vec3 at = bird.transform().position();
  rock->transform().setPosition({at.x, at.y - 0.3f, 0});
  rock->setActive(true);
  rock->transform().localScale = {0.5f, 0.5f, 0.5f};  // no recorded rock has set a size yet
  ASSERT_TRUE(run.runUntil([&] { return run.time().timeScale < 0.01f; }, 10)) << "the rock was never touched";
  // The frame of the contact ends at the hit-stop's own scale, not lifted by the old scale's frame time.
  EXPECT_FLOAT_EQ(run.time().timeScale, 1e-6f);

  std::vector<float> scales;
  ASSERT_TRUE(run.runUntil(
      [&] {
        scales.push_back(run.time().timeScale);
        return scales.back() > 4;
      },
      200));
  EXPECT_FLOAT_EQ(scales.back(), 4.8f);
  EXPECT_NEAR(static_cast<double>(scales.size()), 80, 4) << "about 1.3 s of real time";
  const float last = scales[scales.size() - 2];
  EXPECT_NEAR(last, 0.08f, 0.02f);
  // Each frame lifts the scale by about 15 %.
  for (std::size_t i = 1; i + 1 < scales.size(); ++i)
    ASSERT_NEAR(scales[i] / scales[i - 1], 1.15f, 0.01f) << "frame " << i;
}

TEST(PowerHitStop, SkippedWhileDashingFlashingOrPaused) {
  struct Case {
    const char* name;
    void (*set)(Bird&);
  };
  const Case cases[] = {
      {"dash left", [](Bird& b) { b.dashedLP = true; }},
      {"dash right", [](Bird& b) { b.dashedRP = true; }},
      {"white flash", [](Bird& b) { b.freezeVoosh = true; }},
      {"paused", [](Bird& b) { b.pause->paused = true; }},
  };
  for (const Case& c : cases) {
    PowerRun run;
    run.untouchable();
    run.throughFrame(5);
    c.set(run.bird());
    const float before = run.time().timeScale;
    run.bird().start(run.bird().FreezeRock());
    EXPECT_EQ(run.time().timeScale, before) << c.name;
    run.throughFrame(10);
    EXPECT_EQ(run.time().timeScale, before) << c.name;
  }
}

// ---- coins and hearts ----

// The character's place, where a coin placed by the test is collected at the next physics step.
df::Vec3 atCharacter(PowerRun& run) { return run.bird().transform().position(); }

TEST(PowerCoin, CollectedOnceThenFliesInAndGoes) {
  PowerRun run;
  run.throughFrame(5);
  const float start = PowerBar::power;
  df::Scene& scene = *run.engine().activeScene();
  const df::Vec3 spot = atCharacter(run) + df::Vec3{0.3f, -0.3f, 0};
  df::GameObject& coin = scene.instantiate(run.get<CoinSpawner>().coinB, spot, 0);
  run.frame();
  // Touching from the start: collected at the first physics step.
  EXPECT_FLOAT_EQ(PowerBar::power, start + 0.12f);
  EXPECT_FALSE(coin.get<df::CircleCollider2D>()->enabled());
  const double collected = run.time().time;
  // Its upward push: 100 to 199 over one 0.02 s physics step, sideways -25 to 24.
  const df::Vec2 v = coin.get<df::Rigidbody2D>()->velocity();
  EXPECT_GE(v.y, 2);
  EXPECT_LT(v.y, 4);
  EXPECT_GE(v.x, -0.5f);
  EXPECT_LT(v.x, 0.5f);
  EXPECT_GT(run.firstFrame("anim", "trigger", "FadeTrig"), 0);
  // It keeps closing in on the character without adding again, and is gone a second later.
  ASSERT_TRUE(run.runUntil([&] { return coin.destroyed(); }, 2 * kFps));
  EXPECT_NEAR(run.time().time - collected, 1, 0.05);
  EXPECT_FLOAT_EQ(PowerBar::power, start + 0.12f);
  const Json gone = run.events("destroy").back();
  EXPECT_EQ(gone["tag"], "Bronze Coin");
  EXPECT_NEAR(gone["x"].get<float>(), atCharacter(run).x, 0.05f);
  EXPECT_NEAR(gone["y"].get<float>(), atCharacter(run).y, 0.05f);
}

TEST(PowerCoin, UntouchedCoinGoesAfterSevenSeconds) {
  PowerRun run;
  run.throughFrame(5);
  df::GameObject& coin =
      run.engine().activeScene()->instantiate(run.get<CoinSpawner>().coinB, df::Vec3{-40, -40, 0}, 0);
  const double placed = run.time().time;
  ASSERT_TRUE(run.runUntil([&] { return coin.destroyed(); }, 10 * kFps));
  EXPECT_NEAR(run.time().time - placed, 7, 0.05);
}

TEST(PowerHeart, AddsTheSameValueAsACoin) {
  PowerRun run;
  run.throughFrame(5);
  const float start = PowerBar::power;
  df::GameObject& heart = run.engine().activeScene()->instantiate(run.get<GameController>().coinH, atCharacter(run), 0);
  run.throughFrame(15);
  EXPECT_FLOAT_EQ(PowerBar::power, start + 0.12f);
  // A heart gets no push and no timer of its own; removing it is the character's business.
  EXPECT_EQ(heart.get<df::Rigidbody2D>()->velocity().y, 0);
}

// ---- where coins come from ----

struct SpawnCase {
  const char* name;
  std::string script;
  int minWait, maxWait;  // whole game seconds before the first coin, upper bound excluded
};

void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.name; }

class PowerCoinSpawner : public testing::TestWithParam<SpawnCase> {};

TEST_P(PowerCoinSpawner, PlacesCoinsAfterWholeSecondWaits) {
  const SpawnCase& c = GetParam();
  PowerRun run(c.script, kPastTutorial, 600);
  run.untouchable();
  // Enough game time for the longest first wait and a few more coins.
  ASSERT_TRUE(run.runUntil([&] { return run.time().time > 150; }, 600 * kFps));
  std::vector<double> at;
  for (const Json& j : run.events("spawn")) {
    if (j["object"] != "coin") continue;
    EXPECT_EQ(j["y"], -3.5);
    EXPECT_LE(std::abs(j["x"].get<double>()), 1.4);
    at.push_back(j["gt"].get<double>());
  }
  ASSERT_GE(at.size(), 3u);
  // Each wait starts at a frame and is a whole number of seconds.
  const double frame = 9.0 / kFps;  // the longest game frame here (time scale up to 9)
  EXPECT_GE(at[0], c.minWait);
  EXPECT_LT(at[0], c.maxWait + frame);
  for (std::size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 3 - frame) << i;
    EXPECT_LT(at[i] - at[i - 1], 50 + frame) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Power, PowerCoinSpawner,
                         testing::Values(SpawnCase{"Normal", "", 3, 50},
                                         // A smash under way when the wait is chosen puts the coin
                                         // 47 to 69 s off, even though it is over long before.
                                         SpawnCase{"DuringASmash",
                                                   "0 set Bird.Ppressed true\n0.5 set Bird.Ppressed false\n", 47, 70}),
                         [](const testing::TestParamInfo<SpawnCase>& i) { return std::string(i.param.name); });

TEST(PowerCoinSpawner, NoCoinsWhileATutorialStepIsActiveOrAfterDeath) {
  for (const char* hold : {"GameController.stepTwo true", "Bird.PlayerDead true"}) {
    PowerRun run(std::string("0 set ") + hold + "\n", kPastTutorial, 200);
    run.untouchable();
    ASSERT_TRUE(run.runUntil([&] { return run.time().time > 120; }, 200 * kFps)) << hold;
    int coins = 0;
    for (const Json& j : run.events("spawn")) coins += j["object"] == "coin";
    EXPECT_EQ(coins, 0) << hold;
  }
}

// The player dies while the spawner waits for its next coin: that coin never comes.
TEST(PowerCoinSpawner, NoCoinFromAWaitThatTheDeathCutShort) {
  // No wave comes, so nothing but the pursuer touches the character.
  PowerRun run("0 set GameController.startWait 1000\n", kPastTutorial, 300);
  auto coins = [&] {
    int n = 0;
    for (const Json& j : run.events("spawn")) n += j["object"] == "coin";
    return n;
  };
  ASSERT_TRUE(run.runUntil([&] { return coins() == 1; }, 60 * kFps));
  // The next wait has begun, and lasts at least 3 s; the pursuer's death strike comes down onto
  // the character well within them.
  run.get<shake>().deathStrike = true;
  ASSERT_TRUE(run.runUntil([&] { return run.bird().PlayerDead; }, 20 * kFps));
  const double died = run.time().time;
  const int before = coins();
  ASSERT_TRUE(run.runUntil([&] { return run.time().time > died + 75; }, 200 * kFps));
  EXPECT_EQ(coins(), before);
}

TEST(PowerCoinSpawner, TutorialBurstsOnlyDuringTheCollectingStep) {
  PowerRun run("0.1 set GameController.stepFour true\n");
  run.untouchable();
  run.throughFrame(6);
  CoinSpawner& spawner = run.get<CoinSpawner>();
  spawner.Tut();
  EXPECT_TRUE(spawner.tuting);
  spawner.Tut();  // neither restarts nor stops the bursts
  ASSERT_TRUE(run.runUntil([&] { return run.time().time > 40; }, 60 * kFps));
  run.get<GameController>().stepFour = false;
  run.throughFrame(run.frames() + 10 * kFps);

  std::vector<double> at;
  for (const Json& j : run.events("spawn")) {
    if (j["object"] != "coin") continue;
    EXPECT_EQ(j["y"], -3);
    EXPECT_LE(std::abs(j["x"].get<double>()), 1.4);
    at.push_back(j["gt"].get<double>());
  }
  ASSERT_FALSE(at.empty());
  EXPECT_GE(at.front(), 0.1 + 2);  // the first burst waits too
  // A burst already waiting still comes; none starts after the step.
  EXPECT_LE(at.back(), 40 + 4 + 0.4 * 2 + 0.1);
  // Split into bursts: coins 0.2 to 0.4 s apart, bursts 2 to 4 s apart, one to three coins each.
  std::vector<int> sizes{1};
  const double frame = 1.0 / kFps;
  for (std::size_t i = 1; i < at.size(); ++i) {
    double gap = at[i] - at[i - 1];
    if (gap < 1) {
      EXPECT_GE(gap, 0.2 - frame);
      EXPECT_LE(gap, 0.4 + frame);
      ++sizes.back();
    } else {
      EXPECT_GE(gap, 2 + 0.2 - frame);
      EXPECT_LE(gap, 4 + 0.4 + frame);
      sizes.push_back(1);
    }
  }
  EXPECT_GE(sizes.size(), 8u);
  for (int n : sizes) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
  }
}

}  // namespace
}  // namespace deepfall
