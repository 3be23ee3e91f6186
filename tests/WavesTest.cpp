// The wave spawner and biome changes of the run controller, through the real game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "HazardRun.h"
#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/presentation/ParticleSystem.h"
#include "player/Bird.h"
#include "scenes/GameTuning.h"
#include "ui/Score.h"

namespace {

using hazardtest::Entry;
using hazardtest::HazardRun;
using hazardtest::levelText;
using hazardtest::Placed;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSpawnY = deepfall::tuning::kSpawnHeight;

// Every group: rocks at x 1 and 2, then 0.6 s and 0.8 s apart; the third entry only gives the last wait.
const std::vector<Entry> kTwoRocks = {{0, 1, 9, 0.5f}, {0.6f, 2, 9, 0.5f}, {0.8f, 5, 9, 0.5f}};

// Long runs must not end because something hit the character.
void untouchable(HazardRun& run) {
  run.get<deepfall::Bird>().gameObject().get<df::PolygonCollider2D>()->setEnabled(false);
}

TEST(WavesCycle, PlacesAWallBurstThenARockGroupWithTheirWaits) {
  HazardRun run({{"tutv2", 1}}, levelText(kTwoRocks));
  auto& gc = run.get<deepfall::GameController>();
  // A dirt-biome wall wave of three is due when the opening wait ends; no change point in sight.
  gc.scene = 2;
  gc.hazType = 4;
  gc.hazardCount = 3;
  gc.sceneInterval = 1000000;
  untouchable(run);
  ASSERT_TRUE(run.runUntil(
      [&] {
        // The next wave in the cave is surely one of rocks.
        if (run.placedWith(deepfall::tag::kSpikeWall).size() == 3) gc.scene = 1;
        return run.placedWith(deepfall::tag::kRock).size() == 2;
      },
      20));

  std::vector<Placed> walls = run.placedWith(deepfall::tag::kSpikeWall);
  ASSERT_EQ(walls.size(), 3u);
  EXPECT_NEAR(walls[0].gt, gc.startWait, 2 * kFrame);
  for (std::size_t i = 1; i < walls.size(); ++i) {
    double gap = walls[i].gt - walls[i - 1].gt;
    EXPECT_GE(gap, 0.9 - kFrame) << "wall " << i;
    EXPECT_LE(gap, 1.4 + 2 * kFrame) << "wall " << i;
  }
  for (const Placed& w : walls) {
    EXPECT_NEAR(w.at.y, kSpawnY, 1e-4);
    bool inRange = w.at.x >= -2.9f && w.at.x <= 2.2f;
    bool snapped = w.at.x == 2.2f || w.at.x == -2.8f;
    EXPECT_TRUE(inRange || snapped) << w.at.x;
  }

  // After the burst: a random 2 to 3 s, the opening wait, then one recorded group.
  std::vector<Placed> rocks = run.placedWith(deepfall::tag::kRock);
  double pause = rocks[0].gt - walls[2].gt - gc.startWait;
  EXPECT_GE(pause, 2 - kFrame);
  EXPECT_LE(pause, 3 + 3 * kFrame);
  EXPECT_NEAR(rocks[1].gt - rocks[0].gt, 0.6, 2 * kFrame);
  EXPECT_EQ(rocks[0].at.x, 1);
  EXPECT_EQ(rocks[1].at.x, 2);
  EXPECT_NEAR(rocks[0].at.y, kSpawnY, 1e-4);
  EXPECT_TRUE(run.placedWith(deepfall::tag::kSideSpike).empty());

  // The wave ends with the group: 0.8 s after the second rock, plus the 0.5 s after a rock wave.
  auto& jd = run.get<deepfall::JsonData>();
  run.run(0.7);
  EXPECT_FALSE(jd.groupSpawning);
  run.run(0.2);
  EXPECT_TRUE(jd.groupSpawning);
  EXPECT_EQ(run.placedWith(deepfall::tag::kRock).size(), 2u);
}

struct SelectCase {
  float score;
  bool prev;
  int scene;
  std::set<int> allowed;  // empty: `chosenScene` stays as it was
};

TEST(WavesBiome, SelectSceneAndWhenFollowsItsTable) {
  const SelectCase cases[] = {
      {100, false, 1, {1, 2, 3}}, {100, false, 4, {1, 2, 3}}, {100, true, 1, {2, 3}}, {100, true, 2, {1, 3}},
      {100, true, 3, {1, 2}},     {100, true, 4, {}},         {249.9f, true, 5, {}},  {250, false, 1, {3, 4, 5}},
      {300, true, 5, {3, 4}},     {300, true, 4, {3, 5}},     {300, true, 3, {4, 5}}, {300, true, 1, {3, 4, 5}},
  };
  HazardRun run({{"tutv2", 0}});
  auto& gc = run.get<deepfall::GameController>();
  auto& score = run.get<deepfall::Score>();
  bool& shortDone = run.field<bool>(gc, "startShortInterval");
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "score " << c.score << " prev " << c.prev << " scene " << c.scene);
    std::set<int> seen;
    std::vector<int> counts(8, 0);
    for (int i = 0; i < 300; ++i) {
      score.score = c.score;
      gc.prevChosenScene = c.prev;
      gc.scene = c.scene;
      gc.chosenScene = 7;
      shortDone = i % 2 == 1;
      gc.SelectSceneAndWhen();
      seen.insert(gc.chosenScene);
      ++counts[static_cast<std::size_t>(gc.chosenScene)];
      EXPECT_EQ(gc.prevChosenScene, gc.chosenScene == c.scene);
      EXPECT_TRUE(shortDone);
      int distance = gc.sceneInterval - static_cast<int>(c.score);
      if (i % 2 == 0) {
        EXPECT_GE(distance, 17);
        EXPECT_LE(distance, 54);
      } else {
        EXPECT_GE(distance, 50);
        EXPECT_LE(distance, 99);
      }
    }
    EXPECT_EQ(seen, c.allowed.empty() ? std::set<int>{7} : c.allowed);
    // Two ways out: even odds.
    if (c.allowed.size() == 2) {
      for (int v : c.allowed) EXPECT_NEAR(counts[static_cast<std::size_t>(v)], 150, 30) << v;
    }
  }
}

