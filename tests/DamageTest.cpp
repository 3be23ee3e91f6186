// Hits, healing, the lethal contact and the revive offer, through the real game scene: hazards are
// taken from the pool and put onto the character where it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "app/driver/ScriptRunner.h"
#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/Coin.h"
#include "hazards/ObjectPooler.h"
#include "hazards/shake.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextLabel.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace deepfall {
namespace {

using scenetest::GameSceneRun;
using scenetest::Json;

constexpr double kFrame = 1.0 / 60.0;

// One game scene (the tutorial is left pending, so no waves come and the pursuer stays up) with the
// character's parts at hand and hazards placed on demand.
struct Dive {
  explicit Dive(const std::map<std::string, int>& prefs = {}) : run(prefs) {}

  GameSceneRun run;
  Bird& bird = run.get<Bird>();
  PowerBar& bar = run.get<PowerBar>();
  shake& pursuer = run.get<shake>();
  PauseMenu& pause = run.get<PauseMenu>();
  Score& score = run.get<Score>();

  // A pooled hazard put at the character's current world position plus (dx, dy).
  df::GameObject& place(const char* tag, float dx = 0, float dy = 0, float scale = 0) {
    df::GameObject* o = ObjectPooler::SharedInstance->GetPooledObject(tag);
    if (!o) {
      ADD_FAILURE() << "the pool has no free " << tag;
      std::abort();
    }
    const df::Vec3 b = bird.transform().position();
    o->transform().setPosition({b.x + dx, b.y + dy, 0});
    o->setActive(true);
    if (scale > 0) o->transform().localScale = {scale, scale, scale};
    return *o;
  }
  df::GameObject& rock(float dx = 0, float dy = 0, float scale = 0) {
    return place(deepfall::tag::kRock, dx, dy, scale);
  }
  // A coin or heart from the run controller's templates, on the character.
  df::GameObject& pickup(const df::Template& tmpl) {
    return run.engine().activeScene()->instantiate(tmpl, bird.transform().position(), 0);
  }

  bool colliderOn() { return bird.gameObject().get<df::PolygonCollider2D>()->enabled(); }
  float timeScale() { return run.engine().time().timeScale; }
  // Trace events of kind `ev` whose `key` is `value`, from line `from` on.
  std::vector<Json> with(const std::string& ev, const std::string& key, const std::string& value,
                         std::size_t from = 0) {
    std::vector<Json> found;
    for (const Json& j : run.events(ev, from))
      if (j.value(key, "") == value) found.push_back(j);
    return found;
  }
  std::size_t mark() { return run.trace().size(); }

