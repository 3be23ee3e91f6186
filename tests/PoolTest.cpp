// The object pool: filling in row order, handing out the earliest free instance of a tag, growing
// by the first row that may, and the soul effect that gives itself back.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "hazards/ObjectPooler.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "scenery/ScriptPART.h"

namespace {

using coretest::EngineHarness;
using deepfall::ObjectPooler;
using deepfall::ObjectPoolItem;

// A template whose root is named `name` (so that a test can tell rows apart) and carries `tag`.
df::Template thing(std::string name, std::string tag, df::Vec3 at = {}) {
  return [=](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = s.create(name, tag);
    o.transform().localPosition = at;
    o.transform().localRotation = 30;
    return o;
  };
}

ObjectPoolItem row(std::string name, std::string tag, int amount, bool expand = true) {
  return {thing(name, tag), amount, expand, tag};
}

// A scene holding only a pool with `rows`; the pool fills before the first frame.
class PoolScene {
 public:
  explicit PoolScene(std::vector<ObjectPoolItem> rows)
      : harness_([this, rows](EngineHarness&, df::Scene& s) {
          pool_ = &s.create("ObjectPooler").add<ObjectPooler>();
          pool_->itemsToPool = rows;
        }) {
    harness_.frames(1);
  }

  ObjectPooler& pool() { return *pool_; }
  EngineHarness& harness() { return harness_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (df::GameObject* o : pool_->pooledObjects) out.push_back(o->name());
    return out;
  }

 private:
  ObjectPooler* pool_ = nullptr;
  EngineHarness harness_;
};

TEST(PoolFill, MakesEveryRowInOrderInactiveAtTheTemplatesPlacement) {
  std::vector<ObjectPoolItem> rows{row("rockA", "Hazard1", 2), row("wall", "Wall Ob", 1), row("rockB", "Hazard1", 1)};
  rows[1].objectToPool = thing("wall", "Wall Ob", {1.5f, -2, 0});
  PoolScene scene(rows);

  EXPECT_EQ(ObjectPooler::SharedInstance, &scene.pool());
  EXPECT_EQ(scene.names(), (std::vector<std::string>{"rockA", "rockA", "wall", "rockB"}));
  for (df::GameObject* o : scene.pool().pooledObjects) {
    EXPECT_FALSE(o->activeSelf()) << o->name();
    EXPECT_EQ(o->parent(), nullptr);
  }
  const df::Transform& wall = scene.pool().pooledObjects[2]->transform();
  EXPECT_EQ(wall.localPosition.x, 1.5f);
  EXPECT_EQ(wall.localPosition.y, -2);
  EXPECT_EQ(wall.localRotation, 30);
  EXPECT_EQ(scene.harness().events("spawn").size(), 4u);
  EXPECT_TRUE(scene.harness().events("log").empty());
}

TEST(PoolRequest, HandsOutTheEarliestFreeInstanceOfThatTagOnly) {
  PoolScene scene({row("rockA", "Hazard1", 2), row("soul", "Soul Effect", 1, false), row("rockB", "Hazard1", 1)});
  ObjectPooler& pool = scene.pool();
  const std::vector<df::GameObject*> made = pool.pooledObjects;

  df::GameObject* first = pool.GetPooledObject("Hazard1");
  ASSERT_EQ(first, made[0]);
  EXPECT_FALSE(first->activeSelf());                  // the pool never activates anything
  EXPECT_EQ(pool.GetPooledObject("Hazard1"), first);  // still free until the caller activates it
  first->setActive(true);
  EXPECT_EQ(pool.GetPooledObject("Hazard1"), made[1]);
  made[1]->setActive(true);
  EXPECT_EQ(pool.GetPooledObject("Hazard1"), made[3]);  // a later row of the same tag

  // Given back by deactivation, it is the first free one again at once.
  first->setActive(false);
  EXPECT_EQ(pool.GetPooledObject("Hazard1"), first);

  // Only rocks are free now: a soul request gets nothing rather than a rock. Tags compare exactly.
  made[2]->setActive(true);
  for (const char* other : {"Soul Effect", "hazard1", "Hazard", ""})
    EXPECT_EQ(pool.GetPooledObject(other), nullptr) << other;
  EXPECT_EQ(pool.pooledObjects.size(), made.size());
}

struct GrowCase {
  const char* name;
  std::vector<ObjectPoolItem> rows;      // every instance made up front is taken before the request
  std::optional<std::string> grownFrom;  // the row name the new instance comes from; none: nothing
};
void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }

class PoolGrow : public testing::TestWithParam<GrowCase> {};

