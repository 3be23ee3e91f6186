// A steady frame takes no memory from the heap: late in a run, with pooled hazards coming and
// going, colliders built again, timed sequences started and animation triggers set, every frame
// reuses what earlier ones left. Only a frame that makes a new object (a coin from its template),
// or one that routes a touch through the interface's hit test (the player's smash taps), may
// allocate. Allocation counts do not depend on the machine, so this is a test and not a
// benchmark.
#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "LiveComponent.h"
#include "app/SimDriver.h"
#include "gameflow/GameController.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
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
  long allocating = 0, first = -1, making = 0;  // making: frames that make objects or route touches
  std::uint64_t total = 0;
  for (int i = 0; i < kFrames; ++i) {
    std::size_t objects = engine.activeScene()->madeCount();
    std::uint64_t before = alloccount::count();
    ASSERT_TRUE(sim.step());
    std::uint64_t made = alloccount::count() - before;
    if (engine.activeScene()->madeCount() != objects || engine.input().touchCount() > 0) {
      ++making;
      continue;
    }
    if (made > 0 && first < 0) first = sim.framesRun() - 1;
    allocating += made > 0;
    total += made;
  }
  EXPECT_LT(making, kFrames / 20) << "new objects or touches in most frames: the stretch shows little";
  auto* bird = live<deepfall::Bird>(engine);
  ASSERT_TRUE(bird && !bird->PlayerDead) << "the character died during the stretch";
  EXPECT_EQ(total, 0u) << allocating << " of " << kFrames << " frames allocated, the first at frame " << first;
}

}  // namespace
