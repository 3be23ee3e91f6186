// The automatic player that stays alive: long runs and benchmarks rely on it to reach the late biomes.
#include <gtest/gtest.h>

#include <string>

#include "LiveComponent.h"
#include "app/simulator/SimDriver.h"
#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/shake.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"

namespace {

deepfall::SimOptions survivorRun(std::uint64_t seed, double seconds) {
  deepfall::SimOptions o;
  o.seed = seed;
  o.seconds = seconds;
  o.bot = "survivor";
  o.prefs = {{"tutv2", 1}};
  return o;
}

// Ten minutes without the pursuer's final descent: the character is never hit a second time after
// a revive, nor left untouchable at a wall while the pursuer clears the shaft. All of seeds 1 to 12
// do this; two are played here, the benchmarks' seed among them.
TEST(SurvivorBot, ReachesHellAliveInTenMinutes) {
  for (std::uint64_t seed : {2u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    deepfall::Simulation sim(survivorRun(seed, 600), deepfall::gameRegistry());
    ASSERT_FALSE(sim.failed()) << sim.error();
    int deepest = 0;
    bool held = false;
    deepfall::Bird* bird = nullptr;
    while (sim.step()) {
      auto* gc = live<deepfall::GameController>(sim.engine());
      auto* pursuer = live<deepfall::shake>(sim.engine());
      bird = live<deepfall::Bird>(sim.engine());
      ASSERT_NE(bird, nullptr) << "the character died at frame " << sim.framesRun();
      ASSERT_FALSE(bird->PlayerDead) << "at frame " << sim.framesRun();
      ASSERT_FALSE(pursuer->deathStrike) << "the death strike began at frame " << sim.framesRun();
      deepest = std::max(deepest, gc->scene);
      held = held || bird->pressed;
    }
    EXPECT_EQ(sim.framesRun(), 600 * 60);
    EXPECT_LT(bird->strike, 2);
    EXPECT_GE(deepest, 4);
    EXPECT_TRUE(held) << "it never sent the pursuer back up";
  }
}

// A hurting bar across the shaft at the character's height: nothing dodges it, so the next physics
// step hits the character as a hazard does.
df::GameObject& placeBar(df::Scene& scene, const df::GameObject& character) {
  df::GameObject& bar = scene.create("testBar", deepfall::tag::kHurting);
  bar.add<df::Rigidbody2D>(df::BodyType::Kinematic);
  bar.add<df::BoxCollider2D>(df::Vec2{8, 1});
  bar.transform().setPosition({0, character.transform().position().y, 0});
  return bar;
}

// Hit twice, the character is offered the revive; the bot takes it by tapping the button, which
// starts the advert, and plays on revived.
TEST(SurvivorBot, TakesTheReviveOfferByTappingItsButton) {
  int adverts = 0;
  deepfall::Simulation sim(survivorRun(2, 1e9), deepfall::gameRegistry(), [&](const std::string& line) {
    adverts += line.find("\"op\":\"showRewarded\"") != std::string::npos;
  });
  ASSERT_FALSE(sim.failed()) << sim.error();
  df::Engine& engine = sim.engine();
  auto steps = [&](double seconds) {
    for (long end = sim.framesRun() + static_cast<long>(seconds * 60); sim.framesRun() < end;) ASSERT_TRUE(sim.step());
  };
  steps(8);
  auto* bird = live<deepfall::Bird>(engine);
  ASSERT_NE(bird, nullptr);
  // The first bar hurts; later ones, once the character's guard is down again, until the offer opens.
  for (int tries = 0; tries < 6 && !bird->reviveOfferOpen(); ++tries) {
    df::GameObject& bar = placeBar(*engine.activeScene(), bird->gameObject());
    for (int i = 0; i < 3 && !bird->reviveOfferOpen(); ++i) ASSERT_TRUE(sim.step());
    engine.activeScene()->destroy(bar);
    if (!bird->reviveOfferOpen()) steps(4);
  }
  ASSERT_TRUE(bird->reviveOfferOpen()) << "the second hit never came";
  EXPECT_EQ(adverts, 0);

  // The offer's button is covered for half a second; then the bot's tap reaches it.
  steps(1);
  EXPECT_TRUE(bird->reviveStrike) << "the revive was not chosen";
  EXPECT_EQ(adverts, 1);
  steps(6);
  EXPECT_FALSE(bird->reviveOfferOpen());
  EXPECT_EQ(bird->strike, 1);
  auto* pursuer = live<deepfall::shake>(engine);
  for (int i = 0; i < 60 * 30; ++i) {
    ASSERT_TRUE(sim.step());
    ASSERT_FALSE(bird->PlayerDead || pursuer->deathStrike) << "revived, it died at frame " << sim.framesRun();
  }
}

}  // namespace