  // A first hit, then the shield's 3 s, then the second hit.
  void firstHit() {
    run.gameSeconds(1.2);
    rock();
    run.frames(3);
    ASSERT_EQ(bird.strike, 1);
  }
  void secondHit() {
    run.gameSeconds(3.1);
    ASSERT_FALSE(bird.recentStrike);
    ASSERT_FALSE(bird.coolDown);
    rock();
    run.frames(3);
  }
  // Sends the pursuer down and runs until its lethal contact; the game time of that frame.
  double lethal(const std::function<void()>& hold = {}) {
    pursuer.deathStrike = true;
    for (int i = 0; i < 60 * 20 && !bird.PlayerDead; ++i) run.frame(hold);
    EXPECT_TRUE(bird.PlayerDead) << "the pursuer never reached the character";
    return run.gameTime();
  }
};

TEST(DamageHit, FirstHitShieldsTheCharacterThenASecondHitOpensTheOffer) {
  Dive d;
  d.run.gameSeconds(1.2);
  const std::size_t before = d.mark();
  // Two rocks in the same physics step: one hit.
  d.rock();
  d.rock();
  d.run.frames(3);
  const double hitAt = d.run.gameTime();
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_TRUE(d.bird.recentStrike);
  EXPECT_TRUE(d.bird.coolDown);
  EXPECT_TRUE(d.bird.skullImg->activeSelf());
  EXPECT_EQ(d.with("sound", "clip", "punch", before).size(), 1u);
  EXPECT_EQ(d.with("service", "op", "vibrate", before).size(), 1u);
  EXPECT_EQ(d.with("sound", "clip", "punchEcho", before).size(), 0u);
  EXPECT_GT(d.timeScale(), 0);

  // The collider goes off at 0.2 s: a coin on the character then gives nothing, and a rock stays.
  d.run.gameSeconds(0.25);
  EXPECT_FALSE(d.colliderOn());
  const int souls = d.score.soulReal;
  d.pickup(d.run.get<GameController>().coinB);
  df::GameObject& passed = d.rock();
  d.run.frames(3);
  EXPECT_EQ(d.score.soulReal, souls);
  EXPECT_TRUE(passed.activeSelf()) << "the cool-down after a hit must not clear hazards";
  EXPECT_EQ(d.bird.strike, 1);

  // Back at 2.2 s, still shielded until 3 s.
  d.run.gameSeconds(hitAt + 2.1 - d.run.gameTime());
  EXPECT_FALSE(d.colliderOn());
  d.run.gameSeconds(0.15);
  EXPECT_TRUE(d.colliderOn());
  d.rock();
  d.run.frames(3);
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_GT(d.timeScale(), 0);

  const std::size_t offer = d.mark();
  d.secondHit();
  EXPECT_EQ(d.timeScale(), 0);
  EXPECT_TRUE(d.pause.paused);
  EXPECT_TRUE(d.bird.reviveButton->activeSelf());
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_EQ(d.with("sound", "clip", "punchEcho", offer).size(), 1u);
  EXPECT_EQ(d.bird.reviveCountdown->text(), "4");
  float music = 0;
  ASSERT_TRUE(d.run.engine().mixer("Music").getFloat("volume", music));
  EXPECT_EQ(music, -80);
}

struct GuardCase {
  const char* name;
  bool dash;                          // a swipe's grace starts first
  std::function<void(Dive&)> before;  // runs every frame from the placing on
  float scale;                        // of the rock; 0 leaves the pool's
  int framesBetween;                  // between starting the guard and placing the rock
  bool hurts;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class DamageGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(DamageGuard, DecidesWhetherARockHurts) {
  const GuardCase& c = GetParam();
  Dive d;
  d.run.gameSeconds(1.2);
  if (c.dash) d.bird.start(d.bird.DashCool());
  d.run.frames(c.framesBetween);
  d.rock(0, 0, c.scale);
  d.run.frames(3, [&] { c.before(d); });
  EXPECT_EQ(d.bird.strike, c.hurts ? 1 : 0);
  EXPECT_FALSE(d.run.field<bool>(d.bird, "whispDestoryOn"));
}

const auto kNothing = [](Dive&) {};
const auto kBoost = [](Dive& d) { d.bird.whispsBoostVFX = true; };

INSTANTIATE_TEST_SUITE_P(Damage, DamageGuard,
                         testing::Values(GuardCase{"DashGrace", true, kNothing, 0, 0, false},
                                         // 0.07 s of grace are over after five frames at 60 per second.
                                         GuardCase{"AfterTheDashGrace", true, kNothing, 0, 5, true},
                                         GuardCase{"SmallRockInTheBoost", false, kBoost, 0.25f, 0, false},
                                         GuardCase{"BiggerRockInTheBoost", false, kBoost, 0.26f, 0, true},
                                         GuardCase{"SmallRockWithoutBoost", false, kNothing, 0.25f, 0, true}),
                         [](const testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

struct SideCase {
  const char* name;
  float dx, dy;
  std::size_t child;
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class DamageSideHit : public testing::TestWithParam<SideCase> {};

TEST_P(DamageSideHit, ShowsTheEffectOnTheSideOfTheHazard) {
  const SideCase& c = GetParam();
  Dive d;
  d.run.gameSeconds(1.2);
  d.rock(c.dx, c.dy);
  d.run.frames(3);
  ASSERT_EQ(d.bird.strike, 1);
  for (std::size_t i = 1; i <= 4; ++i)
    EXPECT_EQ(d.bird.gameObject().child(i).activeSelf(), i == c.child) << "child " << i;
  d.run.gameSeconds(0.25);
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_FALSE(d.bird.gameObject().child(i).activeSelf()) << "child " << i;
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageSideHit,
                         testing::Values(SideCase{"BelowLeft", -0.3f, -0.3f, 1}, SideCase{"BelowRight", 0.3f, -0.3f, 1},
                                         SideCase{"AboveRight", 0.3f, 0.3f, 3}, SideCase{"AboveLeft", -0.3f, 0.3f, 4}),
                         [](const testing::TestParamInfo<SideCase>& i) { return std::string(i.param.name); });

TEST(DamageSmash, BurstsRocksAndTheCoolDownAfterItClearsHazards) {
  Dive d;
  d.run.gameSeconds(1.2);
  const int souls = d.score.soulReal;
  const std::size_t before = d.mark();
  d.rock();
  d.run.frames(3, [&] { d.bar.smash = true; });
  EXPECT_EQ(d.bird.strike, 0);
  EXPECT_EQ(d.score.soulReal, souls + 1);
  EXPECT_EQ(d.with("anim", "trigger", "rockEploTrig", before).size(), 1u);
  d.bar.smash = false;

  // The cool-down that follows a smash: hazards vanish on touch and do not hurt.
  d.run.gameSeconds(0.1);
  d.bird.cooling();
  df::GameObject& rock = d.rock();
  df::GameObject& wall = d.place(deepfall::tag::kSpikeWall);
  d.run.frames(3);
  EXPECT_FALSE(rock.activeSelf());
  EXPECT_FALSE(wall.activeSelf());
  EXPECT_EQ(d.bird.strike, 0);
  EXPECT_TRUE(d.colliderOn());
}

TEST(DamageCollect, CoinGivesOneSoulAndAHeartHealsTheStrike) {
  Dive d;
  d.run.gameSeconds(1.2);
  GameController& gc = d.run.get<GameController>();
  const int souls = d.score.soulReal;
  const float power = PowerBar::power;
  std::size_t before = d.mark();
  const Coin& coin = *d.pickup(gc.coinB).get<Coin>();
  d.run.frames(3);
  const float value = coin.Cvalue;
  EXPECT_EQ(d.score.soulReal, souls + 1);
  EXPECT_EQ(d.with("sound", "clip", "coin", before).size(), 1u);
  EXPECT_EQ(d.with("anim", "trigger", "pump1", before).size(), 1u);
  const df::Vec3 at = d.bird.transform().position();
  EXPECT_NEAR(d.bird.pos.x, at.x, 1e-3);
  EXPECT_NEAR(d.bird.pos.y, at.y, 1e-3);
  // The meter gets the coin's value once: the coin adds it, the character does not.
  EXPECT_GT(value, 0);
  EXPECT_NEAR(PowerBar::power - power, value, 1e-5);

  d.firstHit();
  d.run.gameSeconds(3.1);  // the collider is back and the shield over
  before = d.mark();
  df::GameObject& heart = d.pickup(gc.coinH);
  d.run.frames(3);
  EXPECT_EQ(d.bird.strike, 0);
  EXPECT_FALSE(d.bird.skullImg->activeSelf());
  EXPECT_EQ(d.with("sound", "clip", "heart", before).size(), 1u);
  EXPECT_TRUE(heart.destroyed());

  // Healed: the next hit is a first hit again, not the offer.
  d.rock();
  d.run.frames(3);
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_GT(d.timeScale(), 0);
}

TEST(DamageDeath, LethalContactThenMenuAfter2_2AndRemovalAfter6GameSeconds) {
  Dive d;
  d.run.gameSeconds(1.2);
  const std::size_t before = d.mark();
  const double at = d.lethal();
  EXPECT_FALSE(d.bird.gameObject().get<df::DistanceJoint2D>()->enabled());
  EXPECT_EQ(d.with("sound", "clip", "deathClip", before).size(), 1u);
  EXPECT_TRUE(d.pursuer.deathStrike);

  d.run.gameSeconds(2.1);
  EXPECT_EQ(d.run.prefs().getInt("playedOnce"), 0) << "the menu opened too early";
  d.run.gameSeconds(0.2);
  EXPECT_EQ(d.run.prefs().getInt("playedOnce"), 1);
  const std::vector<Json> saved = d.with("pref", "key", "playedOnce", before);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NEAR(saved[0]["gt"].get<double>() - at, 2.2, 2 * kFrame);

  df::GameObject& player = d.bird.gameObject();
  d.run.gameSeconds(at + 5.9 - d.run.gameTime());
  EXPECT_FALSE(player.destroyed());
  d.run.gameSeconds(0.2);
  EXPECT_TRUE(player.destroyed());
  const std::vector<Json> gone = d.with("destroy", "object", "Player", before);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_NEAR(gone[0]["gt"].get<double>() - at, 6, 2 * kFrame);
}

struct LethalCase {
  const char* name;
  std::function<void(Dive&)> hold;
};
void PrintTo(const LethalCase& c, std::ostream* os) { *os << c.name; }

class DamageLethal : public testing::TestWithParam<LethalCase> {};

TEST_P(DamageLethal, KillsInAnyState) {
  Dive d;
  d.run.gameSeconds(1.2);
  d.lethal([&] { GetParam().hold(d); });
  EXPECT_TRUE(d.bird.PlayerDead);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageLethal,
                         testing::Values(LethalCase{"Smash", [](Dive& d) { d.bar.smash = true; }},
                                         LethalCase{"CoolDown", [](Dive& d) { d.bird.coolDown = true; }},
                                         LethalCase{"DashGrace", [](Dive& d) { d.bird.dashCool = true; }}),
                         [](const testing::TestParamInfo<LethalCase>& i) { return std::string(i.param.name); });

// A run kept in a preference file, to see what a later launch would read.
class DamageBest : public testing::TestWithParam<int> {};

TEST_P(DamageBest, NewBestSurvivesInTheFileRightAfterTheMenuOpens) {
  const int storedBest = GetParam();
  const std::string file =
      (std::filesystem::temp_directory_path() / ("deepfall-damage-best-" + std::to_string(storedBest) + ".json"))
          .string();
  std::filesystem::remove(file);
  df::EngineConfig config;
  config.prefsFile = file;
  {
    df::Engine engine(config, gameRegistry());
    engine.prefs().setInt("Highscore", storedBest);
    engine.prefs().setInt("tutv2", 1);  // the score counts only once the tutorial is done
    engine.loadScene(1);
    double t = 0;
    engine.frame(t);  // the scene comes in with the first frame
    Bird* bird = nullptr;
    shake* pursuer = nullptr;
    Score* score = nullptr;
    for (df::Component* c : engine.activeScene()->components()) {
      if (auto* b = dynamic_cast<Bird*>(c)) bird = b;
      if (auto* s = dynamic_cast<shake*>(c)) pursuer = s;
      if (auto* s = dynamic_cast<Score*>(c)) score = s;
    }
    ASSERT_TRUE(bird && pursuer && score);
    // The waves run here: the dash grace keeps their hits from opening the offer.
    auto frame = [&] {
      bird->dashCool = true;
      engine.frame(t += kFrame);
    };
    for (int i = 0; i < 120; ++i) frame();
    pursuer->deathStrike = true;
    for (int i = 0; i < 60 * 20 && engine.prefs().getInt("playedOnce") == 0; ++i) frame();
    ASSERT_EQ(engine.prefs().getInt("playedOnce"), 1) << "the menu never opened";
    const int run = score->hsint;
    ASSERT_GT(run, 0);

    df::PreferenceStore later(engine.log(), engine.trace(), file);
    EXPECT_EQ(later.getInt("Highscore"), storedBest == 0 ? run : storedBest);
  }
  std::filesystem::remove(file);
}

// 0: this run passes the best; a huge best: it does not, and nothing is written over it.
INSTANTIATE_TEST_SUITE_P(Damage, DamageBest, testing::Values(0, 100000));

TEST(DamageRevive, UnansweredOfferEndsInTheDeathStrikeAfter3_5RealSeconds) {
  Dive d({{"volM", 1}});
  d.firstHit();
  const std::size_t offer = d.mark();
  d.secondHit();
  ASSERT_EQ(d.timeScale(), 0);
  EXPECT_EQ(d.bird.reviveCountdown->text(), "4");
  const std::vector<Json> echo = d.with("sound", "clip", "punchEcho", offer);
  ASSERT_EQ(echo.size(), 1u);
  const double opened = echo[0]["t"].get<double>();

  d.run.until(opened + 3.6);
  const std::vector<Json> texts = d.run.events("text", offer);
  std::vector<std::string> digits;
  for (const Json& j : texts)
    if (j.value("object", "") == "reviveCountdown") digits.push_back(j["value"]);
  EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1"}));
  const std::vector<Json> layer = d.with("active", "object", "reviveButtonStopClickLayer", offer);
  ASSERT_EQ(layer.size(), 1u);
  EXPECT_NEAR(layer[0]["t"].get<double>() - opened, 0.5, kFrame / 2);

  const std::vector<Json> punch = d.with("sound", "clip", "punch", offer);
  ASSERT_EQ(punch.size(), 1u);
  EXPECT_NEAR(punch[0]["t"].get<double>() - opened, 3.5, kFrame / 2);
  EXPECT_EQ(d.bird.strike, 2);
  EXPECT_TRUE(d.pursuer.deathStrike);
  EXPECT_FALSE(d.pause.paused);
  EXPECT_FALSE(d.bird.reviveButton->activeSelf());
  EXPECT_GT(d.timeScale(), 0);
  float music = -80;
  ASSERT_TRUE(d.run.engine().mixer("Music").getFloat("volume", music));
  EXPECT_GT(music, -80) << "the music stays silenced";
}

// The offer's freeze is not the pause screen's: while the offer is open the pause control is gone,
// so neither it nor the Escape key (which presses it) can pause and resume the run to time scale 1.
TEST(DamageRevive, TheOpenOfferCannotBePausedAndTheReviveBringsThePauseControlBack) {
  for (bool revived : {true, false}) {
    SCOPED_TRACE(revived ? "revived" : "no choice");
    Dive d;
    d.firstHit();
    d.secondHit();
    ASSERT_TRUE(d.bird.reviveOfferOpen());
    EXPECT_FALSE(d.pause.pauseButton->activeSelf());
    EXPECT_EQ(d.run.call("PauseMenu.Pause"), "PauseMenu.Pause: its control is not on screen now");
    d.run.frames(60);
    EXPECT_FALSE(PauseMenu::GameIsPaused);
    EXPECT_EQ(d.timeScale(), 0);
    EXPECT_EQ(d.bird.strike, 1);
    if (revived) {
      d.bird.reviveStrike = true;  // chosen, and the advert granted the reward
      d.bird.StopCountdown();
      d.bird.HurtStrikeStuff(true);
      EXPECT_TRUE(d.pause.pauseButton->activeSelf());
      EXPECT_EQ(d.run.call("PauseMenu.Pause"), "");
      EXPECT_TRUE(PauseMenu::GameIsPaused);
    } else {
      d.run.frames(4 * 60);  // the countdown runs out: the death strike, and no pausing for the dying
      EXPECT_EQ(d.bird.strike, 2);
      EXPECT_FALSE(d.pause.pauseButton->activeSelf());
    }
  }
}

// The window's case: the pursuer closed in during the two hits, the killing rock stays under the
// character. The revive's smash bursts the rock, and its push lifts the character into the
// pursuer's lethal contact in the white flash. A revive the player watched an advert for is not
// lost inside its own protection: the flash and the 3.2 s revive smash.
TEST(DamageRevive, AWatchedReviveOutlivesThePursuerInItsProtection) {
  Dive d({{"tutv2", 1}, {"firstStart", 1}});
  d.run.get<GameController>().startWait = 1000;  // the test's rocks are the only ones
  d.firstHit();
  d.run.gameSeconds(3.1);
  d.pursuer.transform().localPosition.y = 10.1f;  // its lethal contact just clear of the character
  d.rock(0, -0.35f, 0.5f);                        // the killing hit: the offer opens
  d.run.frames(3);
  ASSERT_TRUE(d.bird.reviveOfferOpen());
  ASSERT_FALSE(d.bird.PlayerDead);
  d.run.frames(40);  // past the tap layer
  d.bird.reviveButton->get<df::Button>()->click();
  // The advert plays its 5 real seconds, the reward revives, the flash and the smash run.
  const double clicked = d.run.engine().time().unscaledTime;
  ASSERT_TRUE(d.run.runUntil([&] { return d.bird.revivePowerTime; }, 1)) << "no revive";
  EXPECT_NEAR(d.run.engine().time().unscaledTime - clicked, 5, 1.5 * kFrame);
  const std::size_t from = d.mark();
  while (d.bird.revivePowerTime) {
    d.run.frame();
    ASSERT_FALSE(d.bird.PlayerDead) << "died inside the revive's protection";
  }
  EXPECT_FALSE(d.with("anim", "trigger", "rockEploTrig", from).empty()) << "the rock under it burst";
  // Out of the protection the run goes on, hurt: the pursuer climbed away during the smash.
  d.run.gameSeconds(1);
  EXPECT_FALSE(d.bird.PlayerDead);
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_FALSE(d.pursuer.deathStrike);
}

// The revive's smash is the revive's, not the tutorial's last step: a revive during the tutorial
// neither starts the waves nor records the tutorial as done.
TEST(DamageRevive, AReviveInTheTutorialDoesNotEndIt) {
  Dive d;
  d.firstHit();
  d.secondHit();
  ASSERT_TRUE(d.bird.reviveOfferOpen());
  d.bird.reviveStrike = true;  // chosen, and the advert granted the reward
  d.bird.StopCountdown();
  d.bird.HurtStrikeStuff(true);
  ASSERT_TRUE(d.run.runUntil([&] { return d.bird.PpressedDupe; }, 1));
  d.run.gameSeconds(1);
  EXPECT_EQ(d.run.prefs().getInt("tutv2"), 0);
  EXPECT_TRUE(d.run.get<GameController>().tutRunning);
  EXPECT_FALSE(d.run.get<GameController>().wavesStarted());
  EXPECT_TRUE(d.with("log", "msg", "it went spawn waves corutine on").empty());
}

TEST(DamageRevive, RevivedCharacterIsShieldedThenItsNextHitIsTheDeathStrike) {
  Dive d;
  d.firstHit();
  d.secondHit();
  ASSERT_TRUE(d.pause.paused);
  // Choosing the revive marks it taken before the advert plays; the countdown then runs out
  // without killing.
  d.bird.reviveStrike = true;
  d.run.frames(4 * 60);
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_EQ(d.timeScale(), 0);

  // The reward is granted.
  const std::size_t revived = d.mark();
  d.bird.StopCountdown();
  d.bird.HurtStrikeStuff(true);
  EXPECT_FALSE(d.pause.paused);
  EXPECT_TRUE(d.bird.revivePowerTime);
  EXPECT_TRUE(d.bar.reviveP || d.bar.activeP);
  EXPECT_TRUE(d.bird.tempCollObj->activeSelf());
  EXPECT_EQ(d.bird.strike, 1);
  EXPECT_FALSE(d.bird.recentStrike);
  d.run.gameSeconds(0.25);
  EXPECT_FALSE(d.bird.tempCollObj->activeSelf());

  // Rocks burst during the revive's smash and vanish in the cool-down after it; each burst's
  // hit-stop holds the world for some 80 frames, so they come further apart than that.
  int rocksTried = 0;
  while (d.bird.revivePowerTime || d.bird.coolDown) {
    if (++rocksTried % 100 == 0) d.rock();
    d.run.frame();
    ASSERT_LT(rocksTried, 60 * 40) << "the revive's smash never ended";
    ASSERT_EQ(d.bird.strike, 1);
  }
  EXPECT_GT(rocksTried, 100);

  // The revive is used: the next hit starts the death strike at once, with no second offer.
  d.run.frames(3);
  d.rock();
  d.run.frames(3);
  EXPECT_EQ(d.bird.strike, 2);
  EXPECT_TRUE(d.pursuer.deathStrike);
  EXPECT_GT(d.timeScale(), 0);
  EXPECT_FALSE(d.bird.reviveButton->activeSelf());
  EXPECT_EQ(d.with("sound", "clip", "punchEcho", revived).size(), 0u);
}

// --- Revive and death strike, whatever their timing ----------------------------------------------

// The revive offer after two real hits, worked by taps on its controls through the interface's hit
// test; the pursuer hangs just clear of the character.
struct ReviveTiming {
  const char* name;
  double revivePress;    // real seconds after the offer opens; negative: not pressed
  double declinePress;   // the same for "No thanks"
  bool intoThePursuer;   // the reward revives the character inside the pursuer's lethal contact
  double strikeInSmash;  // game seconds into the revive smash that the pursuer is sent down; negative: never
  double hitAfter;       // game seconds after the protection ends that a rock hits; negative: none
  bool dies;
};

class ReviveAndDeathStrike : public testing::TestWithParam<ReviveTiming> {};

TEST_P(ReviveAndDeathStrike, EveryDeathStrikeEndsTheRunAndTheReviveOnlyShieldsItsOwn) {
  const ReviveTiming& c = GetParam();
  Dive d({{"tutv2", 1}, {"firstStart", 1}});
  d.run.get<GameController>().startWait = 1000;  // the test's rocks are the only ones
  ScriptRunner taps(d.run.engine(), 1080, 1920);
  std::string pressing;
  double strikeSince = -1, revivedAt = -1, protectionOver = -1;
  bool revivePressed = false, declinePressed = false;
  // One frame: a press asked for taps its control, the touch of a tap ends on the next frame.
  auto frame = [&] {
    d.run.frame([&] {
      taps.beginFrame();
      if (!pressing.empty()) {
        EXPECT_EQ(taps.press(pressing), "");
      }
      pressing.clear();
      taps.endFrame();
    });
    if (d.pursuer.deathStrike && strikeSince < 0) strikeSince = d.run.gameTime();
  };
  d.firstHit();
  d.run.gameSeconds(3.1);
  d.pursuer.transform().localPosition.y = 10.1f;  // its lethal contact just clear of the character
  d.rock(0, -0.35f, 0.5f);                        // the killing hit: the offer opens
  d.run.frames(3);
  ASSERT_TRUE(d.bird.reviveOfferOpen());
  // The offer says what it offers, over its dark backdrop, which goes with it whatever its end.
  df::GameObject& backdrop = *d.run.get<GameController>().blackBgObj;
  EXPECT_TRUE(backdrop.activeInHierarchy());
  EXPECT_TRUE(d.run.object("reviveCaption").activeInHierarchy());
  const double opened = d.run.engine().time().unscaledTime;
  // The offer, the advert, the revive and what follows: at most 40 seconds.
  for (int i = 0; i < 60 * 40 && !d.bird.PlayerDead; ++i) {
    const double real = d.run.engine().time().unscaledTime - opened;
    if (!revivePressed && c.revivePress >= 0 && real >= c.revivePress) {
      pressing = "reviveButton";
      revivePressed = true;
    } else if (!declinePressed && c.declinePress >= 0 && real >= c.declinePress) {
      pressing = "reviveDeclineButton";
      declinePressed = true;
    }
    if (d.bird.revivePowerTime && revivedAt < 0) {
      revivedAt = d.run.gameTime();
      if (c.intoThePursuer) d.pursuer.transform().setPosition(d.bird.transform().position());
    }
    if (revivedAt >= 0 && c.strikeInSmash >= 0 && d.bird.revivePowerTime &&
        d.run.gameTime() - revivedAt >= c.strikeInSmash)
      d.pursuer.deathStrike = true;
    if (revivedAt >= 0 && !d.bird.revivePowerTime && !d.bird.coolDown && protectionOver < 0)
      protectionOver = d.run.gameTime();
    if (protectionOver >= 0 && c.hitAfter >= 0 && d.run.gameTime() - protectionOver >= c.hitAfter &&
        d.bird.strike == 1) {
      d.rock();
      protectionOver = 1e9;  // one hit
    }
    if (strikeSince >= 0 && d.run.gameTime() - strikeSince > 4) break;
    // Spared: two seconds out of the protection, still hurt and alive, is enough.
    if (c.hitAfter < 0 && protectionOver >= 0 && d.run.gameTime() - protectionOver > 2) break;
    frame();
  }
  if (strikeSince >= 0) {
    EXPECT_TRUE(d.bird.PlayerDead) << "the death strike started at game time " << strikeSince
                                   << " and the character still lives, the pursuer at height "
                                   << d.pursuer.transform().localPosition.y;
    EXPECT_LE(d.run.gameTime() - strikeSince, 4);
  }
  EXPECT_EQ(d.bird.PlayerDead, c.dies);
  EXPECT_FALSE(backdrop.activeInHierarchy());
  if (!c.dies) {
    EXPECT_GE(revivedAt, 0) << "never revived";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Timings, ReviveAndDeathStrike,
    testing::Values(
        // The offer runs out, or is declined: the death strike.
        ReviveTiming{"NoChoice", -1, -1, false, -1, -1, true}, ReviveTiming{"Declined", -1, 0.7, false, -1, -1, true},
        // Revived: the revive's protection and cool-down, then the run goes on hurt.
        ReviveTiming{"Revived", 0.7, -1, false, -1, -1, false},
        ReviveTiming{"RevivedIntoThePursuer", 0.7, -1, true, -1, -1, false},
        // Declined while the advert plays, and the reward comes after: the death strike stands.
        ReviveTiming{"DeclinedWhileTheAdvertPlays", 0.7, 2, false, -1, -1, true},
        // The pursuer sent down during the revive smash, from above or already around the character.
        ReviveTiming{"StrikeEarlyInTheSmash", 0.7, -1, false, 0.1, -1, true},
        ReviveTiming{"StrikeLateInTheSmash", 0.7, -1, false, 2.5, -1, true},
        ReviveTiming{"StrikeWhileInsideThePursuer", 0.7, -1, true, 0.5, -1, true},
        // The revive is spent: the next hit after its protection is the death strike.
        ReviveTiming{"HitAfterTheProtection", 0.7, -1, false, -1, 0.2, true},
        ReviveTiming{"HitAfterTheProtectionRevivedIntoThePursuer", 0.7, -1, true, -1, 0.2, true}),
    [](const testing::TestParamInfo<ReviveTiming>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace deepfall
