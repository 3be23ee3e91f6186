// The spawn recorder: its window on the level data, the entries it appends and the file it writes,
// driven through the script calls of the real game scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/LevelText.h"
#include "hazards/leveldata/SpawnRecorderScript.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace deepfall {
namespace {

using scenetest::GameSceneRun;
using scenetest::Json;

// A game scene whose recorder writes into a file of its own.
class RecorderRun : public GameSceneRun {
 public:
  RecorderRun() : GameSceneRun({{"tutv2", 0}}), jd(get<JsonData>()) {
    file = (std::filesystem::path(testing::TempDir()) /
            ("recorded-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())))
               .string();
    std::remove(file.c_str());
    jd.path = file;
    jd.timeHold = 0.75f;
    loaded = jd.groups.rocks.size();
  }
  ~RecorderRun() override { std::remove(file.c_str()); }

  void pass(const std::vector<std::string>& rock) { ASSERT_EQ(call("JsonData.SaveData", rock), ""); }
  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const Json& j : events("log")) out.push_back(j["msg"]);
    return out;
  }
  bool written() const { return std::filesystem::exists(file); }
  std::string fileText() const {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const RockSpawnData& entry(std::size_t fromEnd) const {
    return jd.groups.rocks[jd.groups.rocks.size() - 1 - fromEnd];
  }

  JsonData& jd;
  std::string file;
  std::size_t loaded = 0;
};

// Outside a window a passing rock is only announced.
TEST(Recorder, OutsideAWindowOnlyAnnouncesTheRock) {
  RecorderRun run;
  run.pass({"1.5", "9", "0.8", "1"});
  EXPECT_EQ(run.logged(), std::vector<std::string>{"rockPass"});
  EXPECT_EQ(run.jd.groups.rocks.size(), run.loaded);
  EXPECT_FALSE(run.written());
}

// One window: its entries share the group and count up from 1; a second start while it is open
// changes nothing; after 6 s it closes once, and the next window's entries count from 0 in the
// next group. The written file holds the loaded list followed by the new entries.
TEST(Recorder, AWindowRecordsOneGroupAndWritesTheWholeList) {
  RecorderRun run;
  ASSERT_EQ(run.call("JsonData.SpawnGateCountdown"), "");
  EXPECT_TRUE(run.jd.counting);
  run.jd.timer = 2;
  run.pass({"-1.25", "9.5", "0.6", "2.5"});
  run.gameSeconds(3);
  ASSERT_EQ(run.call("JsonData.SpawnGateCountdown"), "");  // already open: no effect
  run.pass({"2", "10", "1.2", "2.6"});
  EXPECT_EQ(run.jd.timer, 0);

  ASSERT_EQ(run.jd.groups.rocks.size(), run.loaded + 2);
  const RockSpawnData& first = run.entry(1);
  const RockSpawnData& second = run.entry(0);
  EXPECT_EQ(first.idGroup, 0);
  EXPECT_EQ(second.idGroup, 0);
  EXPECT_EQ(first.idRock, 1);
  EXPECT_EQ(second.idRock, 2);
  EXPECT_EQ(first.idLevel, 2);  // 2.5 rounds to the even neighbour
  EXPECT_EQ(second.idLevel, 3);
  EXPECT_FLOAT_EQ(first.timeBetween, 0.75f);
  EXPECT_FLOAT_EQ(first.xpos, -1.25f);
  EXPECT_FLOAT_EQ(first.speed, 9.5f);
  EXPECT_FLOAT_EQ(first.size, 0.6f);

  // The file reads back as the whole list, old entries first.
  LevelText::Result back = LevelText::read(run.fileText());
  ASSERT_TRUE(back.problems.empty());
  ASSERT_EQ(back.data.groups.rocks.size(), run.jd.groups.rocks.size());
  for (std::size_t i : {std::size_t{0}, run.loaded - 1, run.loaded, run.loaded + 1}) {
    const RockSpawnData& a = back.data.groups.rocks[i];
    const RockSpawnData& b = run.jd.groups.rocks[i];
    EXPECT_EQ(std::vector<float>(
                  {float(a.idLevel), float(a.idGroup), float(a.idRock), a.timeBetween, a.xpos, a.speed, a.size}),
              std::vector<float>(
                  {float(b.idLevel), float(b.idGroup), float(b.idRock), b.timeBetween, b.xpos, b.speed, b.size}))
        << i;
  }

  ASSERT_TRUE(run.runUntil([&] { return !run.jd.counting; }, 4));
  EXPECT_NEAR(run.gameTime(), 6, 2.0 / 60);
  int stops = 0;
  for (const std::string& line : run.logged()) stops += line == "Recording Stop";
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(run.jd.groupId, 1);
  run.gameSeconds(4);
  EXPECT_EQ(run.jd.groupId, 1);  // the ignored start closed nothing of its own

  ASSERT_EQ(run.call("JsonData.SpawnGateCountdown"), "");
  run.pass({"0", "9", "1", "1"});
  EXPECT_EQ(run.entry(0).idGroup, 1);
  EXPECT_EQ(run.entry(0).idRock, 0);
}

// A file that cannot be written ends the report quietly: the entry is kept and counted.
TEST(Recorder, AnUnwritableFileKeepsTheEntryInMemory) {
  RecorderRun run;
  run.jd.path = "/proc/deepfall-no-such-place/lvl1";
  ASSERT_EQ(run.call("JsonData.SpawnGateCountdown"), "");
  run.pass({"1", "9", "1", "1"});
  run.pass({"1", "9", "1", "1"});
  EXPECT_EQ(run.jd.groups.rocks.size(), run.loaded + 2);
  EXPECT_EQ(run.entry(0).idRock, 2);
  std::vector<std::string> lines = run.logged();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "rockPass");
  EXPECT_NE(lines[1].find(run.jd.path), std::string::npos) << lines[1];
}

TEST(Recorder, CallsRefuseBadArguments) {
  RecorderRun run;
  EXPECT_NE(run.call("JsonData.SaveData", {"1", "2", "3"}), "");
  EXPECT_NE(run.call("JsonData.SaveData", {"1", "2", "x", "4"}), "");
  EXPECT_NE(run.call("JsonData.SpawnGateCountdown", {"1"}), "");
  EXPECT_TRUE(run.logged().empty());
}

// The R key opens the recorder script's own 5-second window; pressing again meanwhile changes nothing.
TEST(Recorder, TheRKeyOpensAFiveSecondWindow) {
  RecorderRun run;
  auto& script = run.get<SpawnRecorderScript>();
  auto& recording = run.field<bool>(script, "recording");
  run.engine().input().setKey("r", true);
  run.frame();
  run.engine().input().setKey("r", false);
  run.frame();
  EXPECT_TRUE(recording);
  run.gameSeconds(3);
  run.engine().input().setKey("r", true);
  run.frame();
  run.engine().input().setKey("r", false);
  EXPECT_TRUE(run.runUntil([&] { return !recording; }, 3));
  EXPECT_NEAR(run.gameTime(), 5, 3.0 / 60);
}

}  // namespace
}  // namespace deepfall
