// The game names its pictures and sounds in a headless run and makes them only for a backend that
// draws and plays.
#include <gtest/gtest.h>

#include <string>

#include "GameSceneRun.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Resources.h"

namespace {

df::Sprite painted(const std::string& name, int w, int h) {
  df::Sprite s;
  s.name = name;
  s.width = w;
  s.height = h;
  s.pixelsPerUnit = 50;
  s.pixels.assign(static_cast<std::size_t>(w * h), 0xffffffffu);
  return s;
}

TEST(Resources, RecipesWithFactsWaitForMakeAllAndFillTheSameObjects) {
  const df::SpriteFacts sprites[] = {{"dot", 2, 3, 50}, {"bar", 4, 1, 50}};
  const df::ClipFacts clips[] = {{"beep", 100, 7}};
  df::Resources res;
  res.knowAhead(sprites, clips);
  int paints = 0, synths = 0;
  const df::Sprite& dot = res.addSprite([&] { return ++paints, painted("dot", 2, 3); });
  // Measured 4 wide, painted 5: makeAll names it.
  const df::Sprite& bar = res.addSprite([&] { return ++paints, painted("bar", 5, 1); });
  const df::AudioClip& beep = res.addClip([&] {
    ++synths;
    return df::AudioClip{.name = "beep", .sampleRate = 100, .samples = std::vector<float>(7, 0.5f)};
  });
  // Past the facts, a recipe runs at once.
  const df::Sprite& extra = res.addSprite([&] { return ++paints, painted("extra", 1, 1); });

  EXPECT_EQ(paints, 1);
  EXPECT_EQ(synths, 0);
  EXPECT_EQ(res.sprite("dot"), &dot);
  EXPECT_EQ(dot.width, 2);
  EXPECT_EQ(dot.height, 3);
  EXPECT_TRUE(dot.pixels.empty());
  EXPECT_EQ(extra.pixels.size(), 1u);
  EXPECT_EQ(res.clip("beep"), &beep);
  EXPECT_FLOAT_EQ(beep.length(), 0.07f);
  EXPECT_TRUE(beep.samples.empty());
  EXPECT_EQ(res.waiting(), 3u);

  EXPECT_EQ(res.makeAll(), "bar");
  EXPECT_EQ(paints, 3);
  EXPECT_EQ(synths, 1);
  EXPECT_EQ(res.sprite("dot"), &dot);
  EXPECT_EQ(dot.pixels.size(), 6u);
  EXPECT_EQ(bar.width, 5);
  EXPECT_EQ(beep.samples.size(), 7u);
  EXPECT_FLOAT_EQ(beep.length(), 0.07f);
  EXPECT_EQ(res.waiting(), 0u);
  EXPECT_EQ(res.makeAll(), "");
  EXPECT_EQ(paints, 3);
}

TEST(GameAssets, AHeadlessRunNamesEverythingAndTheBuildsMeasuresMatchWhatIsMade) {
  scenetest::GameSceneRun run;
  run.frames(30);
  df::Resources& res = run.engine().resources();
  // Nothing drawn or heard, nothing made: the character's face is named and sized, and has no pixels.
  const df::Sprite* face = run.object("face").get<df::SpriteRenderer>()->sprite();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->name.rfind("GRIMLET_FACE_", 0), 0u);
  EXPECT_GT(face->width, 0);
  EXPECT_TRUE(face->pixels.empty());
  const df::AudioClip* music = res.clip("musicGame");
  ASSERT_NE(music, nullptr);
  EXPECT_GE(music->length(), 8.0f);
  EXPECT_TRUE(music->samples.empty());
  EXPECT_GT(res.waiting(), 50u);

  // A window makes them all; each is as the build measured it.
  EXPECT_EQ(res.makeAll(), "");
  EXPECT_EQ(res.waiting(), 0u);
  EXPECT_EQ(face->pixels.size(), static_cast<std::size_t>(face->width * face->height));
  EXPECT_EQ(music->samples.size(), music->frames);
}

}  // namespace
