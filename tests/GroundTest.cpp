// The scrolling ground strip and the biome backgrounds, through the real game scene.
#include <gtest/gtest.h>

#include <cmath>

#include "GameSceneRun.h"
#include "gameflow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Light.h"
#include "platform/presentation/ScrollingTexture.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "scenery/Ground.h"
#include "scenery/caveBgMovement.h"

namespace {

using scenetest::GameSceneRun;

// Long runs must not end because something hit the character.
void untouchable(GameSceneRun& run) {
  run.get<deepfall::Bird>().gameObject().get<df::PolygonCollider2D>()->setEnabled(false);
}

struct Strips {
  explicit Strips(GameSceneRun& run, const char* background = "cavebg")
      : gc(run.get<deepfall::GameController>()),
        ground(run.get<deepfall::Ground>()),
        groundTex(*run.object("Ground").get<df::ScrollingTexture>()),
        bg(run.object(background)),
        bgMover(*bg.get<deepfall::caveBgMovement>()),
        bgTex(*bg.get<df::ScrollingTexture>()) {}
  deepfall::GameController& gc;
  deepfall::Ground& ground;
  df::ScrollingTexture& groundTex;
  df::GameObject& bg;
  deepfall::caveBgMovement& bgMover;
  df::ScrollingTexture& bgTex;
};

// From the main menu the ground and a background follow the run's ramps at once, each along its own
// axis, until the character dies; then they stand still for good.
TEST(GroundScroll, FollowsTheRampsAndStopsAtDeath) {
  GameSceneRun run({{"tutv2", 0}});
  Strips st(run, "dirtbg");
  st.bg.setActive(true);
  run.frames(2);  // the background settles in once it is shown
  float groundPrev = st.gc.groundScrollSpeedIncrementer;
  float bgPrev = st.gc.bgScrollSpeedIncrementer;
  for (int i = 0; i < 600; ++i) {
    df::Vec2 g0 = st.groundTex.offset, c0 = st.bgTex.offset;
    run.frame();
    const float dt = run.engine().time().deltaTime;
    // The strips read the ramp of this frame or the one before, whichever updates first.
    ASSERT_NEAR(st.ground.scrollSpeed, st.gc.groundScrollSpeedIncrementer,
                std::abs(st.gc.groundScrollSpeedIncrementer - groundPrev) + 1e-6f);
    ASSERT_NEAR(st.bgMover.bgSpeedY, st.gc.bgScrollSpeedIncrementer,
                std::abs(st.gc.bgScrollSpeedIncrementer - bgPrev) + 1e-6f);
    ASSERT_NEAR(st.groundTex.offset.x - g0.x, st.ground.scrollSpeed * dt, 1e-5f);
    ASSERT_EQ(st.groundTex.offset.y, g0.y);
    ASSERT_NEAR(st.bgTex.offset.y - c0.y, st.bgMover.bgSpeedY * dt, 1e-5f);
    ASSERT_EQ(st.bgTex.offset.x, c0.x);
    groundPrev = st.gc.groundScrollSpeedIncrementer;
    bgPrev = st.gc.bgScrollSpeedIncrementer;
  }
  EXPECT_GT(st.ground.scrollSpeed, 0.146f);  // the ramp has grown and the ground with it
  EXPECT_GT(st.groundTex.offset.x, 0.146f * 10);
  EXPECT_LT(st.bgTex.offset.y, -0.08f * 9);

  run.get<deepfall::Bird>().PlayerDead = true;
  run.frame();
  df::Vec2 g = st.groundTex.offset, c = st.bgTex.offset;
  run.frames(60);
  EXPECT_EQ(st.ground.scrollSpeed, 0);
  EXPECT_EQ(st.bgMover.bgSpeedY, 0);
  EXPECT_EQ(st.groundTex.offset, g);
  EXPECT_EQ(st.bgTex.offset, c);
}

// A quick restart holds the ground and the rocky background still, then starts them fast and lets
// them ease down: the ground snaps back to the ramp once it is slow enough, the background follows
// the ramp directly once the first biome change has come.
TEST(GroundScroll, RestartHoldsThenStartsFastAndEases) {
  GameSceneRun run({{"tutv2", 1}, {"firstStart", 1}});
  untouchable(run);
  Strips st(run);
  ASSERT_TRUE(st.bg.activeSelf());
  run.gameSeconds(1.0);
  EXPECT_EQ(st.ground.scrollSpeed, 0);
  EXPECT_EQ(st.bgMover.bgSpeedY, 0);
  EXPECT_EQ(st.groundTex.offset, df::Vec2{});
  EXPECT_EQ(st.bgTex.offset, df::Vec2{});

  run.gameSeconds(0.1);
  // A few frames of easing from the fast start.
  EXPECT_NEAR(st.ground.scrollSpeed, 0.6f, 0.04f);
  EXPECT_NEAR(st.bgMover.bgSpeedY, -0.3f, 0.02f);
  EXPECT_GT(st.groundTex.offset.x, 0);
  EXPECT_LT(st.bgTex.offset.y, 0);

  run.gameSeconds(1);
  // Eased about a second: well between the fast start and the ramp.
  EXPECT_GT(st.ground.scrollSpeed, 0.25f);
  EXPECT_LT(st.ground.scrollSpeed, 0.45f);
  EXPECT_LT(st.bgMover.bgSpeedY, -0.2f);
  EXPECT_GT(st.bgMover.bgSpeedY, -0.3f);

  // The eased ground falls below 0.175 after about three seconds and then follows the ramp.
  run.gameSeconds(2.5);
  EXPECT_NEAR(st.ground.scrollSpeed, st.gc.groundScrollSpeedIncrementer, 1e-4f);

  // Still easing, until the first biome change ends it.
  EXPECT_LT(st.bgMover.bgSpeedY, st.gc.bgScrollSpeedIncrementer - 0.01f);
  st.gc.easyScene1 = true;
  run.frame();
  EXPECT_NEAR(st.bgMover.bgSpeedY, st.gc.bgScrollSpeedIncrementer, 1e-4f);
}

// Before the first biome change the rocky background eases only from a speed faster than the run's
// starting one; at that speed itself, and any other background always, it follows the ramp at once.
TEST(GroundScroll, OnlyAFasterRockyBackgroundEases) {
  struct Case {
    const char* background;
    float from;
    bool eases;
  };
  const Case cases[] = {{"cavebg", -0.081f, true}, {"cavebg", -0.08f, false}, {"dirtbg", -0.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.background << " from " << c.from);
    GameSceneRun run({{"tutv2", 0}});
    Strips st(run, c.background);
    st.bg.setActive(true);
    run.frames(2);
    run.frame([&] {
      st.bgMover.bgSpeedY = c.from;
      st.gc.bgScrollSpeedIncrementer = -0.2f;
    });
    if (c.eases)
      EXPECT_NEAR(st.bgMover.bgSpeedY, c.from + (-0.2f - c.from) / 120, 1e-4f);
    else
      EXPECT_NEAR(st.bgMover.bgSpeedY, -0.2f, 1e-4f);
  }
}

// Every shown background pulls the scene's light toward its biome's tint.
TEST(GroundLight, FadesToTheBiomesTint) {
  struct Case {
    int biome;
    df::Color color;
    float intensity;
  };
  const Case cases[] = {{5, {0, 1, 0, 1}, 2}, {4, {1, 0, 0, 1}, 0.6f}, {2, {1, 1, 1, 1}, 0}, {0, {1, 1, 1, 1}, 0}};
  GameSceneRun run({{"tutv2", 0}});
  Strips st(run);
  st.bg.setActive(true);
  df::Light& light = *run.object("dirLight").get<df::Light>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "biome " << c.biome);
    st.gc.scene = c.biome;
    run.gameSeconds(12);
    EXPECT_NEAR(light.color.r, c.color.r, 1e-3f);
    EXPECT_NEAR(light.color.g, c.color.g, 1e-3f);
    EXPECT_NEAR(light.color.b, c.color.b, 1e-3f);
    EXPECT_NEAR(light.color.a, c.color.a, 1e-3f);
    EXPECT_NEAR(light.intensity, c.intensity, 1e-3f);
  }
}

