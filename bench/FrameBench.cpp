// What a frame of the headless game costs, held against the floor that Box2D sets.
//
// BusyFrame: a late biome (hell), the character kept alive by the surviving automatic player, with
// rocks, walls and side spikes coming up; counters: Box2D bodies in the world (enabled ones, on
// average), heap allocations and microseconds per frame, physics steps per frame.
// IdleFrame: the end-of-run menu after the character has died.
// PhysicsFloor: a bare Box2D world holding copies of the busy world's bodies and joints, moving
// as they moved there, stepped at the game's 0.02 s and put back every 60 steps; microseconds
// per step.
// BusyFrameOverFloor: both, alternated in one run in blocks of frames and steps, so that the
// ratio holds on a loaded machine: a frame's time over one bare step, and over the bare steps a
// frame takes (steps per frame times one step).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "AllocationCount.h"
#include "LiveComponent.h"
#include "app/SimDriver.h"
#include "gameflow/GameController.h"
#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kTurn = 60;  // frames or floor steps timed in one go

int enabledBodies(const b2World& world) {
  int n = 0;
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) n += b->IsEnabled();
  return n;
}

// A run with the tutorial done, played by the surviving automatic player, taken into hell and a
// minute past it, so that every pool has filled and the shaft is busy when the clock starts.
std::unique_ptr<deepfall::Simulation> busyRun(benchmark::State& state) {
  deepfall::SimOptions o;
  o.seed = 8;
  o.seconds = 1e9;
  o.bot = "survivor";
  o.prefs = {{"tutv2", 1}};
  auto sim = std::make_unique<deepfall::Simulation>(o, deepfall::gameRegistry());
  auto* gc = live<deepfall::GameController>(sim->engine());
  while (gc->scene < 4 && sim->framesRun() < 60L * 600) sim->step();
  for (int i = 0; i < 60 * 60; ++i) sim->step();
  if (gc->scene < 4) state.SkipWithError("the run never reached hell");
  return sim;
}

bool alive(deepfall::Simulation& sim) {
  auto* bird = live<deepfall::Bird>(sim.engine());
  return bird && !bird->PlayerDead;
}

// Copies of the busy world's enabled bodies, shapes and joints in a world of their own. Bodies
// that the game moves by their transforms (rocks, walls) get the velocity they moved at over the
// next physics step, so that the copies move through the broad phase as the originals do. The
// joint that ties the character to the shaft is part of what Box2D solves for those bodies.
class Floor {
 public:
  explicit Floor(deepfall::Simulation& sim) : world_(sim.engine().activeScene()->physics().box2d().GetGravity()) {
    world_.SetAllowSleeping(false);
    const b2World& game = sim.engine().activeScene()->physics().box2d();
    struct Seen {
      const b2Body* body;
      b2Vec2 at;
    };
    std::vector<Seen> before;
    for (const b2Body* b = game.GetBodyList(); b; b = b->GetNext())
      if (b->IsEnabled()) before.push_back({b, b->GetPosition()});
    double from = sim.engine().time().physicsTime;
    while (sim.engine().time().physicsTime == from) sim.step();
    auto elapsed = static_cast<float>(sim.engine().time().physicsTime - from);
    std::vector<std::pair<const b2Body*, b2Body*>> copies;
    for (const Seen& s : before) {
      const b2Body& b = *s.body;
      b2Vec2 moved = b.GetPosition() - s.at;
      b2BodyDef def;
      def.type = b.GetType();
      if (def.type == b2_staticBody && moved.LengthSquared() > 0) def.type = b2_kinematicBody;
      def.position = s.at;
      def.angle = b.GetAngle();
      def.linearVelocity = def.type == b2_dynamicBody ? b.GetLinearVelocity() : (1 / elapsed) * moved;
      if (def.type == b2_dynamicBody) def.angularVelocity = b.GetAngularVelocity();
      def.gravityScale = b.GetGravityScale();
      def.fixedRotation = b.IsFixedRotation();
      b2Body* copy = world_.CreateBody(&def);
      copies.push_back({&b, copy});
      starts_.push_back({copy, def.position, def.angle, def.linearVelocity, def.angularVelocity});
      for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.isSensor = f->IsSensor();
        copy->CreateFixture(&fd);
      }
      if (def.type == b2_dynamicBody) {
        b2MassData md;
        b.GetMassData(&md);
        copy->SetMassData(&md);
      }
      ++bodies_;
    }
    auto copyOf = [&](const b2Body* b) -> b2Body* {
      auto it = std::find_if(copies.begin(), copies.end(), [&](const auto& c) { return c.first == b; });
      return it == copies.end() ? nullptr : it->second;
    };
    for (const b2Joint* j = game.GetJointList(); j; j = j->GetNext()) {
      if (j->GetType() != e_distanceJoint) continue;
      // Box2D gives a joint's bodies only through a mutable joint; nothing is changed here.
      auto& d = const_cast<b2DistanceJoint&>(static_cast<const b2DistanceJoint&>(*j));
      b2DistanceJointDef def;
      def.bodyA = copyOf(d.GetBodyA());
      def.bodyB = copyOf(d.GetBodyB());
      if (!def.bodyA || !def.bodyB) continue;
      def.localAnchorA = d.GetLocalAnchorA();
      def.localAnchorB = d.GetLocalAnchorB();
      def.length = d.GetLength();
      def.minLength = d.GetMinLength();
      def.maxLength = d.GetMaxLength();
      def.stiffness = d.GetStiffness();
      def.damping = d.GetDamping();
      def.collideConnected = d.GetCollideConnected();
      world_.CreateJoint(&def);
      ++joints_;
    }
  }
  void step() { world_.Step(kStep, 8, 3); }
  // Puts every copy back where it started, at its first speed. Stepped on and on, the copies
  // would drift apart from anything the game has (rocks rising for minutes, the character hauled
  // by its tether), and a step of them would cost what the game never pays: the benchmarks put
  // them back every kTurn steps, outside the time they take.
  void rewind() {
    for (const Start& s : starts_) {
      s.copy->SetTransform(s.at, s.angle);
      s.copy->SetLinearVelocity(s.velocity);
      s.copy->SetAngularVelocity(s.spin);
    }
  }
  int bodies() const { return bodies_; }
  int joints() const { return joints_; }

 private:
  struct Start {
    b2Body* copy;
    b2Vec2 at;
    float angle;
    b2Vec2 velocity;
    float spin;
  };
  b2World world_;
  std::vector<Start> starts_;
  int bodies_ = 0, joints_ = 0;
};

