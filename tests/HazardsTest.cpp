// Rising rocks, spike walls, side spikes, the flagpole and the clean-up area, through the real game scene.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "HazardRun.h"
#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/HazardReach.h"
#include "hazards/MoveUpRocks.h"
#include "hazards/MoveUpSpikes.h"
#include "hazards/ObjectPooler.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/Sprite.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenes/GameTuning.h"

namespace {

using hazardtest::Entry;
using hazardtest::HazardRun;
using hazardtest::levelText;
using hazardtest::Placed;

// One frame's slack for timed waits: an effect due at exactly 1 s may land on either side of that
// frame, so waits run to 1 s plus one frame before they check.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kSpawnY = deepfall::tuning::kSpawnHeight;

// Needs a HazardRun already built, as the pool is reached through its shared instance. ADD_FAILURE
// records a failure but does not stop the test, and a reference cannot stand for "none", so an
// empty pool aborts the whole test program. The object comes back as the pool gives it; switching
// it on is left to place().
df::GameObject& fromPool(const char* tag) {
  df::GameObject* o = deepfall::ObjectPooler::SharedInstance->GetPooledObject(tag);
  if (!o) {
    ADD_FAILURE() << "the pool has no free " << tag;
    std::abort();
  }
  return *o;
}

// The position is set before the object is switched on because switching on already uses it: a
// wall put at x 1.5 is at 2.2 by the time this returns, with no frame run. Biome and rock size
// must likewise be set before the call.
df::GameObject& place(const char* tag, df::Vec3 at) {
  df::GameObject& o = fromPool(tag);
  o.transform().setPosition(at);
  o.setActive(true);
  return o;
}

// Looks only at triggers from trace line `from` on, so a mark taken just before an action keeps
// earlier animations out of the answer. `what` must match "object/trigger" exactly.
bool fired(HazardRun& run, std::size_t from, const std::string& what) {
  for (const std::string& t : run.triggersSince(from))
    if (t == what) return true;
  return false;
}

// Starts three hazards just under the clean-up area and lets them rise into it. Being inactive is
// not taken as proof of being free: the pool is asked again for each tag and must give back the
// same object.
TEST(HazardsCleanUp, ReturnsEveryPassingHazardToThePool) {
  HazardRun run({{"tutv2", 0}});
  auto& gc = run.get<deepfall::GameController>();
  auto& jd = run.get<deepfall::JsonData>();
  // These stand in for what a wave would have set, and come before the hazards are placed because
  // a rock dresses for its biome while it is being switched on.
  gc.scene = 4;
  jd.sizeP = 0.5f;
  jd.speedP = 4;
  std::vector<df::GameObject*> hazards;
  // Just below the area; the wall where it does not snap to a side.
  for (const char* tag : {"Hazard1", "Hazard"}) hazards.push_back(&place(tag, {3, 5, 0}));
  hazards.push_back(&place(deepfall::tag::kSpikeWall, {0, 5, 0}));
  // A coin in the area is none of its business.
  df::GameObject& coin = run.engine().activeScene()->instantiate(gc.coinB, {3, 9, 0}, 0);

  // The coin is checked only after all three hazards have gone, when the area has demonstrably
  // been at work.
  ASSERT_TRUE(run.runUntil(
      [&] {
        for (df::GameObject* h : hazards)
          if (h->activeSelf()) return false;
        return true;
      },
      2));
  EXPECT_TRUE(coin.activeSelf());
  // Each one is free again: the next request for its tag hands out the very same object.
  for (std::size_t i = 0; i < hazards.size(); ++i)
    EXPECT_EQ(&fromPool(hazards[i]->tag().c_str()), hazards[i]) << hazards[i]->tag();
}

// One row of expectations for a rock from the level text. Scale equals the recorded size except in
// the opening biome, where 0.5 comes out as 0.4. The last two fields are compared only when `look`
// is not 0, so the opening row leaves them at zero.
struct RockCase {
  int scene;
  float recordedSize;
  float speed;  // with the recorded 9 and a ramp of 2
  float scale;
  std::size_t look;  // the biome's decoration child
  float lifetime, startSize;
};
// GoogleTest finds this overload by argument lookup and uses it to describe a failing row, instead
// of dumping the struct's bytes.
void PrintTo(const RockCase& c, std::ostream* os) { *os << "biome " << c.scene << ", size " << c.recordedSize; }

class HazardsRocks : public testing::TestWithParam<RockCase> {};

// Every level and group gets the same two entries, so whichever group is drawn, the first rock
// comes at x 2 with speed 9. The second entry only supplies the final wait.
TEST_P(HazardsRocks, RiseAtTheirRecordedSpeedDressedForTheBiome) {
  const RockCase& c = GetParam();
  HazardRun run({{"tutv2", 1}}, levelText({{0, 2, 9, c.recordedSize}, {1, 3, 9, c.recordedSize}}));
  auto& gc = run.get<deepfall::GameController>();
  auto& jd = run.get<deepfall::JsonData>();
  // The expected speed depends on both biome and ramp (recorded 9 gives 4 in biome 0 but 5.5 in
  // biome 1), so both are in place before SetSpeedOverall works it out.
  gc.scene = c.scene;
  gc.sceneInterval = 1000000;
  gc.speedIncrementer = 2;
  jd.SetSpeedOverall();
  ASSERT_TRUE(run.runUntil([&] { return !run.placedWith(deepfall::tag::kRock).empty(); }, 5));

  // A copy of the record made at the end of the placing frame: `at` and `gt` stay as they were
  // while `object` goes on moving.
  Placed p = run.placedWith(deepfall::tag::kRock)[0];
  auto& rock = *p.object->get<deepfall::MoveUpRocks>();
  EXPECT_FLOAT_EQ(rock.speed2, c.speed);
  EXPECT_FLOAT_EQ(p.object->transform().localScale.x, c.scale);
  EXPECT_EQ(p.at.x, 2);
  EXPECT_NEAR(p.at.y, kSpawnY, 1e-4);
  run.run(1);
  // Measured from the recorded place and time, so it does not matter when the wave began. At speed
  // 4, one second lifts the rock by 4 units.
  EXPECT_NEAR(p.object->transform().position().y - p.at.y, c.speed * (run.gameTime() - p.gt), 1e-3);

  // Exactly one of the first four children is on, the biome's own; child 6 is on in every biome.
  for (std::size_t child : {0u, 1u, 2u, 3u})
    EXPECT_EQ(p.object->child(child).activeSelf(), child == c.look) << "child " << child;
  EXPECT_TRUE(p.object->child(6).activeSelf());
  if (c.look != 0) {
    const auto& fire = p.object->child(c.look).get<df::ParticleSystem>()->main;
    EXPECT_FLOAT_EQ(fire.startLifetime, c.lifetime);
    EXPECT_FLOAT_EQ(fire.startSize, c.startSize);
  }

  // Once the character is dead the rock stays where it is.
  run.get<deepfall::Bird>().PlayerDead = true;
  // The rock needs a frame to notice the death, so its resting height is read only after this one.
  run.frame();
  float y = p.object->transform().position().y;
  run.run(0.5);
  EXPECT_EQ(rock.speed2, 0);
  EXPECT_EQ(p.object->transform().position().y, y);
}

// Sizes 0.4 and 0.39 sit on either side of the step between large and small fire: in biome 1 the
// lifetime drops from 4.3 to 3 and the start size from 2 to 1.2. Biomes 4 and 5 share decoration
// child 3 and the speed 4.5.
INSTANTIATE_TEST_SUITE_P(Hazards, HazardsRocks,
                         testing::Values(RockCase{0, 0.5f, 4, 0.4f, 0, 0, 0},        // the opening: slow and small
                                         RockCase{1, 0.4f, 5.5f, 0.4f, 1, 4.3f, 2},  // 0.4 counts as large
                                         RockCase{1, 0.39f, 5.5f, 0.39f, 1, 3, 1.2f},
                                         RockCase{3, 0.5f, 4.5f, 0.5f, 2, 4.3f, 2},
                                         RockCase{4, 0.4f, 4.5f, 0.4f, 3, 2, 2},
                                         RockCase{5, 0.39f, 4.5f, 0.39f, 3, 1.6f, 1.2f}));

// Switching a rock on adds the current biome's decoration without removing an earlier one. The
// rock is switched off by hand here because Explode would turn its decorations off, and children 1
// and 3 would not be seen together.
TEST(HazardsRock, ReusedFromTheCaveInHellShowsBothLooks) {
  HazardRun run({{"tutv2", 0}});
  auto& gc = run.get<deepfall::GameController>();
  run.get<deepfall::JsonData>().sizeP = 0.5f;
  gc.scene = 1;
  df::GameObject& rock = place(deepfall::tag::kRock, {3, kSpawnY, 0});
  rock.setActive(false);
  gc.scene = 4;
  ASSERT_EQ(&place(deepfall::tag::kRock, {3, kSpawnY, 0}), &rock);
  EXPECT_TRUE(rock.child(1).activeSelf());
  EXPECT_TRUE(rock.child(3).activeSelf());
  EXPECT_FALSE(rock.child(0).activeSelf());
}

class HazardsRockSmash : public testing::TestWithParam<bool> {};

// The parameter is the flag passed to Explode: a smash normally adds 0.07 power (0.2 to 0.27), and
// during revive power it adds nothing. Collider and decorations must be off as soon as the call
// returns, before another frame runs.
TEST_P(HazardsRockSmash, BlowsUpAndReturnsToThePool) {
  const bool reviveTime = GetParam();
  HazardRun run({{"tutv2", 0}});
  run.get<deepfall::GameController>().scene = 1;
  run.get<deepfall::JsonData>().sizeP = 0.5f;
  df::GameObject& o = place(deepfall::tag::kRock, {3, kSpawnY, 0});
  auto& rock = *o.get<deepfall::MoveUpRocks>();
  run.frame();
  std::size_t mark = run.traceSize();
  // The power is a static value shared by all tests in the program, so a known start is set right
  // before the smash.
  deepfall::PowerBar::power = 0.2f;
  rock.Explode(reviveTime);

  EXPECT_FLOAT_EQ(deepfall::PowerBar::power, reviveTime ? 0.2f : 0.27f);
  EXPECT_FALSE(o.get<df::PolygonCollider2D>()->enabled());
  for (std::size_t child : {0u, 1u, 2u, 3u, 6u}) EXPECT_FALSE(o.child(child).activeSelf()) << child;
  EXPECT_TRUE(fired(run, mark, "rock/rockEploTrig"));
  std::vector<hazardtest::Json> sounds = run.events("sound");
  ASSERT_FALSE(sounds.empty());
  // rfind with position 0 can match only at the start, so this accepts any clip whose name begins
  // with "explo".
  EXPECT_EQ(sounds.back()["clip"].get<std::string>().rfind("explo", 0), 0u);

  // The debris keeps rising with the rock; the rock goes back to the pool 1.6 s after the smash.
  run.run(1 + kFrame);
  EXPECT_TRUE(fired(run, mark, "rock/rockBackTrig"));
  // Brackets the 1.6 s: about 1.52 s have passed after this wait and the rock must still be
  // active; the next wait brings it to about 1.63 s, when it must be gone.
  run.run(0.5);
  EXPECT_TRUE(o.activeSelf());
  run.run(0.1 + kFrame);
  EXPECT_FALSE(o.activeSelf());

  // Reuse must undo the smash, or the rock would come back without its collider and could not be
  // hit.
  ASSERT_EQ(&place(deepfall::tag::kRock, {3, kSpawnY, 0}), &o);
  EXPECT_TRUE(o.get<df::PolygonCollider2D>()->enabled());
  EXPECT_TRUE(o.child(6).activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Hazards, HazardsRockSmash, testing::Bool(),
                         [](const auto& info) { return info.param ? "DuringRevivePower" : "Normally"; });

TEST(HazardsWalls, SnapToTheShaftWallsNearTheEdges) {
  struct Case {
    float x;
    float snappedX;
  };
  // The two sides differ: on the right 1.5 already snaps, to 2.2, while on the left -2.1 stays and
  // -2.5 goes to -2.8. The last case shows that a wall already at the snapped place is left there.
  const Case cases[] = {{1.5f, 2.2f}, {-2.5f, -2.8f}, {1.4f, 1.4f}, {-2.1f, -2.1f}, {0, 0}, {2.2f, 2.2f}};
  HazardRun run({{"tutv2", 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    df::GameObject& wall = place(deepfall::tag::kSpikeWall, {c.x, kSpawnY, 0});
    EXPECT_FLOAT_EQ(wall.transform().localPosition.x, c.snappedX);
    EXPECT_FLOAT_EQ(wall.transform().localPosition.y, -3.8f);
    // Snapped or not, a wall starts at the spawn height.
    EXPECT_NEAR(wall.transform().position().y, kSpawnY, 1e-4);
    wall.setActive(false);
  }
}

// Unlike a rock, a wall pays its 0.11 power during revive power too (0.2 to 0.31). Its animator is
// on only while it breaks.
TEST(HazardsWalls, BreakEvenDuringRevivePowerAndComeBackWhole) {
  HazardRun run({{"tutv2", 0}});
  run.get<deepfall::Bird>().revivePowerTime = true;
  df::GameObject& o = place(deepfall::tag::kSpikeWall, {0, kSpawnY, 0});
  auto& wall = *o.get<deepfall::MoveUpSpikes>();
  auto* ren = o.get<df::SpriteRenderer>();
  run.frame();
  std::size_t mark = run.traceSize();
  deepfall::PowerBar::power = 0.2f;
  wall.ExplodeWall();

  EXPECT_FLOAT_EQ(deepfall::PowerBar::power, 0.31f);
  EXPECT_FALSE(o.get<df::BoxCollider2D>()->enabled());
  EXPECT_FALSE(o.get<df::EdgeCollider2D>()->enabled());
  EXPECT_TRUE(o.get<df::Animator>()->enabled());
  EXPECT_TRUE(fired(run, mark, "spikeWall/WallObExploTrig"));
  EXPECT_FLOAT_EQ(o.get<df::AudioSource>()->pitch, 1.3f);
  run.run(1 + kFrame);
  EXPECT_TRUE(fired(run, mark, "spikeWall/WallObBackTrig"));
  EXPECT_LT(ren->color.a, 0.1f);
  run.run(0.6 + kFrame);
  EXPECT_FALSE(o.activeSelf());

  ASSERT_EQ(&place(deepfall::tag::kSpikeWall, {0, kSpawnY, 0}), &o);
  // The break has faded the sprite to below 0.1 alpha, so without this reset a reused wall would
  // be nearly invisible yet still solid.
  EXPECT_STREQ(ren->spriteName(), "wallOb");
  EXPECT_EQ(ren->color.a, 1);
  EXPECT_TRUE(o.get<df::BoxCollider2D>()->enabled());
  EXPECT_TRUE(o.get<df::EdgeCollider2D>()->enabled());
  EXPECT_FALSE(o.get<df::Animator>()->enabled());

  // Only walls break.
  df::GameObject& spike = place(deepfall::tag::kSideSpike, {3, kSpawnY, 0});
  float before = deepfall::PowerBar::power;
  // Side spikes carry the same component as walls, so the call is possible on them and has to
  // change nothing.
  spike.get<deepfall::MoveUpSpikes>()->ExplodeWall();
  EXPECT_EQ(deepfall::PowerBar::power, before);
  EXPECT_TRUE(spike.activeSelf());
}

// A wall takes the ramp's value when it is switched on and keeps it. The ramp is read right after
// each placing, before a frame can raise it, which lets the later check on the first wall be
// exact.
TEST(HazardsWalls, EachKeepsTheSpeedOfItsMoment) {
  HazardRun run({{"tutv2", 0}});
  auto& gc = run.get<deepfall::GameController>();
  df::GameObject& first = place(deepfall::tag::kSpikeWall, {0, kSpawnY, 0});
  float firstSpeed = gc.secondSpikeSpeedMulti;
  run.run(2);
  df::GameObject& second = place(deepfall::tag::kSpikeWall, {0, kSpawnY, 0});
  float secondSpeed = gc.secondSpikeSpeedMulti;
  EXPECT_GT(secondSpeed, firstSpeed);

  float y1 = first.transform().position().y, y2 = second.transform().position().y;
  double t = run.gameTime();
  run.run(0.5);
  double dt = run.gameTime() - t;
  EXPECT_EQ(first.get<deepfall::MoveUpSpikes>()->speed, firstSpeed);
  EXPECT_NEAR(first.transform().position().y - y1, firstSpeed * dt, 1e-3);
  EXPECT_NEAR(second.transform().position().y - y2, secondSpeed * dt, 1e-3);
}

// The flagpole is destroyed at the end of its time, not switched off for reuse as pooled hazards
// are. The 25 s limit leaves room past the expected 20, so a late removal shows up as a wrong
// time.
TEST(HazardsFlag, RisesFromItsStartAndGoesAfterTwentySeconds) {
  HazardRun run({{"tutv2", 0}});
  auto& gc = run.get<deepfall::GameController>();
  double made = run.gameTime();
  gc.SpawnFlag();
  df::GameObject& flag = run.object("flag");
  EXPECT_EQ(flag.tag(), "Flagpole");
  EXPECT_FLOAT_EQ(flag.transform().localPosition.x, 3.5f);
  EXPECT_FLOAT_EQ(flag.transform().localPosition.y, -3.8f);
  EXPECT_NEAR(flag.transform().position().y, kSpawnY, 1e-4);
  run.run(1);
  EXPECT_GT(flag.transform().position().y, kSpawnY);

  ASSERT_TRUE(run.runUntil([&] { return flag.destroyed(); }, 25));
  EXPECT_NEAR(run.gameTime() - made, 20, 2 * kFrame);
}

// Ten minutes of waves with the shipped level data: once the pool has grown to what the busiest
// moments need, no hazard is made any more.
TEST(HazardsPool, TenMinutesOfWavesMakeNoNewHazardsOnceGrown) {
  HazardRun run({{"tutv2", 1}});
  // With the character's collider off, no hit can end the run before the ten minutes are over.
  run.get<deepfall::Bird>().gameObject().get<df::PolygonCollider2D>()->setEnabled(false);
  run.run(600);
  EXPECT_GE(run.get<deepfall::GameController>().scene, 1);
  std::vector<double> made;
  for (const hazardtest::Json& j : run.events("spawn")) {
    std::string tag = j.value("tag", "");
    if (tag == "Hazard1" || tag == "Wall Ob" || tag == "Hazard") made.push_back(j.value("gt", 0.0));
  }
  // None has slipped past the clean-up area (from y 8 up), however fast the ramps have made it;
  // one may have entered it in the last frame.
  for (const char* tag : {"Hazard1", "Wall Ob", "Hazard"})
    for (df::GameObject* o : run.engine().activeScene()->findAllWithTag(tag))
      EXPECT_LT(o->transform().position().y, 28) << tag;
  // Must stop the test when nothing was made, since back() on an empty vector is undefined. The
  // last hazard has to be made in the first half of the run, and the count of placings shows that
  // the waves really kept going.
  ASSERT_FALSE(made.empty());
  EXPECT_LT(made.back(), 300) << made.size() << " hazards made in all";
  EXPECT_GT(run.placed.size(), 200u);
}

}  // namespace

// Far past the point where the ramps carry a hazard further in a frame than the clean-up area is
// tall (some 50,000 s of play; the ramps are set there directly), every hazard still goes back to
// the pool: none rises out of reach, and the pool and the scene stop growing, so a frame costs what
// it did at the start of the run.
TEST(HazardsCleanUp, RampsFarBeyondAnyRunStillReturnEveryHazard) {
  HazardRun run({{"tutv2", 1}});
  run.get<deepfall::Bird>().gameObject().get<df::PolygonCollider2D>()->setEnabled(false);
  auto& gc = run.get<deepfall::GameController>();
  run.run(60);
  const float seconds = 80000;  // of play
  // Adds to each ramp what that much play would have added, at its own rate; the background's is
  // negative because it scrolls toward negative offsets.
  gc.speedIncrementer += seconds * gc.incrementerChangePerSecond;
  gc.secondSpikeSpeedMulti += seconds * gc.incrementerChangePerSecond * 1.3f;
  gc.bgScrollSpeedIncrementer += seconds * gc.incrementerChangePerSecond * -0.009f;
  df::Scene& scene = *run.engine().activeScene();
  // Held by reference so that each later size() sees the pool as it is then.
  const auto& pool = deepfall::ObjectPooler::SharedInstance->pooledObjects;
  // Counts the hazards in play and, on each call, also checks that none is above the reach limit.
  auto inPlay = [&] {
    std::size_t n = 0;
    for (const char* tag : {"Hazard1", "Wall Ob", "Hazard"})
      for (df::GameObject* o : scene.findAllWithTag(tag)) {
        EXPECT_LE(o->transform().position().y, deepfall::kHazardReach) << tag;
        ++n;
      }
    return n;
  };
  // Gives the pool time to grow to what the new speeds need; a baseline taken at once would count
  // that growth as a leak.
  run.run(120);
  const std::size_t pooled = pool.size(), objects = scene.objects().size(), placed = run.placed.size();
  const std::size_t rising = inPlay();
  run.run(240);
  EXPECT_GT(run.placed.size(), placed + 50) << "the waves go on";
  EXPECT_EQ(pool.size(), pooled);
  // The baseline is one instant and may fall in a lull between waves, so up to 12 hazards are
  // accepted even if fewer were rising then. The explicit type is needed because a size and a
  // plain 12 differ in type.
  EXPECT_LE(inPlay(), std::max<std::size_t>(rising, 12));
  EXPECT_LE(scene.objects().size(), objects + 12) << "coins come and go; nothing else is left behind";
}
