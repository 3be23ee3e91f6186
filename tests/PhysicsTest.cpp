/*
 * Builds small scenes in code and checks how the df engine's 2D physics moves bodies, shapes and
 * joints and how it reports contacts and triggers. PhysicsScene registers a build function as
 * scene 0, loads it and hands the engine frame times computed from a running count. During those
 * frames EventRecorder components append what they hear to a Log owned by the test, and
 * StepCounter components run test code inside physics steps. The test then compares the whole Log,
 * order included, and reads positions and speeds through pointers the build function filled in.
 * Locals captured by the build function or the hooks are declared before the PhysicsScene, so they
 * outlive the engine that uses them. Tests with a table of cases make a fresh PhysicsScene for
 * each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace {

using df::BodyType;
using df::BoxCollider2D;
using df::GameObject;
using df::Rigidbody2D;
using df::Scene;
using Log = std::vector<std::string>;

// Writes the physics events its object gets as "label event other", and can act on them.
class EventRecorder : public df::Component {
 public:
  // An empty label falls back to the owner's name. An explicit one tells two recorders on the same
  // object apart, as "GroundOff" does beside "Ground".
  EventRecorder(GameObject& owner, Log& log, std::string label = "")
      : Component(owner), log_(log), label_(label.empty() ? owner.name() : std::move(label)) {}

  void onContactBegin(const df::Contact& c) override {
    // Three names are kept because the object told of a contact need not hold the collider. A
    // body's object hears of contacts made by shapes on its children, so own= can differ from the
    // label.
    log_.push_back(label_ + " contact " + c.other->name() + " own=" + c.ownCollider->gameObject().name() +
                   " theirs=" + c.otherCollider->gameObject().name());
    // The hook runs after the line is written, so an event stays in the log even when its hook
    // disables or destroys the objects concerned. An unset hook tests false and is skipped.
    if (whenContact) whenContact(c);
  }
  void onTriggerEnter(df::Collider2D& other) override {
    log_.push_back(label_ + " enter " + other.gameObject().name());
    if (whenEnter) whenEnter(other);
  }
  void onTriggerExit(df::Collider2D& other) override { log_.push_back(label_ + " exit " + other.gameObject().name()); }

  std::function<void(const df::Contact&)> whenContact;
  std::function<void(df::Collider2D&)> whenEnter;

 private:
  // Held by reference, so the Log must outlive the scene. The tests declare it before their
  // PhysicsScene, and locals are destroyed in reverse order.
  Log& log_;
  std::string label_;
};

// Runs a code-built scene, call by call, at 60 frames per second.
class PhysicsScene {
 public:
  // Takes the build function by value and moves it into the registry. Frame 0 is run here, so
  // later calls to frames() start at 1/60 s.
  explicit PhysicsScene(std::function<void(Scene&)> build) {
    df::GameRegistry registry;
    registry.scenes.push_back({0, "physics", std::move(build)});
    engine_ = std::make_unique<df::Engine>(df::EngineConfig{}, std::move(registry));
    // Set before loadScene so that messages logged during loading are caught too. The lambda keeps
    // this, so a PhysicsScene must stay where it was constructed.
    engine_->log().setEcho([this](const std::string& line) { logLines.push_back(line); });
    engine_->loadScene(0);
    frames(1);
  }
  void frames(int count) {
    // Times are absolute and come from a count that carries on between calls, so rounding errors
    // do not add up. After the constructor's frame at 0, frames(30) runs 1/60 to 30/60 and ends at
    // 0.5 s.
    for (int i = 0; i < count; ++i) engine_->frame(static_cast<double>(next_++) / 60.0);
  }
  Scene& scene() { return *engine_->activeScene(); }

  // Declared before engine_, so it is destroyed after it: a line echoed while the engine shuts
  // down still has a live vector to go to.
  Log logLines;  // what the engine wrote to its log

 private:
  int next_ = 0;
  std::unique_ptr<df::Engine> engine_;
};

// Counts the physics steps its scene has run.
class StepCounter : public df::Component {
 public:
  using Component::Component;
  void onPhysicsStep() override {
    // Counted before the hook runs, so eachStep sees 1 during the first step.
    ++steps;
    if (eachStep) eachStep();
  }
  int steps = 0;
  std::function<void()> eachStep;
};

// The box is 20 wide and 1 high around the origin, so its top is at y = 0.5. With no Rigidbody2D
// added, it acts as static ground.
GameObject& makeGround(Scene& s, Log& log) {
  GameObject& ground = s.create("Ground");
  ground.add<BoxCollider2D>(df::Vec2{20, 1});
  ground.add<EventRecorder>(log);
  return ground;
}

TEST(PhysicsBodies, FallingBodyRestsOnStaticBoxAndBothSidesHearOfItOnce) {
  Log log;
  GameObject* crate = nullptr;
  PhysicsScene world([&](Scene& s) {
    GameObject& ground = makeGround(s, log);
    // Even a switched-off component hears of contacts.
    ground.add<EventRecorder>(log, "GroundOff").setEnabled(false);
    crate = &s.create("Crate");
    crate->transform().localPosition = {0, 5, 0};
    crate->add<Rigidbody2D>().setFreezeRotation(true);
    crate->add<EventRecorder>(log);
    // The shape sits on a child, twice as tall by its scale; it belongs to the crate's body.
    GameObject& shape = s.create("CrateShape", "Untagged", crate);
    shape.transform().localScale = {1, 2, 1};
    shape.add<BoxCollider2D>();
    shape.add<EventRecorder>(log);
  });

  world.frames(30);  // half a second of free fall: 5 - 9.81 / 8
  EXPECT_NEAR(crate->transform().position().y, 3.77f, 0.1f);
  // By now the crate's bottom is near 3.77 - 1 = 2.77, well above the ground's top at 0.5, so no
  // contact may have been reported.
  EXPECT_TRUE(log.empty());

  world.frames(150);
  // The resting height is the ground's top plus half the scaled shape: 0.5 + 2 / 2 = 1.5.
  EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.03f);
  EXPECT_NEAR(crate->transform().position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(crate->get<Rigidbody2D>()->velocity().y, 0.0f, 1e-3f);
  // The order is part of the check: the ground's side comes first, then the crate's. Within the
  // crate's side the object holding the collider hears before the object holding the body. One
  // line per recorder shows that resting for many steps does not repeat the event.
  EXPECT_EQ(log, (Log{"Ground contact CrateShape own=Ground theirs=CrateShape",
                      "GroundOff contact CrateShape own=Ground theirs=CrateShape",
                      "CrateShape contact Ground own=CrateShape theirs=Ground",
                      "Crate contact Ground own=CrateShape theirs=Ground"}));

  // Reshaping a resting crate keeps its contact: nothing begins again.
  crate->child(0).transform().localScale = {1.5f, 2, 1};
  world.frames(30);
  // The count is still the four lines from the landing, so rebuilding the shape ended no pair and
  // began none.
  EXPECT_EQ(log.size(), 4u);
}

TEST(PhysicsBodies, CollidersMoveBetweenBodiesWithoutEndingTheirPairs) {
  Log log;
  GameObject *crate = nullptr, *lid = nullptr;
  Rigidbody2D* rb = nullptr;
  PhysicsScene world([&](Scene& s) {
    GameObject& zone = s.create("Zone");
    // The zone reaches from y = -20 to 20, so the crate stays inside it for the whole fall and an
    // exit in the log could only come from a change of body.
    zone.add<BoxCollider2D>(df::Vec2{4, 40}).isTrigger = true;
    zone.add<EventRecorder>(log);
    crate = &s.create("Crate");
    // Its collider comes before its body, as game code may add them.
    crate->add<BoxCollider2D>();
    rb = &crate->add<Rigidbody2D>();
    crate->add<EventRecorder>(log);
    lid = &s.create("Lid");
    // The zone's right edge is at x = 2, so at x = 10 the lid starts outside it and adds no event
    // until it is moved onto the crate.
    lid->transform().localPosition = {10, 0, 0};
    lid->add<BoxCollider2D>(df::Vec2{1, 0.5f});
  });
  world.frames(10);
  float fallen = crate->transform().position().y;
  EXPECT_LT(fallen, -0.05f);

  // Without its body the crate's collider stays where it is, in a static body of its own...
  rb->setEnabled(false);
  world.frames(10);
  // Compared exactly, without a tolerance: a static body must not drift at all.
  EXPECT_EQ(crate->transform().position().y, fallen);
  // ...and a body made at run time takes in the colliders below it, here a lid put on the crate
  // so that it overlaps it: as a part of the crate's body it neither touches nor holds it.
  lid->setParent(crate);
  // Set after setParent, so the value is an offset from the crate. The lid's bottom is then at 0.7
  // - 0.25 = 0.45, below the crate's top at 0.5, which gives the overlap.
  lid->transform().localPosition = {0, 0.7f, 0};
  rb->setEnabled(true);
  world.frames(10);
  EXPECT_LT(crate->transform().position().y, fallen - 0.1f);
  // The lid has no recorder, so its entry shows on the other side as a second "Crate enter Zone",
  // heard by the object that holds the body. The crate's own collider logs no exit or second
  // entry, though its body was switched off and on again.
  EXPECT_EQ(log, (Log{"Zone enter Crate", "Crate enter Zone", "Zone enter Lid", "Crate enter Zone"}));
}

TEST(PhysicsBodies, VelocitySetByGameCodeMovesTheBody) {
  struct Case {
    const char* name;
    BodyType initial;
    BodyType later;          // switched to at the first step
    bool setBeforeCreation;  // in the scene build, before the body exists
  };
  const Case cases[] = {
      {"dynamic, set before its body exists", BodyType::Dynamic, BodyType::Dynamic, true},
      {"kinematic, set while running", BodyType::Kinematic, BodyType::Kinematic, false},
      {"static switched to kinematic", BodyType::Static, BodyType::Kinematic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody2D* rb = nullptr;
    StepCounter* counter = nullptr;
    PhysicsScene world([&](Scene& s) {
      GameObject& o = s.create("Mover");
      o.transform().localPosition = {1, 1, 0};
      rb = &o.add<Rigidbody2D>(c.initial);
      // Without gravity the set velocity is the only thing that moves the dynamic case, so all
      // three cases share one expected path.
      rb->setGravityScale(0);
      o.add<df::CircleCollider2D>();
      if (c.setBeforeCreation) rb->setVelocity({2, -1});
      counter = &o.add<StepCounter>();
      // This runs long after the build function has returned. What it captures by reference (c,
      // rb, counter) lives in the loop body outside, not in the build function.
      counter->eachStep = [&] {
        if (counter->steps > 1) return;
        // The type is switched before the speed is set, so the static case is already kinematic
        // when it receives its velocity.
        rb->setBodyType(c.later);
        if (!c.setBeforeCreation) rb->setVelocity({2, -1});
      };
    });
    world.frames(60);
    // Guards the checks below, which scale with the number of steps: with hardly any steps run
    // they would pass without proving movement. One second holds about 50 steps of 0.02 s.
    ASSERT_GT(counter->steps, 40);
    // The simulated time in seconds. With 50 steps it is 1, so the mover ends at (1 + 2, 1 - 1) =
    // (3, 0). A single step moves x by 0.04, far beyond the tolerance, so a speed set in the first
    // step's hook must already count for that step.
    float travelled = 0.02f * static_cast<float>(counter->steps);
    df::Vec3 p = rb->transform().position();
    EXPECT_NEAR(p.x, 1 + 2 * travelled, 1e-3f);
    EXPECT_NEAR(p.y, 1 - travelled, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
  }
}

// The bridge only looks again at a body whose transforms changed: a move at any level above it
// must reach Box2D all the same.
TEST(PhysicsBodies, GameMovesAtAnyLevelReachTheBody) {
  using Change = std::function<void(GameObject & base, GameObject & holder, GameObject & probe)>;
  struct Case {
    const char* name;
    Change change;  // each brings the probe from (0, -5) to (5, 0)
  };
  // The probe's local (0, -5) reaches (5, 0) in three ways: by its own position, by the holder's
  // (5, 5) added to it, and by the base's quarter turn, which takes (0, -5) to (5, 0).
  const Case cases[] = {
      {"probe moved",
       [](GameObject&, GameObject&, GameObject& probe) {
         probe.transform().localPosition = {5, 0, 0};
       }},
      {"holder moved",
       [](GameObject&, GameObject& holder, GameObject&) {
         holder.transform().localPosition = {5, 5, 0};
       }},
      {"base turned", [](GameObject& base, GameObject&, GameObject&) { base.transform().localRotation = 90; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    GameObject *base = nullptr, *holder = nullptr, *probe = nullptr;
    PhysicsScene world([&](Scene& s) {
      GameObject& zone = s.create("Zone");
      zone.transform().localPosition = {5, 0, 0};
      zone.add<BoxCollider2D>(df::Vec2{0.5f, 0.5f}).isTrigger = true;
      zone.add<EventRecorder>(log);
      base = &s.create("Base");
      holder = &s.create("Holder", "Untagged", base);
      probe = &s.create("Probe", "Untagged", holder);
      probe->transform().localPosition = {0, -5, 0};
      probe->add<Rigidbody2D>(BodyType::Kinematic);
      probe->add<BoxCollider2D>(df::Vec2{0.5f, 0.5f});
    });
    world.frames(5);
    // Shows that the entry checked below comes from the change and not from the starting layout.
    ASSERT_TRUE(log.empty());
    c.change(*base, *holder, *probe);
    world.frames(5);
    EXPECT_EQ(log, Log{"Zone enter Probe"});
  }
}

// Game code that puts a moving body back where it stood before each step holds it there: the
// transform is back to what it was, but the body has moved since.
TEST(PhysicsBodies, BodyPutBackEachFrameStaysPut) {
  Log log;
  GameObject* mover = nullptr;
  PhysicsScene world([&](Scene& s) {
    GameObject& zone = s.create("Zone");
    zone.transform().localPosition = {2, 0, 0};
    zone.add<BoxCollider2D>(df::Vec2{0.5f, 0.5f}).isTrigger = true;
    zone.add<EventRecorder>(log);
    mover = &s.create("Mover");
    auto& rb = mover->add<Rigidbody2D>();
    rb.setGravityScale(0);
    rb.setVelocity({3, 0});
    mover->add<df::CircleCollider2D>(0.25f);
    // Runs before each step moves the body, so every step starts again from x = 0.
    mover->add<StepCounter>().eachStep = [&] { mover->transform().localPosition = {0, 0, 0}; };
  });
  world.frames(60);
  // Left alone, the mover would touch the zone: its edge is at 2 - 0.25 = 1.75, which a ball of
  // radius 0.25 reaches at x = 1.5, after half a second at speed 3.
  EXPECT_TRUE(log.empty());
  // What remains is the movement of the last step alone, 3 * 0.02 = 0.06. The put-back changes the
  // position but must leave the speed as it was.
  EXPECT_NEAR(mover->transform().position().x, 0.06f, 1e-4f);
  EXPECT_NEAR(mover->get<Rigidbody2D>()->velocity().x, 3.0f, 1e-5f);
}

TEST(PhysicsShapes, EveryShapeCatchesAFallingBall) {
  using Make = std::function<void(GameObject&)>;
  struct Case {
    const char* name;
    Make make;  // a floor whose top is at y = 0
  };
  const Case cases[] = {
      {"box",
       [](GameObject& o) {
         // Height 1 moved down by 0.5 spans y = -1 to 0.
         o.add<BoxCollider2D>(df::Vec2{4, 1}).offset = {0, -0.5f};
       }},
      {"polygon",
       [](GameObject& o) {
         o.add<df::PolygonCollider2D>(std::vector<df::Vec2>{{-2, -1}, {2, -1}, {2, 0}, {-2, 0}});
       }},
      {"edge",
       [](GameObject& o) {
         o.add<df::EdgeCollider2D>(std::vector<df::Vec2>{{-2, 0}, {0, 0}, {2, 0}});
       }},
      {"circle",
       [](GameObject& o) {
         // Radius 1 around (0, -1) puts the highest point at the origin. The ball falls at x = 0
         // and lands exactly on it, so it has no slope to roll down.
         o.add<df::CircleCollider2D>(1.0f).offset = {0, -1};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* ball = nullptr;
    PhysicsScene world([&](Scene& s) {
      c.make(s.create("Floor"));
      ball = &s.create("Ball");
      ball->transform().localPosition = {0, 2, 0};
      ball->add<Rigidbody2D>();
      ball->add<df::CircleCollider2D>(0.25f);
    });
    world.frames(120);
    // The ball's centre rests its own radius above the floor's top at y = 0. The fall of 1.75
    // takes about 0.6 s, which leaves more than a second of the run for it to settle.
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.03f);
    EXPECT_TRUE(world.logLines.empty());
  }
}

TEST(PhysicsShapes, ShapeFollowsOffsetScaleAndPlacementBelowItsBody) {
  using Change = std::function<void(GameObject & cart, GameObject & arm)>;
  struct Case {
    const char* name;
    Change change;  // each brings the arm's box to x = 5
  };
  // The arm starts at x = 0.5. Its position becomes 5, or its offset adds 4.5, or the cart's scale
  // makes it 0.5 * 10 = 5. The scale also widens the box to 5, so it then covers x = 2.5 to 7.5.
  const Case cases[] = {
      {"arm moved",
       [](GameObject&, GameObject& arm) {
         arm.transform().localPosition = {5, 0, 0};
       }},
      {"offset moved",
       [](GameObject&, GameObject& arm) {
         arm.get<BoxCollider2D>()->offset = {4.5f, 0};
       }},
      {"cart scaled",
       [](GameObject& cart, GameObject&) {
         cart.transform().localScale = {10, 1, 1};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    GameObject *cart = nullptr, *arm = nullptr;
    PhysicsScene world([&](Scene& s) {
      GameObject& zone = s.create("Zone");
      zone.transform().localPosition = {5, 0, 0};
      zone.add<BoxCollider2D>(df::Vec2{0.5f, 0.5f}).isTrigger = true;
      zone.add<EventRecorder>(log);
      cart = &s.create("Cart");
      // Kinematic and given no speed, so the cart stays at the origin and only the change can
      // bring the arm to the zone.
      cart->add<Rigidbody2D>(BodyType::Kinematic);
      arm = &s.create("Arm", "Untagged", cart);
      arm->transform().localPosition = {0.5f, 0, 0};
      arm->add<BoxCollider2D>(df::Vec2{0.5f, 0.5f});
    });
    world.frames(5);
    ASSERT_TRUE(log.empty());
    c.change(*cart, *arm);
    world.frames(10);
    EXPECT_EQ(log, Log{"Zone enter Arm"});
  }
}

TEST(PhysicsShapes, BadShapesAreReportedAndLeftOut) {
  using Make = std::function<void(GameObject&)>;
  struct Case {
    const char* name;
    Make make;
    const char* message;
  };
  using Points = std::vector<df::Vec2>;
  // The messages are compared word for word. The nine points all coincide, so that case also fixes
  // the order of the checks: the count is reported before the missing area.
  const Case cases[] = {
      {"polygon of two points",
       [](GameObject& o) {
         o.add<df::PolygonCollider2D>(Points{{0, 0}, {1, 0}});
       },
       "PolygonCollider2D on 'Bad': has 2 points where 3 to 8 are needed; the collider is left out"},
      {"polygon of nine points", [](GameObject& o) { o.add<df::PolygonCollider2D>(Points(9, df::Vec2{})); },
       "PolygonCollider2D on 'Bad': has 9 points where 3 to 8 are needed; the collider is left out"},
      {"flat polygon",
       [](GameObject& o) {
         o.add<df::PolygonCollider2D>(Points{{0, 0}, {1, 0}, {2, 0}});
       },
       "PolygonCollider2D on 'Bad': the outline has no area; the collider is left out"},
      {"box without height",
       [](GameObject& o) {
         o.add<BoxCollider2D>(df::Vec2{1, 0});
       },
       "BoxCollider2D on 'Bad': the outline has no area; the collider is left out"},
      {"edge of one point",
       [](GameObject& o) {
         o.add<df::EdgeCollider2D>(Points{{0, 0}});
       },
       "EdgeCollider2D on 'Bad': has 1 point where at least 2 are needed; the collider is left out"},
      {"circle without radius", [](GameObject& o) { o.add<df::CircleCollider2D>(0.0f); },
       "CircleCollider2D on 'Bad': radius 0 is not positive; the collider is left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* bad = nullptr;
    Log events;
    PhysicsScene world([&](Scene& s) {
      makeGround(s, events);
      bad = &s.create("Bad");
      bad->transform().localPosition = {0, 2, 0};
      bad->add<Rigidbody2D>();
      c.make(*bad);
    });
    world.frames(60);
    // Exactly one line after 60 frames: a bad shape is reported once, not again at each step.
    EXPECT_EQ(world.logLines, Log{c.message});
    // Its body, without a shape, falls through the ground.
    EXPECT_LT(bad->transform().position().y, 0.0f);
  }
}

TEST(PhysicsTriggers, StaticAreaSeesMoversEnterAndLeaveOnceOnBothSides) {
  enum class Mover { KinematicBody, MovedByTransform, KinematicTrigger };
  struct Case {
    const char* name;
    Mover mover;
  };
  const Case cases[] = {
      {"kinematic body", Mover::KinematicBody},
      {"object without a body, moved by its transform", Mover::MovedByTransform},
      {"kinematic trigger meeting the area", Mover::KinematicTrigger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    GameObject* mover = nullptr;
    PhysicsScene world([&](Scene& s) {
      GameObject& zone = s.create("Zone");
      zone.add<BoxCollider2D>(df::Vec2{2, 2}).isTrigger = true;
      zone.add<EventRecorder>(log);

      mover = &s.create("Mover");
      mover->transform().localPosition = {-4, 0, 0};
      // Only the last case makes the mover a trigger too, which checks that two triggers notice
      // each other.
      mover->add<BoxCollider2D>(df::Vec2{0.5f, 0.5f}).isTrigger = c.mover == Mover::KinematicTrigger;
      mover->add<EventRecorder>(log);
      if (c.mover == Mover::MovedByTransform) {
        auto& stepper = mover->add<StepCounter>();
        // Moves 0.08 a step, the same pace as the speed of 4 in the other cases, so one timetable
        // fits all three. The pointer is copied into the hook.
        stepper.eachStep = [m = mover] { m->transform().localPosition.x += 4 * 0.02f; };
      } else {
        mover->add<Rigidbody2D>(BodyType::Kinematic).setVelocity({4, 0});
      }
    });

    world.frames(60);  // about halfway across
    // The boxes meet at x = -1 - 0.25 = -1.25, after 2.75 / 4 = 0.69 s, and part at x = 1.25,
    // after 1.31 s. At 1 s the mover is therefore inside, and at 2 s it is out.
    EXPECT_EQ(log, (Log{"Zone enter Mover", "Mover enter Zone"}));
    world.frames(60);
    EXPECT_GT(mover->transform().position().x, 3.0f);
    // The log is not cleared in between, so this also shows that no entry was repeated while the
    // mover was inside.
    EXPECT_EQ(log, (Log{"Zone enter Mover", "Mover enter Zone", "Zone exit Mover", "Mover exit Zone"}));
  }
}

// A world at rest is not stepped again until something changes: each kind of change wakes it.
TEST(PhysicsTriggers, WorldAtRestSeesEveryChange) {
  using Change = std::function<void(Scene & s, GameObject & mover)>;
  struct Case {
    const char* name;
    bool dynamic;   // a falling body; the others are kinematic
    Change change;  // each brings the mover into the zone
  };
  const Case cases[] = {
      {"moved by its transform", false,
       [](Scene&, GameObject& mover) {
         mover.transform().localPosition = {0, 0, 0};
       }},
      {"given a speed", false,
       [](Scene&, GameObject& mover) {
         mover.get<Rigidbody2D>()->setVelocity({0, -4});
       }},
      {"collider switched on", false,
       [](Scene&, GameObject& mover) {
         mover.transform().localPosition = {0, 0, 0};
         mover.get<BoxCollider2D>()->setEnabled(true);
       }},
      {"gravity on", true, [](Scene& s, GameObject&) { s.physics().setGravity(0, -9.81f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    GameObject* mover = nullptr;
    PhysicsScene world([&](Scene& s) {
      // Without gravity the dynamic mover hangs still above the zone until its case turns gravity
      // on.
      s.physics().setGravity(0, 0);
      GameObject& zone = s.create("Zone");
      zone.add<BoxCollider2D>(df::Vec2{2, 2}).isTrigger = true;
      zone.add<EventRecorder>(log);
      mover = &s.create("Mover");
      mover->transform().localPosition = {0, 2, 0};
      mover->add<Rigidbody2D>(c.dynamic ? BodyType::Dynamic : BodyType::Kinematic);
      mover->add<BoxCollider2D>(df::Vec2{0.5f, 0.5f});
      // Picks the case by its name, so the text here must match the table's entry. Wrapping it in
      // std::string compares the characters, not the addresses.
      if (std::string(c.name) == "collider switched on") mover->get<BoxCollider2D>()->setEnabled(false);
    });
    world.frames(30);
    ASSERT_TRUE(log.empty());
    c.change(world.scene(), *mover);
    // Half a second is enough for the slower changes: the mover's bottom is 0.75 above the zone,
    // which takes about 0.19 s at speed 4 and 0.39 s falling from rest.
    world.frames(30);
    EXPECT_EQ(log, Log{"Zone enter Mover"});
  }
}

TEST(PhysicsTriggers, PairEndsWhenOneSideLeavesTheWorld) {
  enum class Removal { DisableCollider, DeactivateObject, DestroyObject };
  struct Case {
    const char* name;
    Removal removal;
    Log expected;
  };
  // An object that is deactivated or destroyed hears nothing of its own exit; the zone is told in
  // all three cases.
  const Case cases[] = {
      // The rock's object stays active, so it hears of the exit too.
      {"collider disabled", Removal::DisableCollider, {"Zone exit Rock", "Rock exit Zone"}},
      {"object deactivated", Removal::DeactivateObject, {"Zone exit Rock"}},
      {"object destroyed", Removal::DestroyObject, {"Zone exit Rock"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    GameObject* rock = nullptr;
    PhysicsScene world([&](Scene& s) {
      GameObject& zone = s.create("Zone");
      zone.add<df::CircleCollider2D>(2.0f).isTrigger = true;
      zone.add<EventRecorder>(log);
      rock = &s.create("Rock");
      rock->transform().localPosition = {1, 0, 0};
      rock->add<BoxCollider2D>();
      rock->add<EventRecorder>(log);
    });
    world.frames(5);
    ASSERT_EQ(log, (Log{"Zone enter Rock", "Rock enter Zone"}));
    log.clear();

    switch (c.removal) {
      case Removal::DisableCollider:
        rock->get<BoxCollider2D>()->setEnabled(false);
        break;
      case Removal::DeactivateObject:
        rock->setActive(false);
        break;
      case Removal::DestroyObject:
        // After the next frames rock may no longer be used; the branches below touch it only in
        // the other two cases.
        world.scene().destroy(*rock);
        break;
    }
    world.frames(5);
    EXPECT_EQ(log, c.expected);

    // Coming back is a new pair.
    if (c.removal == Removal::DisableCollider) rock->get<BoxCollider2D>()->setEnabled(true);
    if (c.removal == Removal::DeactivateObject) rock->setActive(true);
    // Cleared after switching back on, so what follows holds only the events of the return.
    log.clear();
    world.frames(5);
    EXPECT_EQ(log, c.removal == Removal::DestroyObject ? Log{} : (Log{"Zone enter Rock", "Rock enter Zone"}));
  }
}

TEST(PhysicsEvents, HooksMaySwitchOffOrDestroyCollidersThatLaterEventsConcern) {
  // Trigger pairs: the zone switches off both rocks' colliders on the first enter. That event
  // still reaches both its sides; the second rock's is dropped, and so is its exit later.
  Log log;
  PhysicsScene zoneWorld([&](Scene& s) {
    GameObject& zone = s.create("Zone");
    zone.add<BoxCollider2D>(df::Vec2{20, 2}).isTrigger = true;
    std::vector<BoxCollider2D*> rocks;
    for (const char* name : {"RockA", "RockB"}) {
      GameObject& rock = s.create(name);
      rocks.push_back(&rock.add<BoxCollider2D>());
      rock.add<EventRecorder>(log);
    }
    // The hook owns a copy of the list, because the vector is local to the build function and is
    // gone when the event comes.
    zone.add<EventRecorder>(log).whenEnter = [rocks](df::Collider2D&) {
      for (BoxCollider2D* r : rocks) r->setEnabled(false);
    };
  });
  zoneWorld.frames(6);
  // Both rocks start at the origin, inside the zone, so both pairs begin together. RockA hears its
  // entry although its collider is already off, since its object is still active.
  EXPECT_EQ(log, (Log{"Zone enter RockA", "RockA enter Zone", "Zone exit RockA", "RockA exit Zone"}));

  // Contacts: the ground swallows both crates, which land in the same step, on the first contact.
  log.clear();
  PhysicsScene groundWorld([&](Scene& s) {
    GameObject& ground = makeGround(s, log);
    std::vector<GameObject*> crates;
    // Equal heights make both crates land in the same step, so CrateB's contact is already waiting
    // when the hook for CrateA's runs.
    for (float x : {-2.0f, 2.0f}) {
      GameObject& crate = s.create(x < 0 ? "CrateA" : "CrateB");
      crate.transform().localPosition = {x, 3, 0};
      crate.add<Rigidbody2D>();
      crate.add<BoxCollider2D>();
      crate.add<EventRecorder>(log);
      crates.push_back(&crate);
    }
    // Capturing s by reference is fine here: it refers to the Scene itself, which lives on after
    // the build function returns. The crates are copied for the same reason as the rocks above.
    ground.get<EventRecorder>()->whenContact = [&s, crates](const df::Contact&) {
      for (GameObject* c : crates) {
        c->setActive(false);
        s.destroy(*c);
      }
    };
  });
  groundWorld.frames(90);
  // CrateA does not hear of its own contact either: the ground's side comes first, and its hook
  // has deactivated the crate before its turn.
  EXPECT_EQ(log, (Log{"Ground contact CrateA own=Ground theirs=CrateA"}));
  EXPECT_EQ(groundWorld.scene().find("CrateA"), nullptr);
  EXPECT_EQ(groundWorld.scene().objects().size(), 1u);
  // Nothing is checked afterwards; the world only has to keep running with both crates gone.
  groundWorld.frames(10);
}

float distanceFromAnchor(df::Vec3 p) { return (df::Vec2{p.x, p.y} - df::Vec2{0, 5}).magnitude(); }

TEST(PhysicsJoints, DistanceJointHoldsItsLengthAndLetsGoWhenDisabled) {
  struct Case {
    const char* name;
    bool maxDistanceOnly;
    bool toConnectedBody;
    float startX;  // the bob starts this far right of the anchor at (0, 5)
  };
  const Case cases[] = {
      {"rigid, to a world point", false, false, 2},
      {"rigid, to a static body", false, true, 2},
      {"rope, starting slack", true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* bob = nullptr;
    df::DistanceJoint2D* joint = nullptr;
    PhysicsScene world([&](Scene& s) {
      Rigidbody2D* hook = nullptr;
      if (c.toConnectedBody) {
        GameObject& h = s.create("Hook");
        h.transform().localPosition = {0, 5, 0};
        hook = &h.add<Rigidbody2D>(BodyType::Static);
      }
      bob = &s.create("Bob");
      bob->transform().localPosition = {c.startX, 5, 0};
      // The joint is added before the body it needs, and its fields are filled in after that, so
      // it has to cope with any order of components within the build.
      joint = &bob->add<df::DistanceJoint2D>();
      bob->add<Rigidbody2D>();
      bob->add<df::CircleCollider2D>(0.25f);
      joint->distance = 2;
      joint->maxDistanceOnly = c.maxDistanceOnly;
      joint->connectedBody = hook;
      // The anchor is local to the connected body, or a world point when there is none. (0, 0) on
      // the hook at (0, 5) and the bare (0, 5) are the same place.
      joint->connectedAnchor = hook ? df::Vec2{0, 0} : df::Vec2{0, 5};
    });

    // Starting values that the first frame replaces: nearest is above any distance expected here,
    // farthest below, and lowest is the anchor's own height.
    float nearest = 10, farthest = 0, lowest = 5;
    for (int i = 0; i < 120; ++i) {
      world.frames(1);
      df::Vec3 p = bob->transform().position();
      float d = distanceFromAnchor(p);
      nearest = std::min(nearest, d);
      farthest = std::max(farthest, d);
      lowest = std::min(lowest, p.y);
    }
    EXPECT_LT(farthest, 2.03f);
    // A rope sets only an upper limit, so its bob may stay at the starting distance of 1. A rigid
    // joint has to keep close to 2 in both directions.
    EXPECT_GT(nearest, c.maxDistanceOnly ? 0.9f : 1.97f);
    // It swung down below the anchor.
    EXPECT_LT(lowest, 3.3f);

    joint->setEnabled(false);
    world.frames(60);
    df::Vec3 p = bob->transform().position();
    // With the joint off the bob flies freely for a second and has to get twice as far away as the
    // joint allowed.
    EXPECT_GT(distanceFromAnchor(p), 4.0f);
  }
}

}  // namespace
