/*
 * Tests the engine's core on live scenes: the object tree and its transforms, activation and
 * destruction, component hooks, the order of work within a frame, game time and delayed calls.
 * Typically a build function fills pointers held by the test, a first frames() call loads the
 * scene and so runs that build, and later changes are checked through the objects, the trace or
 * the hook log. HookProbe components write "object:hook" words to that log, and takeLog() empties
 * it, so a check sees only what was written since the last takeLog(). The harness runs 60 frames a
 * second, which turns delays in seconds into frame numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "HookProbe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/InputAction.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"

namespace {

using coretest::EngineHarness;
using coretest::HookProbe;
using Log = std::vector<std::string>;

// Compares x and y only; z is ignored. The text in `what` tells apart the calls that share this
// helper when one fails.
void expectAt(df::Vec3 actual, float x, float y, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, y, 1e-4f) << what;
}

// ---- Object model ----

TEST(CoreObjects, TreeFlagsAndFinding) {
  df::GameObject *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *g = nullptr, *asleep = nullptr;
  EngineHarness h([&](EngineHarness&, df::Scene& s) {
    root = &s.create("root", "Group");
    a = &s.create("a", "Item", root);
    b = &s.create("b", "Item", root);
    c = &s.create("c", "Item", root);
    g = &s.create("g", "Leaf", b);
    asleep = &s.create("asleep", "Item");
    // Shares the tag "Item" with a, b and c, so the tag search below also shows that inactive
    // objects are skipped.
    asleep->setActive(false);
  });
  h.frames();
  df::Scene& s = h.scene();

  ASSERT_EQ(root->childCount(), 3u);
  EXPECT_EQ(&root->child(0), a);
  EXPECT_EQ(&root->child(2), c);
  EXPECT_EQ(root->children()[1], b);
  EXPECT_EQ(g->parent(), b);
  EXPECT_TRUE(a->compareTag("Item"));
  EXPECT_TRUE(g->activeInHierarchy());
  EXPECT_FALSE(asleep->activeInHierarchy());
  EXPECT_EQ(s.find("asleep"), nullptr);
  EXPECT_EQ(s.findAllWithTag("Item"), (std::vector<df::GameObject*>{a, b, c}));

  // Switching b off leaves g's own flag true, but g counts as inactive because a parent is off,
  // and searches by name or tag pass over both.
  b->setActive(false);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FALSE(g->activeInHierarchy());
  EXPECT_EQ(s.find("g"), nullptr);
  EXPECT_EQ(s.findWithTag("Leaf"), nullptr);
  EXPECT_EQ(s.findAllWithTag("Item"), (std::vector<df::GameObject*>{a, c}));

  // Re-activating the root does not override a child's own flag.
  root->setActive(false);
  EXPECT_EQ(s.findWithTag("Item"), nullptr);
  root->setActive(true);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_FALSE(g->activeInHierarchy());
  // With root on again, b's own flag was the last thing holding g back, so g can be found once
  // more.
  b->setActive(true);
  EXPECT_EQ(s.find("g"), g);

  // Searches go by the current name: the new one works at once and the old one finds nothing.
  a->setName("renamed");
  EXPECT_EQ(s.find("renamed"), a);
  EXPECT_EQ(s.find("a"), nullptr);
}

TEST(CoreObjects, TransformThroughRotatedScaledParent) {
  df::GameObject *parent = nullptr, *child = nullptr, *grandchild = nullptr;
  EngineHarness h([&](EngineHarness&, df::Scene& s) {
    parent = &s.create("parent");
    child = &s.create("child", "Untagged", parent);
    grandchild = &s.create("grandchild", "Untagged", child);
  });
  h.frames();
  // For the child, (1, 1) scaled by (2, 3) is (2, 3), turned by 90 degrees is (-3, 2), and moved
  // by (10, 5) is (7, 7). Its world rotation is the sum 90 + 30 = 120. For the grandchild, (0, 1)
  // turned by 30 degrees is (-0.5, 0.866), plus (1, 1) is (0.5, 1.866); the parent then scales
  // that to (1, 5.598), turns it to (-5.598, 1) and moves it to (4.402, 6).
  parent->transform().localPosition = {10, 5, 0};
  parent->transform().localRotation = 90;
  parent->transform().localScale = {2, 3, 1};
  child->transform().localPosition = {1, 1, 0};
  child->transform().localRotation = 30;
  grandchild->transform().localPosition = {0, 1, 0};

  // Scale first, then rotation, then the parent's position.
  expectAt(child->transform().position(), 7, 7, "child");
  EXPECT_NEAR(child->transform().rotation(), 120, 1e-4f);
  EXPECT_EQ(child->transform().lossyScale(), (df::Vec3{2, 3, 1}));
  // The grandchild sits at (0.5, 1.866) in the parent's own space, whatever the parent's scale does to it.
  expectAt(grandchild->transform().position(), 4.40192f, 6, "grandchild");

  // Setting world placement gives back what was set.
  grandchild->transform().setPosition({-2, 8, 0});
  expectAt(grandchild->transform().position(), -2, 8, "grandchild after setPosition");
  // World rotation 0 under a parent turned by 90 degrees needs a local rotation of 0 - 90 = -90.
  child->transform().setRotation(0);
  EXPECT_NEAR(child->transform().localRotation, -90, 1e-4f);
  EXPECT_NEAR(child->transform().rotation(), 0, 1e-4f);
}

TEST(CoreObjects, ActiveTraceOnOwnFlagChangesOnly) {
  df::GameObject *menu = nullptr, *button = nullptr;
  EngineHarness h([&](EngineHarness&, df::Scene& s) {
    menu = &s.create("menu", "Menu");
    button = &s.create("button", "Untagged", menu);
    menu->setActive(false);  // part of the build: no trace
  });
  h.frames();
  EXPECT_TRUE(h.events("active").empty());

  menu->setActive(true);
  menu->setActive(true);   // no change
  menu->setActive(false);  // the button follows, but its own flag does not change
  // The menu is already off here, so the button's effective state stays the same; a line is traced
  // all the same, because its own flag changes.
  button->setActive(false);
  std::vector<df::Json> lines = h.events("active");
  // The three lines are menu on, menu off and button off; the repeated setActive(true) adds none.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["object"], "menu");
  EXPECT_EQ(lines[0]["tag"], "Menu");
  EXPECT_EQ(lines[0]["value"], true);
  EXPECT_EQ(lines[1]["value"], false);
  EXPECT_EQ(lines[2]["object"], "button");
}

TEST(CoreObjects, InstantiatePlacesTreeBeforeCreationHooks) {
  EngineHarness h([](EngineHarness&, df::Scene&) {});
  h.frames();
  std::vector<df::Vec3> seenAtCreate;
  // The template only builds the tree around its root at the origin; instantiate() supplies the
  // position and rotation.
  df::Template rock = [&](df::Scene& s) -> df::GameObject& {
    df::GameObject& root = s.create("rock", "Hazard");
    df::GameObject& tip = s.create("rockTip", "Untagged", &root);
    tip.transform().localPosition = {0, 1, 0};
    // whenCreated is assigned after add() has returned, so it can be called only if the creation
    // hook waits until the template is done. The two positions recorded below show that it does.
    for (df::GameObject* o : {&root, &tip})
      o->add<HookProbe>(h.log).whenCreated = [&](HookProbe& p) { seenAtCreate.push_back(p.transform().position()); };
    return root;
  };

  df::GameObject& made = h.scene().instantiate(rock, {3, 4, 0}, 90);
  EXPECT_EQ(h.takeLog(), (Log{"rock:create", "rock:activate", "rockTip:create", "rockTip:activate"}));
  ASSERT_EQ(seenAtCreate.size(), 2u);
  // The tip's local (0, 1) turned by 90 degrees is (-1, 0), and added to the root's (3, 4) it
  // gives (2, 4). Seeing that already in the creation hook means the tree was placed before the
  // hooks ran.
  expectAt(seenAtCreate[0], 3, 4, "root at its creation hook");
  expectAt(seenAtCreate[1], 2, 4, "child at its creation hook");
  ASSERT_EQ(made.childCount(), 1u);
  EXPECT_EQ(made.child(0).name(), "rockTip");

  h.scene().instantiate(rock, {-1, 0, 0}, 0);
  // Throws away the second tree's creation words, so that the last check sees only the starts of
  // both trees.
  h.takeLog();
  EXPECT_EQ(h.scene().findAllWithTag("Hazard").size(), 2u);
  std::vector<df::Json> spawns = h.events("spawn");
  // Two instantiations of a two-object tree give two lines, so a spawn is traced for the root and
  // not for its child.
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[0]["object"], "rock");
  EXPECT_EQ(spawns[0]["tag"], "Hazard");
  EXPECT_EQ(spawns[0]["x"], 3.0);
  EXPECT_EQ(spawns[0]["y"], 4.0);
  EXPECT_EQ(spawns[1]["x"], -1.0);

  // They start with the next every-frame pass.
  h.frames();
  EXPECT_EQ(h.takeLog(), (Log{"rock:start", "rockTip:start", "rock:start", "rockTip:start"}));
}

TEST(CoreObjects, DestroyNowTakesEffectAtEndOfFrame) {
  df::GameObject *victim = nullptr, *kid = nullptr;
  HookProbe* victimProbe = nullptr;
  bool doom = false;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    // The keeper's component is made before the victim's and so updates first. The destroy request
    // therefore comes before the victim's own update in that frame, which lets the log show that
    // the update still runs.
    HookProbe& keeper = s.create("keeper").add<HookProbe>(h.log);
    keeper.logUpdates = true;
    keeper.whenUpdated = [&](HookProbe& p) {
      if (doom) p.scene().destroy(*victim);
    };
    victim = &s.create("victim", "Hazard");
    victim->transform().localPosition = {1.5f, -2, 0};
    victimProbe = &victim->add<HookProbe>(h.log);
    victimProbe->logUpdates = true;
    kid = &s.create("kid", "Untagged", victim);
    kid->add<HookProbe>(h.log);
  });
  h.frames(2);
  bool fired = false;
  // Due in 0.1 s, which is 6 frames, so it is still waiting when the victim is destroyed, and the
  // 10 frames run afterwards go well past its time.
  victimProbe->invoke("later", 0.1, [&] { fired = true; });
  h.takeLog();

  doom = true;
  h.frames();
  // Cleared so that the keeper asks for the destroy in one frame only; the repeated request
  // further down is made by hand.
  doom = false;
  // Destroyed at the end of the frame: it still updated this frame, then left, children and all.
  EXPECT_EQ(h.takeLog(), (Log{"keeper:update", "victim:update", "victim:deactivate", "kid:deactivate", "victim:destroy",
                              "kid:destroy"}));
  // The test goes on using these pointers after the destroy, so an object's memory has to outlast
  // its place in the scene.
  EXPECT_TRUE(victim->destroyed());
  EXPECT_TRUE(kid->destroyed());
  EXPECT_EQ(h.scene().find("victim"), nullptr);
  EXPECT_EQ(h.scene().find("kid"), nullptr);
  EXPECT_EQ(h.scene().findWithTag("Hazard"), nullptr);
  // Only the keeper is left.
  EXPECT_EQ(h.scene().objects().size(), 1u);
  std::vector<df::Json> lines = h.events("destroy");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["object"], "victim");
  EXPECT_EQ(lines[0]["tag"], "Hazard");
  EXPECT_EQ(lines[0]["x"], 1.5);
  EXPECT_EQ(lines[0]["y"], -2.0);

  // No hook of it runs again, nor its delayed calls; re-activating or destroying again does nothing.
  victim->setActive(true);
  h.scene().destroy(*victim);
  h.frames(10);
  EXPECT_EQ(h.takeLog(), Log(10, "keeper:update"));
  EXPECT_FALSE(fired);
  EXPECT_EQ(h.events("destroy").size(), lines.size());
}

TEST(CoreObjects, DelayedDestroyCountsGameTime) {
  df::GameObject* victim = nullptr;
  EngineHarness h([&](EngineHarness&, df::Scene& s) { victim = &s.create("victim"); });
  h.frames();
  // Half a second is 30 frames at time scale 1. The 60 frames at scale 0 add nothing, after 29
  // more the object is still there, and the 30th destroys it.
  h.scene().destroy(*victim, 0.5);
  h.time().timeScale = 0;
  h.frames(60);
  EXPECT_FALSE(victim->destroyed()) << "game time stands still at time scale 0";
  h.time().timeScale = 1;
  h.frames(29);
  EXPECT_FALSE(victim->destroyed());
  h.frames();
  EXPECT_TRUE(victim->destroyed());
}

// ---- Hooks ----

TEST(CoreHooks, CreationOnceActivationOnEachChange) {
  df::GameObject *sleeper = nullptr, *muted = nullptr;
  HookProbe* mutedProbe = nullptr;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    s.create("live").add<HookProbe>(h.log);
    sleeper = &s.create("sleeper");
    sleeper->add<HookProbe>(h.log);
    sleeper->setActive(false);
    muted = &s.create("muted");
    mutedProbe = &muted->add<HookProbe>(h.log);
    mutedProbe->setEnabled(false);
  });
  h.frames();
  // A disabled component is created but neither activated nor started; an inactive object gets nothing yet.
  EXPECT_EQ(h.takeLog(), (Log{"live:create", "live:activate", "muted:create", "live:start"}));

  // The first activation also brings the creation hook that was held back; the second brings only
  // the activation hook. No start appears because no frame has run yet.
  sleeper->setActive(true);
  sleeper->setActive(false);
  sleeper->setActive(true);
  EXPECT_EQ(h.takeLog(), (Log{"sleeper:create", "sleeper:activate", "sleeper:deactivate", "sleeper:activate"}));

  // Toggling the object of a disabled component runs none of its hooks; the switch itself does.
  muted->setActive(false);
  muted->setActive(true);
  EXPECT_EQ(h.takeLog(), Log{});
  mutedProbe->setEnabled(true);
  mutedProbe->setEnabled(false);
  mutedProbe->setEnabled(true);
  EXPECT_EQ(h.takeLog(), (Log{"muted:activate", "muted:deactivate", "muted:activate"}));
  h.frames();
  // Both were activated between frames, yet they start in the order their components were made,
  // not the order in which they were switched on.
  EXPECT_EQ(h.takeLog(), (Log{"sleeper:start", "muted:start"}));
  // The probe was disabled in the first frame and enabled for the second, so it has one update:
  // start and first update fall in the same frame.
  EXPECT_EQ(mutedProbe->updates, 1);
}

TEST(CoreHooks, StartOnceBeforeFirstUpdateThenUpdatesInCreationOrder) {
  // The update hook below runs long after the build has returned, so it reaches the log through
  // this variable of the test.
  Log* log = nullptr;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    log = &h.log;
    df::GameObject& first = s.create("first");
    // Components are made in the order second, third, first, while the tree order is first, third,
    // second. The two differ on purpose, so the log shows which one each kind of hook follows.
    s.create("second").add<HookProbe>(h.log).logUpdates = true;
    s.create("third", "Untagged", &first).add<HookProbe>(h.log).logUpdates = true;
    HookProbe& p = first.add<HookProbe>(h.log);  // added last, but its object came first
    p.logUpdates = true;
    p.whenUpdated = [&](HookProbe& self) {
      // A component made during the every-frame pass is created at once and starts next frame.
      if (self.updates == 2) self.scene().create("late").add<HookProbe>(*log).logUpdates = true;
    };
  });
  h.frames();
  // Creation hooks walk the tree (a child right after its parent); frame hooks follow the order in
  // which the components were made.
  EXPECT_EQ(h.takeLog(),
            (Log{"first:create", "first:activate", "third:create", "third:activate", "second:create", "second:activate",
                 "second:start", "third:start", "first:start", "second:update", "third:update", "first:update"}));
  h.frames();
  EXPECT_EQ(h.takeLog(), (Log{"second:update", "third:update", "first:update", "late:create", "late:activate"}));
  // The late component starts ahead of all updates in this pass, but its own update comes last, as
  // it was made last.
  h.frames();
  EXPECT_EQ(h.takeLog(), (Log{"late:start", "second:update", "third:update", "first:update", "late:update"}));
}

TEST(CoreHooks, PhysicsStepsFollowThePhysicsClock) {
  struct Case {
    float scale;
    int frames;
    int steps;
  };
  // The counts are game time divided by the physics step: 6 frames at scale 1 are 0.1 s and give 5
  // steps, so a step is 0.02 s. At scale 2 the same frames give 10, at scale 0.5 it takes 12
  // frames to get 5, and at scale 0 there are none.
  for (Case c : {Case{1, 6, 5}, Case{1, 12, 10}, Case{2, 6, 10}, Case{0.5f, 12, 5}, Case{0, 30, 0}}) {
    HookProbe* probe = nullptr;
    HookProbe* off = nullptr;
    std::vector<float> stepDeltas;
    EngineHarness h([&](EngineHarness& h, df::Scene& s) {
      probe = &s.create("body").add<HookProbe>(h.log);
      // While a physics step runs, deltaTime reads as the fixed step length and not as the frame's
      // delta, so the values gathered here must all be equal whatever the time scale.
      probe->whenPhysics = [&](HookProbe& p) { stepDeltas.push_back(p.time().deltaTime); };
      off = &s.create("off").add<HookProbe>(h.log);
      off->setEnabled(false);
    });
    // The loading frame runs at real time 0, so the frames after it span exactly c.frames / 60
    // seconds.
    h.frames();
    h.time().timeScale = c.scale;
    h.frames(c.frames);
    EXPECT_EQ(probe->physicsSteps, c.steps) << "scale " << c.scale << ", " << c.frames << " frames";
    EXPECT_EQ(off->physicsSteps, 0);
    for (float d : stepDeltas) EXPECT_EQ(d, df::Time::kPhysicsStep);
    EXPECT_NEAR(h.time().deltaTime, c.scale / 60.0f, 1e-6f) << "the frame's delta is back after the steps";
  }
}

// Press-all reaches the scene's hold controls in creation order, those made since included and
// destroyed ones not; one made by a press waits for the next.
TEST(CoreHooks, PressAllReachesTheHoldControlsThereWhenItIsDelivered) {
  df::GameObject* doomed = nullptr;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    // Makes a hold control that logs its name on press and release. It captures the harness and
    // the scene by reference, as its hooks run after the build has returned.
    auto hold = [&h, &s](const char* name) -> df::HoldButton& {
      df::HoldButton& b = s.create(name).add<df::HoldButton>();
      b.onPress = [&h, name] { h.log.push_back(std::string(name) + ":press"); };
      b.onRelease = [&h, name] { h.log.push_back(std::string(name) + ":release"); };
      return b;
    };
    // Replaces the press hook set by hold() and keeps the release hook. It takes a copy of hold,
    // since the local one is gone by the time a press arrives, and the find() keeps a second press
    // from making another control.
    hold("one").onPress = [&h, &s, hold] {
      h.log.push_back("one:press");
      if (!s.find("made by a press")) hold("made by a press");
    };
    doomed = &hold("doomed").gameObject();
    hold("off").setEnabled(false);
  });
  h.frames();
  h.scene().destroy(*doomed);
  // The destroy takes effect at the end of this frame, so the press queued next no longer finds
  // the object.
  h.frames();
  // Has no press hook, so the presses leave no word of it in the log; only its release does.
  h.scene().create("later").add<df::HoldButton>().onRelease = [&h] { h.log.push_back("later:release"); };
  using K = df::InputAction::Kind;
  h.engine().input().queue(df::InputAction::on(K::PressAll));
  h.frames();
  // The control made during this press is absent, as the set of receivers was settled before it
  // existed.
  EXPECT_EQ(h.takeLog(), (Log{"one:press"}));
  // Both are handled in one frame in the order queued, so all releases come before the presses.
  // "made by a press" is released although it has not been pressed yet: release-all does not ask
  // whether a control is held.
  h.engine().input().queue(df::InputAction::on(K::ReleaseAll));
  h.engine().input().queue(df::InputAction::on(K::PressAll));
  h.frames();
  EXPECT_EQ(h.takeLog(),
            (Log{"one:release", "later:release", "made by a press:release", "one:press", "made by a press:press"}));
}

// ---- Frame order ----

TEST(CoreFrame, OrderWithinOneFrame) {
  df::GameObject *doomed = nullptr, *newcomer = nullptr;
  df::Button* button = nullptr;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    HookProbe& a = s.create("a").add<HookProbe>(h.log);
    a.whenStarted = [](HookProbe& p) {
      // The lambda captures nothing and gets the probe as a parameter. A coroutine's parameters
      // are kept in its own frame, while captures would live in the lambda object, which is gone
      // when this statement ends.
      p.start([](HookProbe& q) -> df::Sequence {
        for (;;) {
          co_await df::nextFrame();
          q.note("sequence");
        }
      }(p));
    };
    // Reading the key here shows that the frame's input has been applied before its physics step.
    a.whenPhysics = [](HookProbe& p) { p.note(p.engine().input().key("space") ? "physics, key down" : "physics"); };
    a.whenUpdated = [](HookProbe& p) {
      p.note("update");
      // With delay 0 the call is due in the same frame, which places delayed calls after the
      // sequences in the log.
      p.invoke("late", 0, [&p] { p.note("invoke"); });
    };
    doomed = &s.create("doomed");
    doomed->add<HookProbe>(h.log);
    // The control the frame's input clicks.
    button = &s.create("button").add<df::Button>("Test.click", [&] {
      h.log.push_back("input");
      newcomer->setActive(true);
      h.scene().destroy(*doomed);
    });
    newcomer = &s.create("newcomer");
    newcomer->add<HookProbe>(h.log).logUpdates = true;
    newcomer->setActive(false);
  });
  h.frames(2);  // the second frame is too short for a physics step
  h.takeLog();

  h.engine().input().setKey("space", true);
  h.engine().input().queue(df::InputAction::on(df::InputAction::Kind::Click, button->serial()));
  h.frames();  // 2/60 s: one physics step
  // The order is input, physics, starts, updates, sequences, delayed calls, destruction. The
  // newcomer activated by the click gets its creation hook at once but starts only after physics,
  // and the doomed object leaves last although its destroy was asked for first.
  EXPECT_EQ(h.takeLog(),
            (Log{"input", "newcomer:create", "newcomer:activate", "a:physics, key down", "newcomer:start", "a:update",
                 "newcomer:update", "a:sequence", "a:invoke", "doomed:deactivate", "doomed:destroy"}));
}

// ---- Time ----

TEST(CoreTime, GameTimeIsCappedAndScaledRealTimeIsNot) {
  struct Case {
    float scale;
    double real;
    float game;
  };
  // The real time of a frame is first capped at 1/3 s and then scaled, so 1 s at scale 2 gives 2/3
  // s and not 1/3 s. The unscaled values keep the full real time.
  for (Case c : {Case{1, 1.0 / 60, 1.0f / 60}, Case{1, 1.0, 1.0f / 3}, Case{2, 0.1, 0.2f}, Case{2, 1.0, 2.0f / 3},
                 Case{0.5f, 0.25, 0.125f}, Case{0, 0.5, 0}}) {
    EngineHarness h([](EngineHarness&, df::Scene&) {});
    h.frames();
    h.time().timeScale = c.scale;
    // Starting from 1.0 makes this frame longer than the cap in every case, so it adds exactly
    // scale / 3 to the game time. For scale 2 and 0.1 s real, the total is 2/3 + 0.2 = 0.867.
    h.engine().frame(1.0 + c.real);
    h.engine().frame(1.0 + 2 * c.real);
    std::string what = "scale " + std::to_string(c.scale) + ", real " + std::to_string(c.real);
    EXPECT_NEAR(h.time().deltaTime, c.game, 1e-6f) << what;
    EXPECT_NEAR(h.time().unscaledDeltaTime, c.real, 1e-6) << what;
    EXPECT_DOUBLE_EQ(h.time().unscaledTime, 1.0 + 2 * c.real) << what;
    // The first measured frame spans 1 + real seconds, capped at a third of a second.
    EXPECT_NEAR(h.time().time, c.scale / 3.0 + c.game, 1e-5) << what;
    EXPECT_EQ(h.time().frameCount, 3) << what;
  }
}

// ---- Delayed calls ----

TEST(CoreInvoke, DelayedAndRepeatingCallsRunInGameTime) {
  HookProbe* probe = nullptr;
  std::vector<long> once, ticks;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    probe = &s.create("caller").add<HookProbe>(h.log);
    probe->whenStarted = [&](HookProbe& p) {
      // Start runs in frame 0 at game time 0, so 0.25 s falls on frame 15. The repeating call
      // comes first after 0.1 s, on frame 6, and then every 0.2 s or 12 frames, on frame 18 and
      // next on frame 30.
      p.invoke("once", 0.25, [&] { once.push_back(h.frameIndex()); });
      p.invokeRepeating("tick", 0.1, 0.2, [&] { ticks.push_back(h.frameIndex()); });
    };
  });
  // Runs frames 0 to 20, which stops short of the third tick; the cancel below must therefore keep
  // frame 30 and later ones out of the list.
  h.frames(21);
  EXPECT_TRUE(probe->isInvoking("tick"));
  EXPECT_FALSE(probe->isInvoking("once")) << "a single call is over once it ran";
  EXPECT_EQ(once, std::vector<long>{15});

  probe->cancelInvoke("tick");
  EXPECT_FALSE(probe->isInvoking("tick"));
  h.frames(40);
  EXPECT_EQ(ticks, (std::vector<long>{6, 18}));
  EXPECT_EQ(once.size(), 1u);

  // Delayed calls wait for game time.
  probe->invoke("frozen", 0.05, [&] { once.push_back(h.frameIndex()); });
  h.time().timeScale = 0;
  h.frames(30);
  EXPECT_TRUE(probe->isInvoking("frozen"));
  EXPECT_EQ(once.size(), 1u);
}

TEST(CoreInvoke, CancelByNameAndOrderOfEqualTimes) {
  HookProbe* probe = nullptr;
  Log calls;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) { probe = &s.create("caller").add<HookProbe>(h.log); });
  h.frames();
  // b is asked for before a with the same delay, so the expected order b, a shows that equal times
  // keep the order of the requests and do not sort by name.
  probe->invoke("b", 0.1, [&] { calls.push_back("b"); });
  probe->invoke("a", 0.1, [&] { calls.push_back("a"); });
  probe->invoke("dropped", 0.1, [&] { calls.push_back("dropped"); });
  probe->invoke("c", 0.05, [&] { calls.push_back("c"); });
  probe->invoke("dropped", 0.2, [&] { calls.push_back("dropped"); });
  // Cancels both calls of that name, the one due at 0.1 s and the one due at 0.2 s. The 20 frames
  // that follow last a third of a second, enough for either to have shown up.
  probe->cancelInvoke("dropped");
  EXPECT_FALSE(probe->isInvoking("dropped"));
  EXPECT_TRUE(probe->isInvoking("a"));
  h.frames(20);
  EXPECT_EQ(calls, (Log{"c", "b", "a"}));
}

TEST(CoreInvoke, CallMadeByADelayedCallWaitsForANewFrame) {
  HookProbe* probe = nullptr;
  std::vector<long> frames;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) { probe = &s.create("caller").add<HookProbe>(h.log); });
  h.frames();
  // A named std::function, so that the call can pass itself on. It is captured by reference and
  // has to live as long as calls to it are pending.
  std::function<void()> again = [&] {
    frames.push_back(h.frameIndex());
    // Asks again with delay 0 until three calls have run. Each lands one frame later, on frames 1,
    // 2 and 3, instead of looping within one frame, and the last two of the five frames show that
    // it has stopped.
    if (frames.size() < 3) probe->invoke("again", 0, again);
  };
  probe->invoke("again", 0, again);
  h.frames(5);
  EXPECT_EQ(frames, (std::vector<long>{1, 2, 3}));
}

}  // namespace
