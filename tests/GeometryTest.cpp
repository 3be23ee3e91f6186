// The game scene's layout: what comes up the shaft at fixed world places meets the character there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "GameSceneRun.h"
#include "gameflow/Tags.h"
#include "hazards/Coin.h"
#include "hazards/ObjectPooler.h"
#include "hazards/shake.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenes/GameTuning.h"

namespace deepfall {
namespace {

// The shaft's walls in world x: the character's local x is kept in 0..6 of its parent.
struct Shaft {
  float left, right;
};
Shaft shaftOf(Bird& bird) {
  const df::Transform& t = bird.transform();
  return {t.parentToWorld({0, 0, 0}).x, t.parentToWorld({6, 0, 0}).x};
}

// The character's half width, from its own outline.
float halfWidthOf(Bird& bird) {
  float half = 0;
  for (const df::Vec2& p : bird.gameObject().get<df::PolygonCollider2D>()->points())
    half = std::max(half, std::abs(p.x));
  return half;
}

df::GameObject* liveCoin(df::Scene& scene) {
  for (df::GameObject* o : scene.objects())
    if (o->name() == "coin" && !o->destroyed() && o->get<Coin>()) return o;
  return nullptr;
}

// Hazards would end an idle run long before the first coin: the test keeps rocks and walls out and
// holds the pursuer at its resting height.
void keepTheShaftClear(df::Scene& scene, shake& pursuer) {
  for (df::GameObject* o : scene.objects())
    if (o->activeSelf() && (o->compareTag(deepfall::tag::kRock) || o->compareTag(deepfall::tag::kSpikeWall) ||
                            o->compareTag(deepfall::tag::kSideSpike)))
      o->setActive(false);
  pursuer.transform().localPosition.y = 16;
}

// The spawner's coins come up the middle of the shaft from below the character: a character that
// tilts toward a coin as it appears, from wherever the last one left it, gets there in time.
TEST(GeometryCoin, SpawnedCoinsReachACharacterSteeringUnderThem) {
  scenetest::GameSceneRun run({{"tutv2", 1}});
  df::Scene& scene = *run.engine().activeScene();
  Bird& bird = run.get<Bird>();
  shake& pursuer = run.get<shake>();
  df::Input& input = run.engine().input();
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(testing::Message() << "coin " << n);
    df::GameObject* coin = nullptr;
    for (int i = 0; i < 60 * 60 && !(coin = liveCoin(scene)); ++i)
      run.frame([&] {
        keepTheShaftClear(scene, pursuer);
        input.setAcceleration({0, 0, 0});
      });
    ASSERT_NE(coin, nullptr) << "no coin within a minute";
    ASSERT_FALSE(bird.PlayerDead);
    const df::Vec3 from = coin->transform().position();
    const float before = PowerBar::power;
    // Full tilt toward the coin, easing off over the last fifth of a unit so as to stop under it.
    for (int i = 0; i < 2 * 60 && coin->get<df::CircleCollider2D>()->enabled(); ++i)
      run.frame([&] {
        keepTheShaftClear(scene, pursuer);
        const float off = coin->transform().position().x - bird.transform().position().x;
        input.setAcceleration({std::clamp(5 * off, -1.0f, 1.0f), 0, 0});
      });
    ASSERT_FALSE(coin->get<df::CircleCollider2D>()->enabled())
        << "a coin from (" << from.x << ", " << from.y << ") passed the character at (" << bird.transform().position().x
        << ", " << bird.transform().position().y << ")";
    EXPECT_FLOAT_EQ(PowerBar::power, before + 0.12f);
    // The collected coin flies in for a second; the next one is a new object.
    for (int i = 0; i < 70; ++i) run.frame([&] { keepTheShaftClear(scene, pursuer); });
  }
}

struct WallCase {
  const char* name;
  float placedAt;  // world x of the wall's origin, snapped on activation
  bool leftWall;   // which shaft wall the opening lies against
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class GeometryWall : public testing::TestWithParam<WallCase> {};

// A snapped wall's opening reaches its shaft wall and leaves the character room to pass just
// inside the shaft there, clear of both bars.
TEST_P(GeometryWall, OpeningLiesAgainstItsShaftWall) {
  const WallCase& c = GetParam();
  scenetest::GameSceneRun run({{"tutv2", 1}});
  Bird& bird = run.get<Bird>();
  df::GameObject* wall = ObjectPooler::SharedInstance->GetPooledObject(deepfall::tag::kSpikeWall);
  ASSERT_NE(wall, nullptr);
  wall->transform().setPosition({c.placedAt, deepfall::tuning::kSpawnHeight, 0});
  wall->setActive(true);

  const df::Transform& t = wall->transform();
  auto& bar = *wall->get<df::BoxCollider2D>();
  const float openFrom = t.localToWorld({bar.offset.x + bar.size().x / 2, 0, 0}).x;
  const float openTo = t.localToWorld({wall->get<df::EdgeCollider2D>()->points().front().x, 0, 0}).x;
  const Shaft shaft = shaftOf(bird);
  const float half = halfWidthOf(bird);
  SCOPED_TRACE(testing::Message() << "opening " << openFrom << ".." << openTo << ", shaft " << shaft.left << ".."
                                  << shaft.right);
  if (c.leftWall)
    EXPECT_LE(openFrom, shaft.left);
  else
    EXPECT_GE(openTo, shaft.right);
  // The character's centre stays in the shaft; somewhere there its whole width fits the opening.
  const float passFrom = std::max(openFrom + half, shaft.left);
  const float passTo = std::min(openTo - half, shaft.right);
  EXPECT_LT(passFrom, passTo);
}

INSTANTIATE_TEST_SUITE_P(Geometry, GeometryWall,
                         testing::Values(WallCase{"LeftSnap", -2.9f, true}, WallCase{"RightSnap", 2.2f, false}),
                         [](const testing::TestParamInfo<WallCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace deepfall