TEST_P(PoolGrow, TheFirstRowOfTheTagThatMayGrowMakesOneMore) {
  const GrowCase& c = GetParam();
  PoolScene scene(c.rows);
  ObjectPooler& pool = scene.pool();
  for (df::GameObject* o : pool.pooledObjects) o->setActive(true);
  const std::size_t before = pool.pooledObjects.size();

  df::GameObject* got = pool.GetPooledObject("Hazard1");
  if (!c.grownFrom) {
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(pool.pooledObjects.size(), before);
    return;
  }
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->name(), *c.grownFrom);
  EXPECT_FALSE(got->activeSelf());
  ASSERT_EQ(pool.pooledObjects.size(), before + 1);
  EXPECT_EQ(pool.pooledObjects.back(), got);

  // While that one is in use, the next request grows again; once it is back, it is reused.
  got->setActive(true);
  df::GameObject* second = pool.GetPooledObject("Hazard1");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, got);
  EXPECT_EQ(pool.pooledObjects.size(), before + 2);
  got->setActive(false);
  EXPECT_EQ(pool.GetPooledObject("Hazard1"), got);
}

INSTANTIATE_TEST_SUITE_P(
    Pool, PoolGrow,
    testing::Values(GrowCase{"EmptyRowGrowsFromNothing", {row("rock", "Hazard1", 0)}, "rock"},
                    GrowCase{"FirstRowThatMayGrow",
                             {row("wall", "Wall Ob", 1), row("fixed", "Hazard1", 1, false), row("late", "Hazard1", 0),
                              row("later", "Hazard1", 1)},
                             "late"},
                    GrowCase{"BothMayGrowFirstWins", {row("early", "Hazard1", 1), row("late", "Hazard1", 1)}, "early"},
                    GrowCase{"NoneMayGrow",
                             {row("fixedA", "Hazard1", 2, false), row("fixedB", "Hazard1", 0, false),
                              row("wall", "Wall Ob", 0)},
                             std::nullopt}),
    [](const testing::TestParamInfo<GrowCase>& i) { return std::string(i.param.name); });

// The flag is read at the request, not fixed when the pool fills.
TEST(PoolGrow, FollowsTheExpandFlagAsItIsNow) {
  PoolScene scene({row("rock", "Hazard1", 1, false)});
  ObjectPooler& pool = scene.pool();
  pool.pooledObjects[0]->setActive(true);
  EXPECT_EQ(pool.GetPooledObject("Hazard1"), nullptr);
  pool.itemsToPool[0].shouldExpand = true;
  EXPECT_NE(pool.GetPooledObject("Hazard1"), nullptr);
}

TEST(PoolRows, AMisnamedOrEmptyRowIsReportedOnceAndPooledUnderItsRealTag) {
  std::vector<ObjectPoolItem> rows{row("rock", "Hazard1", 1), row("spike", "Hazard", 0), row("none", "Hazard", 2)};
  rows[0].tag = "Hazard 1";  // a typo in the configuration
  rows[2].objectToPool = nullptr;
  PoolScene scene(rows);
  ObjectPooler& pool = scene.pool();

  std::vector<df::Json> logs = scene.harness().events("log");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0]["msg"],
            "ObjectPooler: row 0 says tag \"Hazard 1\" but its template makes \"Hazard1\"; pooling it under "
            "\"Hazard1\"");
  EXPECT_EQ(logs[1]["msg"], "ObjectPooler: row 2 (tag \"Hazard\") has no template; nothing made");

  EXPECT_EQ(pool.GetPooledObject("Hazard1"), pool.pooledObjects[0]);
  EXPECT_EQ(pool.GetPooledObject("Hazard 1"), nullptr);
  pool.pooledObjects[0]->setActive(true);
  df::GameObject* grown = pool.GetPooledObject("Hazard1");  // the corrected row grows
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->name(), "rock");
  for (int i = 0; i < 3; ++i) {
    df::GameObject* spike = pool.GetPooledObject("Hazard");
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(spike->name(), "spike");
    spike->setActive(true);
  }
  EXPECT_EQ(scene.harness().events("log").size(), 2u);
}

// A pooled effect with ScriptPART gives itself back after 1.2 s of game time, each time it is shown.
TEST(PoolSoulEffect, SwitchesItselfOffAfterItsTimeInGameTime) {
  ObjectPoolItem soul{[](df::Scene& s) -> df::GameObject& {
                        df::GameObject& o = s.create("soul", "Soul Effect");
                        o.add<deepfall::ScriptPART>();
                        return o;
                      },
                      1, false, "Soul Effect"};
  PoolScene scene({soul});
  EngineHarness& h = scene.harness();
  ObjectPooler& pool = scene.pool();
  df::GameObject* effect = pool.GetPooledObject("Soul Effect");
  ASSERT_NE(effect, nullptr);
  h.frames(120);  // lying in the pool does not count

  for (float timeScale : {1.0f, 0.5f}) {
    SCOPED_TRACE(timeScale);
    h.time().timeScale = timeScale;
    effect->setActive(true);
    const double shownAt = h.time().time;
    while (effect->activeSelf() && h.time().time - shownAt < 5) h.frames(1);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_NEAR(h.time().time - shownAt, 1.2, 1.0 / 60 * timeScale + 1e-6);
    EXPECT_EQ(pool.GetPooledObject("Soul Effect"), effect);
  }
}

}  // namespace
