/*
 * Drives coroutine sequences frame by frame through a test engine and compares what they note in a
 * shared log, in exact order. Small sequences note a line at each step; a probe on a game object
 * starts them, usually from its start hook, and the tests step the engine and take the log. Taking
 * the log also empties it, so a later comparison sees only what happened since. Frames are counted
 * from 0, the one in which start hooks run. The last test leaves the engine out and checks the
 * pool that sequence frames come from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "HookProbe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"
#include "platform/core/SequenceFrames.h"
#include "platform/core/Time.h"

namespace {

using coretest::EngineHarness;
using coretest::HookProbe;
using Log = std::vector<std::string>;

// Calling this runs none of its body; the probe's start() runs it up to the first wait. `name` is
// taken by value so that the coroutine frame owns it across waits, while `p` stays a reference and
// must outlive the sequence.
df::Sequence twoSteps(HookProbe& p, std::string name) {
  p.note(name + " 1");
  co_await df::nextFrame();
  p.note(name + " 2");
}

// Notes `name` once a frame, forever.
df::Sequence ticker(HookProbe& p, std::string name) {
  for (;;) {
    // Waiting before noting keeps the start itself silent: the first note falls in the frame after
    // the start.
    co_await df::nextFrame();
    p.note(name);
  }
}

// frameCount is already one ahead while a frame runs, so subtracting 1 gives that frame's index
// from 0. `time` and `resumedAt` are used after the wait and must outlive the sequence.
df::Sequence waitOnce(df::WaitAwaiter wait, const df::Time& time, long* resumedAt) {
  co_await wait;
  *resumedAt = time.frameCount - 1;
}

// Notes when the sequence's frame is let go, so that tests see it is and that nothing it holds outlives its owner.
struct Unwound {
  HookProbe& p;
  // Writes through `p`, so the coroutine frame has to be destroyed while the probe still exists.
  ~Unwound() { p.note("unwound"); }
};

df::Sequence guardedTicker(HookProbe& p) {
  Unwound guard{p};
  for (;;) {
    co_await df::nextFrame();
    p.note("tick");
  }
}

// One object "host" with a probe; `setup` runs in its start hook.
struct Host {
  // The lambda captures `this`, so a Host must stay where it was built. It copies `setup` into the
  // probe instead of moving it, so it can build the scene more than once.
  explicit Host(std::function<void(HookProbe&)> setup)
      : h([this, setup = std::move(setup)](EngineHarness& h, df::Scene& s) {
          object = &s.create("host");
          probe = &object->add<HookProbe>(h.log);
          probe->whenStarted = setup;
        }) {}
  // Declared before `h` so that both pointers are initialised first; after it, their initialisers
  // would wipe anything the setup stored while `h` was being constructed.
  df::GameObject* object = nullptr;
  HookProbe* probe = nullptr;
  EngineHarness h;
};

TEST(SequenceStart, FirstStepRunsInsideStart) {
  df::SequenceHandle handle;
  Host host([&](HookProbe& p) {
    p.note("before");
    handle = p.start(twoSteps(p, "step"));
    p.note("after");
  });
  host.h.frames();
  EXPECT_EQ(host.h.takeLog(),
            (Log{"host:create", "host:activate", "host:start", "host:before", "host:step 1", "host:after"}));
  EXPECT_TRUE(host.probe->running(handle));
  // Step 2 comes in the first of these three frames; the other two show that nothing follows it.
  host.h.frames(3);
  EXPECT_EQ(host.h.takeLog(), Log{"host:step 2"});
  EXPECT_FALSE(host.probe->running(handle)) << "a finished sequence is no longer running";
}

TEST(SequenceWaits, ResumeWhenTheirWaitIsOver) {
  struct Case {
    const char* what;
    std::function<df::WaitAwaiter()> wait;
    float scale;
    long frame;  // -1: never within two seconds
  };
  // The harness steps 1/60 s a frame, so 0.5 s takes 30 frames, or 15 when the game clock runs at
  // double speed. A wait of 0 s still costs one frame, even with the clock stopped.
  const std::vector<Case> cases = {
      {"game 0.5 s", [] { return df::waitSeconds(0.5); }, 1, 30},
      {"game 0.5 s, double speed", [] { return df::waitSeconds(0.5); }, 2, 15},
      {"game 0.5 s, stopped clock", [] { return df::waitSeconds(0.5); }, 0, -1},
      {"game 0 s", [] { return df::waitSeconds(0); }, 1, 1},
      {"game 0 s, stopped clock", [] { return df::waitSeconds(0); }, 0, 1},
      {"real 0.5 s, stopped clock", [] { return df::waitRealSeconds(0.5); }, 0, 30},
      {"real 0.5 s, double speed", [] { return df::waitRealSeconds(0.5); }, 2, 30},
      {"real 0 s", [] { return df::waitRealSeconds(0); }, 1, 1},
      {"next frame", [] { return df::nextFrame(); }, 0, 1},
  };
  for (const Case& c : cases) {
    // Declared before the host, since a sequence that is still waiting holds its address until the
    // host goes.
    long resumedAt = -1;
    Host host([&](HookProbe& p) { p.start(waitOnce(c.wait(), p.time(), &resumedAt)); });
    // Set before the first frame, so the scale already holds when the start hook begins the wait.
    host.h.time().timeScale = c.scale;
    host.h.frames(120);
    EXPECT_EQ(resumedAt, c.frame) << c.what;
  }
}

TEST(SequenceWaits, ConditionIsTestedOncePerFrameFromTheNext) {
  bool ready = false;
  int tests = 0;
  long resumedAt = -1;
  Host host([&](HookProbe& p) {
    p.start(waitOnce(df::waitUntil([&] {
                       ++tests;
                       return ready;
                     }),
                     p.time(), &resumedAt));
  });
  host.h.frames(5);
  // Frame 0 only starts the wait; frames 1 to 4 test it once each.
  EXPECT_EQ(tests, 4);
  ready = true;
  host.h.frames(10);
  EXPECT_EQ(resumedAt, 5);
  // The fifth test, in frame 5, succeeds, and the remaining nine frames do not call the condition
  // again.
  EXPECT_EQ(tests, 5);
}

TEST(SequenceOrder, ResumeInTheOrderStartedNotTheOrderOfObjects) {
  EngineHarness h([](EngineHarness& h, df::Scene& s) {
    HookProbe& a = s.create("a").add<HookProbe>(h.log);
    HookProbe& b = s.create("b").add<HookProbe>(h.log);
    // b starts its sequence before a does.
    b.whenStarted = [](HookProbe& p) { p.start(ticker(p, "tick")); };
    a.whenUpdated = [](HookProbe& p) {
      // Without this check each update would start one more ticker.
      if (p.updates == 1) p.start(ticker(p, "tick"));
    };
  });
  h.frames();
  // Drops the notes of frame 0, in which both sequences were started, b's from its start hook and
  // a's later from its first update.
  h.takeLog();
  h.frames(2);
  EXPECT_EQ(h.takeLog(), (Log{"b:tick", "a:tick", "b:tick", "a:tick"}));
}

df::Sequence spawner(HookProbe& p) {
  co_await df::nextFrame();
  p.note("A 1");
  // Runs C up to its first wait before returning, so "C 1" lands between "A 1" and "A 2". C
  // started after A, so it also resumes after A in the next frame.
  p.start(twoSteps(p, "C"));
  p.note("A 2");
  co_await df::nextFrame();
  p.note("A 3");
}

TEST(SequenceOrder, SequenceStartedInsideAStepRunsAtOnceThenFromTheNextFrame) {
  Host host([](HookProbe& p) { p.start(spawner(p)); });
  host.h.frames();
  host.h.takeLog();
  host.h.frames();
  EXPECT_EQ(host.h.takeLog(), (Log{"host:A 1", "host:C 1", "host:A 2"}));
  host.h.frames();
  EXPECT_EQ(host.h.takeLog(), (Log{"host:A 3", "host:C 2"}));
}

TEST(SequenceStop, ByHandle) {
  df::SequenceHandle handle;
  Host host([&](HookProbe& p) { handle = p.start(ticker(p, "tick")); });
  host.h.frames(3);
  host.h.takeLog();
  host.probe->stop(handle);
  host.probe->stop(handle);                // again: nothing
  host.probe->stop(df::SequenceHandle{});  // none: nothing
  EXPECT_FALSE(host.probe->running(handle));
  host.h.frames(5);
  EXPECT_EQ(host.h.takeLog(), Log{});
}

struct Pair {
  df::SequenceHandle self, other;
};

// Stops the other sequence and itself in its second frame, then goes on to its next wait.
df::Sequence stopper(HookProbe& p, Pair* handles) {
  // The first step runs inside start(), before the caller has stored either handle, so the handles
  // may be read only after a wait.
  co_await df::nextFrame();
  p.note("A");
  co_await df::nextFrame();
  p.note("A stops");
  p.stop(handles->other);
  // Stopping itself does not cut the current step short: the code runs on to the next co_await and
  // is never resumed from there.
  p.stop(handles->self);
  p.note("A goes on to its next wait");
  co_await df::nextFrame();
  p.note("A after stopping itself");
}

TEST(SequenceStop, ItselfAndAnotherThatIsDueThisFrame) {
  Pair handles;
  Host host([&](HookProbe& p) {
    handles.self = p.start(stopper(p, &handles));
    // Started second, so in frame 2 B is due after A. A stops it before its turn, which leaves B
    // with the single note from frame 1.
    handles.other = p.start(ticker(p, "B"));
  });
  host.h.frames(6);
  EXPECT_EQ(host.h.takeLog(), (Log{"host:create", "host:activate", "host:start", "host:A", "host:B", "host:A stops",
                                   "host:A goes on to its next wait"}));
  EXPECT_FALSE(host.probe->running(handles.self));
  EXPECT_FALSE(host.probe->running(handles.other));
}

TEST(SequenceOwner, DeactivationStopsItsSequencesForGood) {
  for (bool viaParent : {false, true}) {
    df::GameObject *parent = nullptr, *owner = nullptr;
    HookProbe* probe = nullptr;
    df::SequenceHandle handle;
    EngineHarness h([&](EngineHarness& h, df::Scene& s) {
      parent = &s.create("parent");
      owner = &s.create("owner", "Untagged", parent);
      probe = &owner->add<HookProbe>(h.log);
      probe->whenStarted = [&](HookProbe& p) { handle = p.start(guardedTicker(p)); };
    });
    h.frames(3);
    EXPECT_EQ(h.takeLog(), (Log{"owner:create", "owner:activate", "owner:start", "owner:tick", "owner:tick"}));
    df::GameObject& switched = viaParent ? *parent : *owner;
    switched.setActive(false);
    // No frame has run since the switch, so the sequence is released inside setActive itself,
    // after the deactivate hook.
    EXPECT_EQ(h.takeLog(), (Log{"owner:deactivate", "owner:unwound"})) << "via parent " << viaParent;
    EXPECT_FALSE(probe->running(handle));
    h.frames(2);
    switched.setActive(true);
    h.frames(5);
    // The activate hook runs again but the start hook does not, and no tick returns.
    EXPECT_EQ(h.takeLog(), Log{"owner:activate"}) << "via parent " << viaParent;
  }
}

df::Sequence selfDeactivating(HookProbe& p) {
  Unwound guard{p};
  co_await df::nextFrame();
  // The deactivate hook runs at once, but the coroutine cannot be destroyed in the middle of its
  // own step, so `guard` lives until the next wait.
  p.gameObject().setActive(false);
  p.note("still in its step");
  co_await df::nextFrame();
  p.note("resumed after deactivation");
}

TEST(SequenceOwner, SequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Host host([](HookProbe& p) { p.start(selfDeactivating(p)); });
  host.h.frames();
  host.h.takeLog();
  host.h.frames();
  EXPECT_EQ(host.h.takeLog(), (Log{"host:deactivate", "host:still in its step", "host:unwound"}));
  host.object->setActive(true);
  host.h.frames(3);
  EXPECT_EQ(host.h.takeLog(), Log{"host:activate"});
}

TEST(SequenceOwner, DestroyedOwnerNeverResumes) {
  df::GameObject *parent = nullptr, *owner = nullptr;
  long resumedAt = -1;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    parent = &s.create("parent");
    owner = &s.create("owner", "Untagged", parent);
    HookProbe& p = owner->add<HookProbe>(h.log);
    p.whenStarted = [&](HookProbe& p) {
      p.start(guardedTicker(p));
      // Due around frame 30, well within the frames run below, so only the owner's end can keep
      // `resumedAt` at -1. The next sequence waits for that very end and must not wake either.
      p.start(waitOnce(df::waitSeconds(0.5), p.time(), &resumedAt));
      p.start(waitOnce(df::waitUntil([owner] { return owner->destroyed(); }), p.time(), &resumedAt));
    };
  });
  h.frames();
  h.scene().destroy(*parent, 0.2);  // the owner goes with its parent, mid-wait
  h.frames(60);
  EXPECT_TRUE(owner->destroyed());
  EXPECT_EQ(resumedAt, -1);
  Log log = h.takeLog();
  // Guards the `end() - 3` below, which would be undefined on a shorter log. Only the tail is
  // compared because a run of ticks comes before it.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (Log{"owner:deactivate", "owner:unwound", "owner:destroy"}));
}

TEST(SequenceOwner, SceneUnloadLetsGoOfWaitingSequencesWhileTheirOwnersExist) {
  Host host([](HookProbe& p) { p.start(guardedTicker(p)); });
  host.h.frames(2);
  host.h.takeLog();
  host.h.engine().loadScene(0);
  host.h.frames();  // the old scene goes once this frame is over
  Log log = host.h.takeLog();
  auto unwound = std::find(log.begin(), log.end(), "host:unwound");
  ASSERT_NE(unwound, log.end());
  // Searches from the unwinding onwards instead of comparing the whole log, as the reloaded scene
  // builds another object named "host".
  EXPECT_EQ(std::find(unwound, log.end(), "host:tick"), log.end());
}

TEST(SequenceOwner, InactiveOwnerStartsNothing) {
  df::GameObject* asleep = nullptr;
  HookProbe* probe = nullptr;
  EngineHarness h([&](EngineHarness& h, df::Scene& s) {
    asleep = &s.create("asleep");
    probe = &asleep->add<HookProbe>(h.log);
    asleep->setActive(false);
  });
  h.frames();
  df::SequenceHandle handle = probe->start(twoSteps(*probe, "step"));
  // An empty handle means the sequence was refused: not even its first step ran, and activating
  // the object later does not make up for it.
  EXPECT_FALSE(handle);
  asleep->setActive(true);
  h.frames(3);
  Log log = h.takeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "asleep:step 1"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "asleep:step 2"), 0);
}

// A crowd of sequences a little larger than any before finds frames waiting, and a scene load
// makes room beyond the crowd that is running then. On a thread of its own, with its own frames.
TEST(SequenceFramesPool, ANewPeakDrawsOnSparesMadeWhenThePoolLastGrew) {
  std::thread([] {
    constexpr std::size_t kSize = 200;
    std::vector<void*> running;
    auto takeTo = [&](std::size_t n) {
      while (running.size() < n) running.push_back(df::SequenceFrames::take(kSize));
    };
    auto giveAll = [&] {
      // Frames go back with the same size they were taken with.
      for (void* f : running) df::SequenceFrames::give(f, kSize);
      running.clear();
    };
    // The counter is read as a difference from here, so frames made earlier would not matter.
    const std::size_t before = df::SequenceFrames::made();
    takeTo(1);
    const std::size_t grown = df::SequenceFrames::made() - before;
    EXPECT_GT(grown, 1u) << "the first frame of a size brings no spares";
    giveAll();
    // If the first take made 8 frames, this takes all 8 and the count must stay at 8.
    takeTo(grown);  // a crowd as large as the frames the pool holds
    EXPECT_EQ(df::SequenceFrames::made() - before, grown);
    df::SequenceFrames::topUp();
    const std::size_t toppedUp = df::SequenceFrames::made() - before;
    EXPECT_GT(toppedUp, grown) << "a load with every frame in use keeps no room";
    // Adds only the difference to the frames already held, and the room made by topUp() must cover
    // it without another frame being made.
    takeTo(toppedUp);
    EXPECT_EQ(df::SequenceFrames::made() - before, toppedUp);
    giveAll();
  }).join();
}

}  // namespace
