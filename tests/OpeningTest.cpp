// The opening of the game scene (the sky scenery, the dark overlay, the restart's flash) through
// the real scene, and the small self-removing effects on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "GameSceneRun.h"
#include "gameflow/Tags.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/SpriteRenderer.h"
#include "scenery/GodsStuff.h"
#include "scenery/Mover.h"
#include "scenery/Rubble.h"
#include "scenery/fireBall.h"

namespace deepfall {
namespace {

using scenetest::GameSceneRun;
using scenetest::Json;

constexpr double kFrame = 1.0 / 60;

// The objects that the end of the opening removes or shows, held before any of them goes.
struct OpeningObjects {
  explicit OpeningObjects(GameSceneRun& run)
      : sky(run.object("skybg")),
        clouds(run.object("Clouds")),
        whisps(run.object("whisps")),
        cave(run.object("cavebg")),
        gods(run.object("GodsStuff")),
        overlay(*run.object("blackthing").get<df::SpriteRenderer>()) {}
  bool ended() const {
    return sky.destroyed() && clouds.destroyed() && whisps.destroyed() && gods.destroyed() && cave.activeSelf();
  }
  bool untouched() const {
    return !sky.destroyed() && !clouds.destroyed() && !whisps.destroyed() && !gods.destroyed() && !cave.activeSelf();
  }
  df::GameObject& sky;
  df::GameObject& clouds;
  df::GameObject& whisps;
  df::GameObject& cave;
  df::GameObject& gods;
  df::SpriteRenderer& overlay;
};

// Game time of the first trace line of kind `ev` about `object` (with `value` when given).
std::optional<double> firstAt(const GameSceneRun& run, const std::string& ev, const std::string& object,
                              std::optional<bool> value = {}) {
  for (const Json& j : run.events(ev))
    if (j.value("object", "") == object && (!value || j.value("value", !*value) == *value))
      return j["gt"].get<double>();
  return std::nullopt;
}

// Only a fully opaque overlay ends the opening: held a hair below 1 (its animation stopped), the sky
// stays for longer than any opening lasts; at exactly 1 everything changes in one frame.
TEST(OpeningEnd, OnlyAFullyOpaqueOverlayEndsIt) {
  GameSceneRun run({{"tutv2", 1}});
  OpeningObjects o(run);
  run.object("blackthing").get<df::Animator>()->setEnabled(false);
  o.overlay.color.a = std::nextafter(1.0f, 0.0f);
  run.gameSeconds(5);
  EXPECT_TRUE(o.untouched());
  EXPECT_TRUE(o.sky.activeSelf());

  o.overlay.color.a = 1;
  run.frame();
  EXPECT_TRUE(o.ended());
}

// The three starts: from the menu the overlay's fade ends the opening; a restart after the tutorial
// has no sky and ends 3.93 s in; a restart with the tutorial pending has both, and the fade comes first.
struct StartCase {
  const char* name;
  int firstStart;
  int tutv2;
  double endFrom, endTo;  // game seconds within which the sky goes
  bool flash;             // the character's image flashes after the thump
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class OpeningStart : public testing::TestWithParam<StartCase> {};

TEST_P(OpeningStart, ThumpsFlashesAndEndsOnTime) {
  const StartCase& c = GetParam();
  GameSceneRun run({{"firstStart", c.firstStart}, {"tutv2", c.tutv2}});
  OpeningObjects o(run);
  ASSERT_TRUE(run.runUntil([&] { return o.gods.destroyed(); }, 6));
  EXPECT_TRUE(o.ended());
  std::optional<double> end = firstAt(run, "destroy", "GodsStuff");
  ASSERT_TRUE(end);
  EXPECT_GE(*end, c.endFrom);
  EXPECT_LE(*end, c.endTo);

  std::optional<double> thump = firstAt(run, "sound", "sourceThump");
  ASSERT_TRUE(thump);
  EXPECT_NEAR(*thump, GodsStuff::kThumpAt, kFrame + 1e-9);

  std::optional<double> shown = firstAt(run, "active", "dummyGrimlet", true);
  std::optional<double> hidden = firstAt(run, "active", "dummyGrimlet", false);
  ASSERT_EQ(shown.has_value(), c.flash);
  ASSERT_EQ(hidden.has_value(), c.flash);
  if (c.flash) {
    EXPECT_NEAR(*shown, 0.4, 2 * kFrame);
    EXPECT_NEAR(*hidden - *shown, GodsStuff::kFlashLength, 2 * kFrame);
  }
}

INSTANTIATE_TEST_SUITE_P(Opening, OpeningStart,
                         testing::Values(StartCase{"FromTheMenu", 0, 1, 1.3, 1.6, false},
                                         // 0.3 + 0.1 + 0.53 + 3 s, each wait ending on a frame.
                                         StartCase{"QuickRestart", 1, 1, 3.93, 3.93 + 4 * kFrame, true},
                                         StartCase{"RestartInTheTutorial", 1, 0, 1.3, 1.6, true}),
                         [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// From the menu the screen darkens fully once, the dark lifts again within three seconds, and the
// first rock comes up into view only after that, in the cave.
TEST(OpeningLook, TheDarkLiftsBeforeTheFirstRockIsInView) {
  GameSceneRun run({{"tutv2", 1}});
  OpeningObjects o(run);
  const df::Camera& camera = *run.object("Main Camera").get<df::Camera>();
  int opaqueFrames = 0;
  double liftedAt = -1;
  while (run.gameTime() < 3.5) {
    run.frame();
    if (o.overlay.color.a == 1) ++opaqueFrames;
    if (liftedAt < 0 && o.ended() && o.overlay.color.a == 0) liftedAt = run.gameTime();
    float viewBottom = camera.transform().position().y - camera.orthographicSize;
    if (liftedAt >= 0) continue;
    for (df::GameObject* rock : run.engine().activeScene()->findAllWithTag(deepfall::tag::kRock)) {
      ASSERT_LT(rock->transform().position().y, viewBottom) << "a rock in view at " << run.gameTime();
    }
  }
  EXPECT_GT(opaqueFrames, 0);
  EXPECT_GT(liftedAt, 1.5);
  EXPECT_LT(liftedAt, 3);
  // The surface that the character broke through is left behind, out of sight.
  EXPECT_EQ(run.object("Ground").get<df::SpriteRenderer>()->color.a, 0);
}

// --- Small effects --------------------------------------------------------------------------------

// Rubble shows the piece of the side it lies on, says "blub" for the left one, and goes after 6 s.
struct RubbleCase {
  float x;
  bool right, left;
};
void PrintTo(const RubbleCase& c, std::ostream* os) { *os << "x " << c.x; }

class RubbleSide : public testing::TestWithParam<RubbleCase> {};

TEST_P(RubbleSide, ShowsThePieceOfItsSide) {
  const RubbleCase& c = GetParam();
  df::GameObject* rubble = nullptr;
  coretest::EngineHarness h([&](coretest::EngineHarness&, df::Scene& s) {
    rubble = &s.create("rubble");
    rubble->transform().localPosition = {c.x, 1, 0};
    for (const char* piece : {"rightPiece", "leftPiece"}) s.create(piece, "Untagged", rubble).setActive(false);
    rubble->add<Rubble>();
  });
  h.frames(1);
  EXPECT_EQ(rubble->child(0).activeSelf(), c.right);
  EXPECT_EQ(rubble->child(1).activeSelf(), c.left);
  std::vector<std::string> logged;
  for (const df::Json& j : h.events("log")) logged.push_back(j["msg"]);
  EXPECT_EQ(logged, c.left ? std::vector<std::string>{"blub"} : std::vector<std::string>{});
  h.frames(static_cast<int>(Rubble::kLifetime * 60));
  EXPECT_TRUE(rubble->destroyed());
}

INSTANTIATE_TEST_SUITE_P(Effects, RubbleSide,
                         testing::Values(RubbleCase{-0.2f, false, true}, RubbleCase{0.2f, true, false},
                                         RubbleCase{0, false, false}, RubbleCase{-0.19f, false, false},
                                         RubbleCase{0.19f, false, false}));

// A fireball's toss is a whole force from 100 to 199: never 200.
TEST(EffectsFireBall, TossIsAWholeForceBelow200) {
  df::Random random(7);
  float low = 1000, high = 0;
  for (int i = 0; i < 5000; ++i) {
    float f = fireBall::upwardForce(random);
    ASSERT_EQ(f, std::floor(f));
    low = std::min(low, f);
    high = std::max(high, f);
  }
  EXPECT_EQ(low, 100);
  EXPECT_EQ(high, 199);
}

// The toss acts as a plain force through one physics step, not as an impulse; the fireball burns
// out 7 s later.
TEST(EffectsFireBall, PushedOnceThenGone) {
  df::GameObject* ball = nullptr;
  df::Rigidbody2D* body = nullptr;
  coretest::EngineHarness h([&](coretest::EngineHarness&, df::Scene& s) {
    ball = &s.create("fireBall");
    body = &ball->add<df::Rigidbody2D>(df::BodyType::Dynamic);
    body->setGravityScale(0);
    ball->add<fireBall>().rb = body;
  });
  h.frames(2);
  const float push = body->velocity().y / df::Time::kPhysicsStep * body->mass();
  EXPECT_NEAR(push, std::round(push), 1e-3);
  EXPECT_GE(push, 100 - 1e-3);
  EXPECT_LT(push, 200);
  EXPECT_EQ(body->velocity().x, 0);
  h.frames(static_cast<int>(fireBall::kLifetime * 60));
  EXPECT_TRUE(ball->destroyed());
}

// The 3D body carries its object forward, along depth, at the mover's speed.
TEST(EffectsMover, SendsItsObjectForward) {
  df::GameObject* o = nullptr;
  coretest::EngineHarness h([&](coretest::EngineHarness&, df::Scene& s) {
    o = &s.create("mover");
    o->transform().localPosition = {1, 2, 0};
    o->add<df::Rigidbody>();
    o->add<Mover>().speed = 3;
  });
  h.frames(61);
  const df::Vec3 at = o->transform().position();
  EXPECT_EQ(at.x, 1);
  EXPECT_EQ(at.y, 2);
  EXPECT_NEAR(at.z, 3 * h.time().time, 3 * 0.02 + 1e-4);
}

}  // namespace
}  // namespace deepfall
