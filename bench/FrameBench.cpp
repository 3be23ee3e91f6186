// What a frame of the headless game costs, held against the floor that Box2D sets.
//
// BusyFrame: a late biome (hell), the character kept alive, with rocks, walls and side spikes
// coming up; counters: Box2D bodies in the world (enabled ones, on average), heap allocations and
// microseconds per frame, physics steps per frame. The surviving automatic player plays the run
// first and its moves are noted; the timed run does those moves again with no bot, so that the
// frames timed are the game's alone. The replay must be the same game: same frames, the same
// state at the start and at the end of the stretch, the character alive in hell.
// bot_us_per_frame: what the surviving player's planning cost per frame while it played the
// stretch, for the record.
// IdleFrame: the end-of-run menu after the character has died.
// PhysicsFloor: a bare Box2D world holding copies of the busy world's bodies and joints, moving
// as they moved there, stepped at the game's 0.02 s and put back every 60 steps; microseconds
// per step.
// BusyFrameOverFloor: both, alternated in one run in blocks of frames and steps, so that the
// ratio holds on a loaded machine: a frame's time over one bare step, and over the bare steps a
// frame takes (steps per frame times one step). With tether:0 the floor leaves out the joint
// that ties the character to the shaft.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCount.h"
#include "LiveComponent.h"
#include "app/bots/Bots.h"
#include "app/replays/Replay.h"
#include "app/simulator/SimDriver.h"
#include "gameflow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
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

constexpr std::uint64_t kSeed = 8;
// A minute and a half of play: long enough for waves of each kind, short enough to stay in hell.
constexpr long kStretch = 60 * 90;

const b2World& world(deepfall::Simulation& sim) { return sim.engine().activeScene()->physics().box2d(); }

bool alive(deepfall::Simulation& sim) {
  auto* bird = live<deepfall::Bird>(sim.engine());
  return bird && !bird->PlayerDead;
}

int biome(deepfall::Simulation& sim) { return live<deepfall::GameController>(sim.engine())->scene; }

// The busy run: the tutorial done, no bot of its own (the benchmarks give it one).
deepfall::SimOptions busyOptions() {
  deepfall::SimOptions o;
  o.seed = kSeed;
  o.seconds = 1e9;
  o.prefs = {{"tutv2", 1}};
  return o;
}

// One thing the surviving player did to a frame's input.
struct Move {
  enum class Kind : std::uint8_t { Tilt, Tap, Swipe, Press, Hold };
  long frame = 0;
  Kind kind = Kind::Tilt;
  float x = 0, y = 0;
  bool down = false;
  std::string control;
};

// The surviving automatic player, as `--bot survivor` makes it, with its moves noted as it makes
// them and, while `timing` is set, the time it takes to decide them.
class NotedSurvivor : public deepfall::Bot {
 public:
  explicit NotedSurvivor(std::vector<Move>& moves) : moves_(moves) {
    deepfall::SimOptions o = busyOptions();
    bot_ = deepfall::makeBot("survivor", o.seed, o.screenWidth, o.screenHeight);
  }
  void act(long frame, double realTime, df::Engine& engine, Actions& actions) override {
    Noting noting(frame, actions, moves_);
    if (!timing) return bot_->act(frame, realTime, engine, noting);
    Clock::time_point t0 = Clock::now();
    bot_->act(frame, realTime, engine, noting);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }

  bool timing = false;
  double seconds = 0;
  long frames = 0;

 private:
  struct Noting : Actions {
    Noting(long f, Actions& a, std::vector<Move>& m) : frame(f), to(a), moves(m) {}
    void tilt(float x) override {
      note(Move::Kind::Tilt, x);
      to.tilt(x);
    }
    void tap(float x, float y) override {
      note(Move::Kind::Tap, x, y);
      to.tap(x, y);
    }
    void swipe(float dx) override {
      note(Move::Kind::Swipe, dx);
      to.swipe(dx);
    }
    void press(const std::string& control) override {
      note(Move::Kind::Press).control = control;
      to.press(control);
    }
    void hold(bool down) override {
      note(Move::Kind::Hold).down = down;
      to.hold(down);
    }
    Move& note(Move::Kind kind, float x = 0, float y = 0) {
      Move& m = moves.emplace_back();
      m.frame = frame;
      m.kind = kind;
      m.x = x;
      m.y = y;
      return m;
    }
    long frame;
    Actions& to;
    std::vector<Move>& moves;
  };
  std::unique_ptr<deepfall::Bot> bot_;
  std::vector<Move>& moves_;
};