void BusyFrame(benchmark::State& state) {
  auto sim = busyRun(state);
  const b2World& world = sim->engine().activeScene()->physics().box2d();
  long bodies = 0, samples = 0, frame = 0;
  double physicsFrom = sim->engine().time().physicsTime;
  std::uint64_t allocsFrom = alloccount::count();
  for (auto _ : state) {
    if (!sim->step()) state.SkipWithError("the run ended");
    // One frame in sixteen is counted: the count costs less than a hundredth of a frame then.
    if ((frame++ & 15) == 0) {
      bodies += enabledBodies(world);
      ++samples;
    }
  }
  if (!alive(*sim)) state.SkipWithError("the character died while the clock ran");
  auto frames = static_cast<double>(state.iterations());
  state.counters["bodies"] = samples ? static_cast<double>(bodies) / static_cast<double>(samples) : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::count() - allocsFrom) / frames;
  state.counters["us_per_frame"] =
      benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["steps_per_frame"] = (sim->engine().time().physicsTime - physicsFrom) / kStep / frames;
}
// A minute and a half of play: long enough for waves of each kind, short enough to stay in hell.
BENCHMARK(BusyFrame)->Iterations(60 * 90)->Repetitions(3)->Unit(benchmark::kMicrosecond);

void IdleFrame(benchmark::State& state) {
  deepfall::SimOptions o;
  o.seconds = 1e9;
  o.prefs = {{"tutv2", 1}};
  deepfall::Simulation sim(o, deepfall::gameRegistry());
  // Nobody plays: the pursuer comes down, the character dies and the end menu opens.
  while (alive(sim) && sim.framesRun() < 60L * 300) sim.step();
  for (int i = 0; i < 60 * 10; ++i) sim.step();
  if (alive(sim)) state.SkipWithError("the character never died");
  std::uint64_t allocsFrom = alloccount::count();
  for (auto _ : state)
    if (!sim.step()) state.SkipWithError("the run ended");
  auto frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::count() - allocsFrom) / frames;
  state.counters["us_per_frame"] =
      benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

// Timed in turns of kTurn steps; the copies are put back between turns.
void PhysicsFloor(benchmark::State& state) {
  auto sim = busyRun(state);
  Floor floor(*sim);
  double seconds = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kTurn; ++i) floor.step();
    double turn = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(turn);
    seconds += turn;
    floor.rewind();
  }
  state.counters["bodies"] = floor.bodies();
  state.counters["joints"] = floor.joints();
  state.counters["us_per_step"] = 1e6 * seconds / static_cast<double>(state.iterations() * kTurn);
}
BENCHMARK(PhysicsFloor)->UseManualTime()->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The busy frame and the floor in turns of 60 frames and 60 steps, each timed on its own.
void BusyFrameOverFloor(benchmark::State& state) {
  auto sim = busyRun(state);
  Floor floor(*sim);
  double frameSeconds = 0, stepSeconds = 0, physicsFrom = sim->engine().time().physicsTime;
  long frames = 0, steps = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kTurn; ++i) sim->step();
    Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kTurn; ++i) floor.step();
    Clock::time_point t2 = Clock::now();
    floor.rewind();
    frameSeconds += std::chrono::duration<double>(t1 - t0).count();
    stepSeconds += std::chrono::duration<double>(t2 - t1).count();
    frames += kTurn;
    steps += kTurn;
  }
  if (!alive(*sim)) state.SkipWithError("the character died while the clock ran");
  double usFrame = 1e6 * frameSeconds / static_cast<double>(frames);
  double usStep = 1e6 * stepSeconds / static_cast<double>(steps);
  double stepsPerFrame = (sim->engine().time().physicsTime - physicsFrom) / kStep / static_cast<double>(frames);
  state.counters["us_per_frame"] = usFrame;
  state.counters["us_per_floor_step"] = usStep;
  state.counters["steps_per_frame"] = stepsPerFrame;
  state.counters["frame_over_step"] = usFrame / usStep;
  state.counters["frame_over_its_steps"] = usFrame / (usStep * stepsPerFrame);
  state.counters["bodies"] = floor.bodies();
  state.counters["joints"] = floor.joints();
}
BENCHMARK(BusyFrameOverFloor)->Iterations(90)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