// A biome change lets the old background fade out over the new one's picture (a cross-fade, never
// black); only at the end of its fade is the new one shown and the old one hidden. Returning to the
// rocky cave lights it up, opaque throughout.
TEST(GroundHandOver, OldBackgroundLeavesThenNewOneShows) {
  GameSceneRun run({{"tutv2", 0}});
  untouchable(run);
  auto& gc = run.get<deepfall::GameController>();
  df::GameObject& cave = run.object("cavebg");
  df::GameObject& dirt = run.object("dirtbg");
  auto& caveArt = *cave.get<df::SpriteRenderer>();
  auto& underneath = *run.object("bgIncoming").get<df::SpriteRenderer>();
  // The opening reveals the cave once its dark overlay is full; the change comes after that.
  ASSERT_TRUE(run.runUntil([&] { return cave.activeSelf(); }, 3));
  gc.scene = 1;
  gc.easyScene1 = true;

  gc.chosenScene = 2;
  gc.start(gc.recentSceneChange());
  run.gameSeconds(0.5);
  EXPECT_TRUE(cave.activeSelf());
  EXPECT_FALSE(dirt.activeSelf());
  EXPECT_LT(caveArt.color.a, 0.9f);
  EXPECT_EQ(underneath.sprite(), dirt.get<df::SpriteRenderer>()->sprite());
  ASSERT_TRUE(run.runUntil([&] { return !cave.activeSelf(); }, 3));
  EXPECT_TRUE(dirt.activeSelf());
  EXPECT_EQ(underneath.sprite(), nullptr);

  // Back to the cave after the dirt: the dirt leaves, the cave returns through its appear fade.
  run.gameSeconds(25);
  gc.chosenScene = 1;
  gc.start(gc.recentSceneChange());
  run.gameSeconds(0.5);
  EXPECT_EQ(underneath.sprite(), caveArt.sprite());
  ASSERT_TRUE(run.runUntil([&] { return cave.activeSelf(); }, 3));
  EXPECT_FALSE(dirt.activeSelf());
  run.frame();
  EXPECT_EQ(cave.get<df::Animator>()->currentState(), "appearing");
  EXPECT_FLOAT_EQ(caveArt.color.a, 1);
  EXPECT_LT(caveArt.color.r, 0.9f);
  run.gameSeconds(2);
  EXPECT_EQ(cave.get<df::Animator>()->currentState(), "shown");
  EXPECT_FLOAT_EQ(caveArt.color.a, 1);

  // The dirt, shown again later, is whole again too.
  gc.chosenScene = 2;
  gc.start(gc.recentSceneChange());
  ASSERT_TRUE(run.runUntil([&] { return dirt.activeSelf(); }, 3));
  run.frame();
  EXPECT_FLOAT_EQ(dirt.get<df::SpriteRenderer>()->color.a, 1);
}

}  // namespace