// Makes the noted moves again, each before the frame it was made for, deciding nothing.
class Replayed : public deepfall::Bot {
 public:
  explicit Replayed(std::vector<Move> moves) : moves_(std::move(moves)) {}
  void act(long frame, double, df::Engine&, Actions& actions) override {
    for (; next_ < moves_.size() && moves_[next_].frame == frame; ++next_) {
      const Move& m = moves_[next_];
      switch (m.kind) {
        case Move::Kind::Tilt:
          actions.tilt(m.x);
          break;
        case Move::Kind::Tap:
          actions.tap(m.x, m.y);
          break;
        case Move::Kind::Swipe:
          actions.swipe(m.x);
          break;
        case Move::Kind::Press:
          actions.press(m.control);
          break;
        case Move::Kind::Hold:
          actions.hold(m.down);
          break;
      }
    }
  }

 private:
  std::vector<Move> moves_;
  std::size_t next_ = 0;
};

// Plays the busy run with `bot` into hell and a minute past it, so that every pool has filled and
// the shaft is busy.
std::unique_ptr<deepfall::Simulation> inHell(benchmark::State& state, std::unique_ptr<deepfall::Bot> bot) {
  auto sim = std::make_unique<deepfall::Simulation>(busyOptions(), deepfall::gameRegistry());
  sim->setBot(std::move(bot));
  auto* gc = live<deepfall::GameController>(sim->engine());
  while (gc->scene < 4 && sim->framesRun() < 60L * 600) sim->step();
  for (int i = 0; i < 60 * 60; ++i) sim->step();
  if (gc->scene < 4) state.SkipWithError("the run never reached hell");
  return sim;
}

// The busy stretch, kStretch frames from a minute past reaching hell, played twice: first by the
// surviving player, whose moves are noted, then again from those moves with no bot at all. `sim`
// is the second run, stopped where the stretch starts, for the benchmark to time. `atStart` sees
// the first run there, before it plays the stretch.
struct BusyStretch {
  std::unique_ptr<deepfall::Simulation> sim;
  int bodies = 0;  // enabled at the stretch's start
  long end = 0;    // the frame the stretch ends before
  std::uint64_t endState = 0;
  int biome = 0;
  double botMicroseconds = 0;  // per frame of the stretch
};

BusyStretch busyStretch(benchmark::State& state, const std::function<void(deepfall::Simulation&)>& atStart = {}) {
  BusyStretch run;
  std::vector<Move> moves;
  moves.reserve(1 << 17);
  auto noted = std::make_unique<NotedSurvivor>(moves);
  NotedSurvivor& survivor = *noted;
  auto played = inHell(state, std::move(noted));
  if (state.error_occurred()) return run;
  long start = played->framesRun();
  std::uint64_t startState = deepfall::stateHash(played->engine());
  run.bodies = enabledBodies(world(*played));
  survivor.timing = true;
  if (atStart) atStart(*played);
  while (played->framesRun() < start + kStretch) played->step();
  survivor.timing = false;
  run.end = played->framesRun();
  run.endState = deepfall::stateHash(played->engine());
  run.biome = biome(*played);
  run.botMicroseconds = 1e6 * survivor.seconds / static_cast<double>(survivor.frames);
  if (!alive(*played) || run.biome < 4) {
    state.SkipWithError("the survivor did not stay alive in hell through the stretch");
    return run;
  }
  played.reset();

  run.sim = std::make_unique<deepfall::Simulation>(busyOptions(), deepfall::gameRegistry());
  run.sim->setBot(std::make_unique<Replayed>(std::move(moves)));
  while (run.sim->framesRun() < start) run.sim->step();
  if (deepfall::stateHash(run.sim->engine()) != startState || enabledBodies(world(*run.sim)) != run.bodies)
    state.SkipWithError("the replayed run does not reach the survivor's game at the stretch's start");
  return run;
}

// After the clock: the timed frames were the whole stretch and came to the survivor's game.
void checkSameGame(benchmark::State& state, BusyStretch& run) {
  deepfall::Simulation& sim = *run.sim;
  if (sim.framesRun() != run.end)
    state.SkipWithError("the timed frames were not the stretch the survivor played");
  else if (!alive(sim))
    state.SkipWithError("the character died while the clock ran");
  else if (biome(sim) != run.biome || deepfall::stateHash(sim.engine()) != run.endState)
    state.SkipWithError("the replayed run parted from the survivor's game");
}

