// A steady frame takes no memory from the heap: late in a run, with pooled hazards coming and
// going, colliders built again, timed sequences started and animation triggers set, every frame
// reuses what earlier ones left, those that route the player's touches through the interface's
// hit test included. Only a frame that makes a new object (a coin from its template), or one in
// which more timed sequences of one size run at once than ever before (their frames are kept for
// reuse, so that pool only grows to the most that ever overlap), may allocate.
// Allocation counts do not depend on the machine, so this is a test and not a benchmark.
#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "LiveComponent.h"
#include "app/simulator/SimDriver.h"
#include "gameflow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"

namespace {

TEST(FrameAllocation, NoneInALateBiomeStretch) {
  deepfall::SimOptions o;
  o.seed = 8;
  o.seconds = 1e9;
  o.bot = "survivor";
  o.prefs = {{"tutv2", 1}};
  deepfall::Simulation sim(o, deepfall::gameRegistry());
  ASSERT_FALSE(sim.failed()) << sim.error();
  df::Engine& engine = sim.engine();
  // Into hell, then two minutes more for every pool, list and record to have reached its size.
  auto* gc = live<deepfall::GameController>(engine);
  while (gc->scene < 4 && sim.framesRun() < 60L * 600) ASSERT_TRUE(sim.step());
  ASSERT_GE(gc->scene, 4) << "the run never reached hell";
  for (int i = 0; i < 60 * 120; ++i) ASSERT_TRUE(sim.step());

  constexpr int kFrames = 5000;
  long allocating = 0, first = -1, making = 0, touching = 0;  // making: new objects
  std::uint64_t total = 0;
  for (int i = 0; i < kFrames; ++i) {
    std::size_t objects = engine.activeScene()->madeCount();
    std::uint64_t before = alloccount::count();
    ASSERT_TRUE(sim.step());
    std::uint64_t made = alloccount::count() - before;
    if (engine.activeScene()->madeCount() != objects) {
      ++making;
      continue;
    }
    touching += engine.input().touchCount() > 0;
    if (made > 0 && first < 0) first = sim.framesRun() - 1;
    allocating += made > 0;
    total += made;
  }
  EXPECT_LT(making, kFrames / 20) << "new objects in most frames: the stretch shows little";
  EXPECT_GT(touching, 0) << "no touch in the stretch: the hit test went unseen";
  auto* bird = live<deepfall::Bird>(engine);
  ASSERT_TRUE(bird && !bird->PlayerDead) << "the character died during the stretch";
  EXPECT_EQ(total, 0u) << allocating << " of " << kFrames << " frames allocated, the first at frame " << first;
}

// Keys held down for many frames (a long steer from the keyboard) are carried over without memory.
TEST(FrameAllocation, NoneWhileKeysAreHeld) {
  df::Input input;
  input.setKey("LeftArrow", true);
  input.setKey("Right Shift Key Held", true);  // longer than a string holds without memory
  input.beginFrame();
  std::uint64_t before = alloccount::count();
  for (int i = 0; i < 100; ++i) {
    input.beginFrame();
    ASSERT_TRUE(input.key("LeftArrow") && input.key("Right Shift Key Held"));
    ASSERT_FALSE(input.keyDown("LeftArrow"));
  }
  EXPECT_EQ(alloccount::count() - before, 0u);
  input.setKey("LeftArrow", false);
  input.beginFrame();
  EXPECT_FALSE(input.key("LeftArrow"));
  EXPECT_TRUE(input.key("Right Shift Key Held"));
}

}  // namespace
