// The automatic player that stays alive: long runs and benchmarks rely on it to reach the late biomes.
#include <gtest/gtest.h>

#include "LiveComponent.h"
#include "app/SimDriver.h"
#include "gameflow/GameController.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"

namespace {

TEST(SurvivorBot, ReachesHellAliveInTenMinutes) {
  deepfall::SimOptions o;
  o.seed = 2;
  o.seconds = 600;
  o.bot = "survivor";
  o.prefs = {{"tutv2", 1}};
  deepfall::Simulation sim(o, deepfall::gameRegistry());
  ASSERT_FALSE(sim.failed()) << sim.error();
  int deepest = 0;
  bool held = false;
  while (sim.step()) {
    auto* gc = live<deepfall::GameController>(sim.engine());
    auto* bird = live<deepfall::Bird>(sim.engine());
    ASSERT_NE(bird, nullptr) << "the character died at frame " << sim.framesRun();
    ASSERT_FALSE(bird->PlayerDead) << "at frame " << sim.framesRun();
    deepest = std::max(deepest, gc->scene);
    held = held || bird->pressed;
  }
  EXPECT_GE(deepest, 4);
  EXPECT_TRUE(held) << "it never sent the pursuer back up";
}

}  // namespace