// Copies of the busy world's enabled bodies, shapes and joints in a world of their own. Bodies
// that the game moves by their transforms (rocks, walls) get the velocity they moved at over the
// next physics step, so that the copies move through the broad phase as the originals do. The
// joint that ties the character to the shaft is part of what Box2D solves for those bodies; with
// `tether` false it is left out.
class Floor {
 public:
  Floor(deepfall::Simulation& sim, bool tether) : world_(sim.engine().activeScene()->physics().box2d().GetGravity()) {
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
    for (const b2Joint* j = tether ? game.GetJointList() : nullptr; j; j = j->GetNext()) {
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
  BusyStretch run = busyStretch(state);
  if (state.error_occurred()) return;
  deepfall::Simulation& sim = *run.sim;
  const b2World& busy = world(sim);
  long bodies = 0, samples = 0, frame = 0;
  double physicsFrom = sim.engine().time().physicsTime;
  std::uint64_t allocsFrom = alloccount::count();
  for (auto _ : state) {
    if (!sim.step()) state.SkipWithError("the run ended");
    // One frame in sixteen is counted: the count costs less than a hundredth of a frame then.
    if ((frame++ & 15) == 0) {
      bodies += enabledBodies(busy);
      ++samples;
    }
  }
  auto frames = static_cast<double>(state.iterations());
  state.counters["bodies"] = samples ? static_cast<double>(bodies) / static_cast<double>(samples) : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::count() - allocsFrom) / frames;
  state.counters["us_per_frame"] =
      benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["steps_per_frame"] = (sim.engine().time().physicsTime - physicsFrom) / kStep / frames;
  state.counters["bot_us_per_frame"] = run.botMicroseconds;
  checkSameGame(state, run);
}
BENCHMARK(BusyFrame)->Iterations(kStretch)->Repetitions(3)->Unit(benchmark::kMicrosecond);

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
  deepfall::SimOptions o = busyOptions();
  auto sim = inHell(state, deepfall::makeBot("survivor", o.seed, o.screenWidth, o.screenHeight));
  if (state.error_occurred()) return;
  Floor floor(*sim, true);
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

// The busy frame and the floor in turns of 60 frames and 60 steps, each timed on its own. The
// floor is built from the survivor's run where the stretch starts.
void BusyFrameOverFloor(benchmark::State& state) {
  std::unique_ptr<Floor> floor;
  BusyStretch run = busyStretch(
      state, [&](deepfall::Simulation& played) { floor = std::make_unique<Floor>(played, state.range(0) != 0); });
  if (state.error_occurred()) return;
  if (floor->bodies() != run.bodies) {
    state.SkipWithError("the floor does not hold the busy world's bodies");
    return;
  }
  deepfall::Simulation& sim = *run.sim;
  double frameSeconds = 0, stepSeconds = 0, physicsFrom = sim.engine().time().physicsTime;
  long frames = 0, steps = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kTurn; ++i) sim.step();
    Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kTurn; ++i) floor->step();
    Clock::time_point t2 = Clock::now();
    floor->rewind();
    frameSeconds += std::chrono::duration<double>(t1 - t0).count();
    stepSeconds += std::chrono::duration<double>(t2 - t1).count();
    frames += kTurn;
    steps += kTurn;
  }
  double usFrame = 1e6 * frameSeconds / static_cast<double>(frames);
  double usStep = 1e6 * stepSeconds / static_cast<double>(steps);
  double stepsPerFrame = (sim.engine().time().physicsTime - physicsFrom) / kStep / static_cast<double>(frames);
  state.counters["us_per_frame"] = usFrame;
  state.counters["us_per_floor_step"] = usStep;
  state.counters["steps_per_frame"] = stepsPerFrame;
  state.counters["frame_over_step"] = usFrame / usStep;
  state.counters["frame_over_its_steps"] = usFrame / (usStep * stepsPerFrame);
  state.counters["bodies"] = floor->bodies();
  state.counters["joints"] = floor->joints();
  state.counters["bot_us_per_frame"] = run.botMicroseconds;
  checkSameGame(state, run);
}
BENCHMARK(BusyFrameOverFloor)
    ->ArgName("tether")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kStretch / kTurn)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