struct ChangeCase {
  int from, to;
  bool earlierChange;
  const char* trigger;  // "object/trigger", or "" for none
};

TEST(WavesBiome, ChangeHandsOverTheBackground) {
  const ChangeCase cases[] = {
      {1, 1, false, ""},
      {1, 1, true, "cavebg/AppearTrig"},
      {1, 2, true, "cavebg/ExitCaveTrig"},
      {2, 1, true, "dirtbg/caveTrig"},
      {3, 2, true, "lavabg/caveTrig"},
      {2, 2, true, ""},
      {4, 3, true, "hellbg/caveTrig"},
      {5, 3, true, "hellbg/caveTrig"},
      {4, 5, true, ""},
      {5, 4, true, ""},
      {3, 4, true, "lavabg/caveTrig"},
  };
  const char* backgrounds[] = {"", "cavebg", "dirtbg", "lavabg", "hellbg", "hellbg"};
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    HazardRun run({{"tutv2", 0}});
    auto& gc = run.get<deepfall::GameController>();
    auto& jd = run.get<deepfall::JsonData>();
    gc.scene = c.from;
    gc.chosenScene = c.to;
    gc.easyScene1 = c.earlierChange;
    std::size_t mark = run.traceSize();
    df::SequenceHandle change = gc.start(gc.recentSceneChange());
    ASSERT_TRUE(change);

    std::vector<std::string> fired = run.triggersSince(mark);
    if (*c.trigger)
      EXPECT_EQ(fired, std::vector<std::string>{c.trigger});
    else
      EXPECT_TRUE(fired.empty()) << fired.front();
    EXPECT_EQ(gc.scene, c.to);
    EXPECT_EQ(gc.bgTurnOn, c.to);
    EXPECT_TRUE(gc.easyScene1);
    EXPECT_EQ(jd.levelDupe, c.to);
    df::GameObject& incoming = run.object(backgrounds[c.to]);
    EXPECT_EQ(incoming.siblingIndex(), incoming.parent()->childCount() - 1);

    EXPECT_TRUE(gc.recentScene && gc.recentScene2);
    run.run(3 - kFrame);
    EXPECT_TRUE(gc.recentScene);
    run.run(2 * kFrame);
    EXPECT_FALSE(gc.recentScene);
    EXPECT_TRUE(gc.recentScene2);
    run.run(5);
    EXPECT_FALSE(gc.recentScene2);

    // When the old background has left, the new one shows.
    gc.TurnOnWall();
    EXPECT_TRUE(incoming.activeSelf());
  }
}

TEST(WavesBiome, TurnOnWallBeforeAnyChangeShowsNothing) {
  HazardRun run({{"tutv2", 0}});
  auto& gc = run.get<deepfall::GameController>();
  std::size_t mark = run.traceSize();
  gc.TurnOnWall();
  for (const char* bg : {"cavebg", "dirtbg", "lavabg", "hellbg"}) EXPECT_FALSE(run.object(bg).activeSelf()) << bg;
  EXPECT_TRUE(run.triggersSince(mark).empty());
}

// Every cycle of the run meets a change point; the metres per second grow at the first biome and
// at the first four changes, the fourth from the single-precision 5.0999999.
TEST(WavesBiome, RateGrowsAtTheFirstFourChangesOnly) {
  HazardRun run({{"tutv2", 1}, {"firstStart", 1}}, levelText(kTwoRocks));
  auto& gc = run.get<deepfall::GameController>();
  auto& score = run.get<deepfall::Score>();
  auto* arrows = run.object("ArrowPartLvlUp").get<df::ParticleSystem>();
  untouchable(run);

  // The rate after the first biome and after each change, read when the next change point is chosen.
  std::vector<float> rates;
  int plays = 0;
  EXPECT_FALSE(arrows->isPlaying());  // nothing to announce as the scene starts
  bool wasPlaying = false;
  int interval = gc.sceneInterval;
  ASSERT_TRUE(run.runUntil(
      [&] {
        if (gc.sceneInterval != interval) rates.push_back(score.scoreDupeMulti);
        interval = gc.sceneInterval;
        if (gc.scene != 0) score.score = std::max(score.score, static_cast<float>(gc.sceneInterval));
        bool playing = arrows->isPlaying();
        if (playing && !wasPlaying) ++plays;
        wasPlaying = playing;
        return rates.size() == 7;
      },
      200));

  float expected = 2.3f;
  std::vector<float> want;
  for (int i = 0; i < 7; ++i) {
    if (i == 0 || static_cast<double>(expected) <= 5.1) expected += 0.7f;
    want.push_back(expected);
  }
  EXPECT_EQ(rates, want);
  EXPECT_FLOAT_EQ(want[4], 5.8f);
  EXPECT_EQ(plays, 4);
}

