// The replay's state hash walks what a snapshot shows: the same state gives the same number, and a
// change of any one value that a snapshot shows (every plain field of every component and every
// static field, the clocks, the character's place) changes it, and putting it back restores it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/driver/Snapshot.h"
#include "app/simulator/SimDriver.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

float nudged(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }

// Changes the field by the least step of its type, checks the hash, and puts it back.
void expectSeen(df::Engine& engine, StateHasher& hash, std::uint64_t before, const df::Field& f, df::Component* c,
                const std::string& where) {
  auto check = [&](auto& v, auto changed) {
    auto kept = v;
    v = changed;
    EXPECT_NE(hash(engine), before) << where << f.name << " changed, the hash did not";
    v = kept;
    EXPECT_EQ(hash(engine), before) << where << f.name << " put back, the hash did not come back";
  };
  switch (f.type) {
    case df::FieldType::Bool:
      return check(f.value<bool>(c), !f.value<bool>(c));
    case df::FieldType::Int:
      return check(f.value<int>(c), f.value<int>(c) + 1);
    case df::FieldType::Float:
      return check(f.value<float>(c), nudged(f.value<float>(c)));
    case df::FieldType::Text:
      return check(f.value<std::string>(c), f.value<std::string>(c) + "!");
    case df::FieldType::Vec2:
      return check(f.value<df::Vec2>(c), df::Vec2{f.value<df::Vec2>(c).x, nudged(f.value<df::Vec2>(c).y)});
    case df::FieldType::Vec3:
      return check(f.value<df::Vec3>(c),
                   df::Vec3{f.value<df::Vec3>(c).x, f.value<df::Vec3>(c).y, nudged(f.value<df::Vec3>(c).z)});
    case df::FieldType::Reference:
      return;
  }
}

TEST(StateHash, EveryValueASnapshotShowsIsInTheHash) {
  SimOptions options;
  options.seconds = 1e9;
  options.bot = "wobble";
  options.prefs = {{"tutv2", 1}};
  Simulation sim(options, gameRegistry());
  ASSERT_FALSE(sim.failed()) << sim.error();
  for (int i = 0; i < 60 * 20; ++i) ASSERT_TRUE(sim.step());
  df::Engine& engine = sim.engine();
  StateHasher hash;
  const std::uint64_t before = hash(engine);
  EXPECT_EQ(hash(engine), before) << "the same state, another number";
  EXPECT_EQ(stateHash(engine), before) << "a hasher of its own gives another number";

  int seen = 0;
  for (df::Component* c : engine.activeScene()->components()) {
    if (c->gameObject().destroyed()) continue;
    const std::string where = std::string(c->className()) + " on '" + c->gameObject().name() + "': ";
    // Only what the snapshot lists: one component of its class, or one of its class on its object.
    df::Json state = snapshotState(engine);
    for (const df::Field& f : c->fields()) {
      if (!f.shown() || f.type == df::FieldType::Reference) continue;
      std::string single = std::string(c->className()) + "." + f.name;
      std::string named = std::string(c->className()) + "@" + c->gameObject().name() + "." + f.name;
      if (!state.contains(single) && !state.contains(named)) continue;
      expectSeen(engine, hash, before, f, c, where);
      ++seen;
    }
  }
  for (const df::Field& f : engine.registry().statics) {
    if (f.type == df::FieldType::Reference) continue;
    expectSeen(engine, hash, before, f, nullptr, "static ");
    ++seen;
  }
  EXPECT_GT(seen, 100) << "few fields were looked at";

  double& clock = engine.time().time;
  clock += 1e-9;
  EXPECT_NE(hash(engine), before) << "the game clock";
  clock -= 1e-9;
  df::Vec3& place = engine.activeScene()->findWithTag("Player")->transform().localPosition;
  const df::Vec3 kept = place;
  place.x = nudged(place.x);
  EXPECT_NE(hash(engine), before) << "the character's place";
  place = kept;
  EXPECT_EQ(hash(engine), before);
}

}  // namespace
}  // namespace deepfall