struct OpeningCase {
  int firstStart;
  double beforeBiome;   // from the end of the first wave to biome 1
  double beforeChoice;  // from biome 1 to the first choice of the next biome
};
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << "firstStart " << c.firstStart; }

class WavesOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(WavesOpening, PausesAroundTheFirstBiome) {
  const OpeningCase& c = GetParam();
  HazardRun run({{"tutv2", 1}, {"firstStart", c.firstStart}}, levelText(kTwoRocks));
  auto& gc = run.get<deepfall::GameController>();
  auto& jd = run.get<deepfall::JsonData>();
  untouchable(run);
  // The first wave is the scene's rock wave, in biome 0: its rocks come slowly and small.
  ASSERT_TRUE(run.runUntil([&] { return jd.groupSpawning; }, 20));
  double waveEnd = run.gameTime();
  EXPECT_EQ(gc.scene, 0);
  ASSERT_TRUE(run.runUntil([&] { return gc.scene == 1; }, 10));
  double biome = run.gameTime();
  ASSERT_TRUE(run.runUntil([&] { return gc.sceneInterval != 0; }, 10));
  double choice = run.gameTime();

  // A wait of 0 lasts one frame; the spawner sees the group's end one frame late.
  EXPECT_NEAR(biome - waveEnd, c.beforeBiome + kFrame, 1.5 * kFrame);
  EXPECT_NEAR(choice - biome, c.beforeChoice + kFrame, 1.5 * kFrame);
  EXPECT_FALSE(gc.tutRunning);
  EXPECT_EQ(jd.levelDupe, 1);
}

INSTANTIATE_TEST_SUITE_P(Waves, WavesOpening, testing::Values(OpeningCase{0, 3, 1}, OpeningCase{1, 0, 0}),
                         [](const auto& info) { return info.param.firstStart ? "QuickRestart" : "FromMenu"; });

// With no usable recorded groups every rock wave still ends, a frame later, and the run goes on.
class WavesBadLevel : public testing::TestWithParam<const char*> {};

TEST_P(WavesBadLevel, DoNotStallTheWaves) {
  HazardRun run({{"tutv2", 1}}, std::string(GetParam()));
  auto& gc = run.get<deepfall::GameController>();
  untouchable(run);
  run.run(30);
  EXPECT_NEAR(run.gameTime(), 30, 2 * kFrame);
  EXPECT_NE(gc.scene, 0);
  EXPECT_NE(gc.sceneInterval, 0);
  EXPECT_TRUE(run.placedWith(deepfall::tag::kRock).empty());
}

INSTANTIATE_TEST_SUITE_P(Waves, WavesBadLevel,
                         testing::Values("{\"groups\": {\"rocks\": [", "{\"groups\": {\"rocks\": []}}",
                                         R"({"groups": {"rocks": [{"idLevel": 1, "idGroup": 0, "xpos": "left"}]}})"));

struct SpikeCase {
  int scene;
  float xpos;
  const char* tag;  // what is placed
  float turn;       // relative to the controller's rotation, for a side spike
};

TEST(WavesPlacing, SizeZeroRockIsASideSpikeOnlyInTheHells) {
  const SpikeCase cases[] = {
      {4, 1.0f, "Hazard", -90}, {5, 1.5f, "Hazard", 90}, {4, 0.2f, "Hazard", -90},
      {3, 1.5f, "Hazard1", 0},  {0, 1.5f, "Hazard1", 0},
  };
  for (const SpikeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " x " << c.xpos);
    HazardRun run({{"tutv2", 0}});
    auto& gc = run.get<deepfall::GameController>();
    auto& jd = run.get<deepfall::JsonData>();
    gc.scene = c.scene;
    gc.hazType = 1;
    jd.xposP = c.xpos;
    jd.sizeP = 0;
    gc.BigBoySettings(true);
    run.frame();
    ASSERT_EQ(run.placed.size(), 1u);
    const Placed& p = run.placed[0];
    EXPECT_EQ(p.tag, c.tag);
    EXPECT_EQ(p.at.x, c.xpos);
    if (std::string(c.tag) == "Hazard") {
      EXPECT_EQ(p.rotation, gc.transform().rotation() + c.turn);
    }
  }
}

}  // namespace
