// The level data: the text and its records, the recorded rock-group handler and its hand-shake
// with the wave spawner, the shipped asset and `deepfall levels check`.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "app/simulator/LevelsCommand.h"
#include "gameflow/GameController.h"
#include "hazards/leveldata/DrawnLevel.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/LevelText.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SafeText.h"
#include "platform/core/Scene.h"
#include "platform/services/Resources.h"
#include "scenes/GameRegistry.h"

namespace {

using deepfall::JsonData;
using deepfall::LevelText;
using deepfall::RockSpawnData;

std::string entry(int level, int group, float time, float x, float speed, float size) {
  return "{\"idLevel\": " + std::to_string(level) + ", \"idGroup\": " + std::to_string(group) +
         ", \"timeBetween\": " + std::to_string(time) + ", \"xpos\": " + std::to_string(x) +
         ", \"speed\": " + std::to_string(speed) + ", \"size\": " + std::to_string(size) + "}";
}

std::string levelText(const std::vector<std::string>& entries) {
  std::string rocks;
  for (const std::string& e : entries) rocks += (rocks.empty() ? "" : ",\n") + e;
  return "{\"groups\": {\"rocks\": [\n" + rocks + "\n]}}";
}

// --- The text ---------------------------------------------------------------------------------

TEST(LevelDataText, MissingKeysKeepDefaultsUnknownKeysAreSkippedAndWritingKeepsFieldOrder) {
  const std::string text = R"({"version": 3, "groups": {"name": "x", "rocks": [
    {"size": 1.25, "speed": 9, "xpos": -0.5, "timeBetween": 0.4, "idRock": 7, "idGroup": 12, "idLevel": 4,
     "colour": {"r": [1, 2, {"deep": true}]}, "note": "extra"},
    {"idLevel": 2, "xpos": 3}
  ]}, "trailer": [{"groups": 1}]})";
  LevelText::Result read = LevelText::read(text);
  ASSERT_TRUE(read.problems.empty()) << read.problems.front().describe();
  const std::vector<RockSpawnData>& rocks = read.data.groups.rocks;
  ASSERT_EQ(rocks.size(), 2u);
  EXPECT_EQ(rocks[0].idLevel, 4);
  EXPECT_EQ(rocks[0].idGroup, 12);
  EXPECT_EQ(rocks[0].idRock, 7);
  EXPECT_FLOAT_EQ(rocks[0].timeBetween, 0.4f);
  EXPECT_FLOAT_EQ(rocks[0].xpos, -0.5f);
  EXPECT_FLOAT_EQ(rocks[0].speed, 9);  // a JSON integer is a good number
  EXPECT_FLOAT_EQ(rocks[0].size, 1.25f);
  // Without "size" the entry asks for a side spike.
  EXPECT_EQ(rocks[1].idGroup, 0);
  EXPECT_FLOAT_EQ(rocks[1].xpos, 3);
  EXPECT_EQ(rocks[1].size, 0);
  EXPECT_EQ(read.entryPositions[0].line, 2);
  EXPECT_EQ(read.entryPositions[1].line, 4);

  // Written back: only the record's keys, in field order, and the same records when read again.
  const std::string written = LevelText::write(read.data);
  EXPECT_EQ(written.find("colour"), std::string::npos);
  std::size_t last = 0;
  for (const char* key : {"\"idLevel\"", "\"idGroup\"", "\"idRock\"", "\"timeBetween\"", "\"xpos\"", "\"speed\""}) {
    std::size_t at = written.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last) << key;
    last = at;
  }
  EXPECT_NE(written.find("0.4,"), std::string::npos) << "floats are written short: " << written;
  LevelText::Result again = LevelText::read(written);
  ASSERT_TRUE(again.problems.empty());
  ASSERT_EQ(again.data.groups.rocks.size(), 2u);
  EXPECT_FLOAT_EQ(again.data.groups.rocks[0].timeBetween, 0.4f);
  EXPECT_EQ(again.data.groups.rocks[1].idLevel, 2);
}

struct BadText {
  const char* name;
  std::string text;
  int line, column;
  const char* says;
};

TEST(LevelDataText, EveryFaultNamesItsPlace) {
  const BadText cases[] = {
      {"not JSON", "{\"groups\": {\"rocks\": [\n  {\"idLevel\": 1,, }]}}", 2, 17, "not valid JSON"},
      {"empty", "", 1, 1, "not valid JSON"},
      {"trailing text", "{\"groups\": {\"rocks\": []}} x", 1, 27, "not valid JSON"},
      {"top is an array", "[1]", 1, 1, "the text is an array, not an object"},
      {"no groups", "{\"group\": {\"rocks\": []}}", 1, 1, "there is no \"groups\" object"},
      {"no rocks", "{\"groups\":\n  {\"rock\": []}}", 2, 3, "\"groups\" has no \"rocks\" array"},
      {"groups of the wrong type", "{\"groups\": [1]}", 1, 12, "groups is an array, not an object"},
      {"rocks of the wrong type", "{\"groups\": {\"rocks\": {}}}", 1, 22, "groups.rocks is an object, not an array"},
      {"entry of the wrong type", levelText({entry(1, 0, 0, 1, 9, 1), "  7"}), 3, 3,
       "groups.rocks[1] is a whole number, not an object"},
      {"string for a number", levelText({"  {\"idLevel\": 1, \"xpos\": \"left\"}"}), 2, 26,
       "groups.rocks[0].xpos is a string, not a number"},
      {"fraction for a whole number", levelText({"{\"idGroup\": 1.5}"}), 2, 13,
       "groups.rocks[0].idGroup is a number with a fraction, not a whole number"},
      {"escaped quotes before a bad string", levelText({"{\"note\": \"a\\\"b\", \"size\": \"q\\\"\"}"}), 2, 26,
       "groups.rocks[0].size is a string"},
      {"whole number out of range", levelText({"{\"idLevel\": 4294967296}"}), 2, 13, "out of range"},
      // Past what the game can place: each limit is named.
      {"speed out of range", levelText({"{\"speed\": -1e300}"}), 2, 11, "speed is -1e+300, outside the -1000 to 1000"},
      {"rock too large", levelText({"{\"size\": 1e20}"}), 2, 10, "size is 1e+20, outside the 0 to 20"},
      {"negative size", levelText({"{\"size\": -1}"}), 2, 10, "size is -1, outside the 0 to 20"},
      {"far outside the shaft", levelText({"{\"xpos\": 12345}"}), 2, 10, "xpos is 12345, outside the -100 to 100"},
      {"negative wait", levelText({"{\"timeBetween\": -0.5}"}), 2, 17, "timeBetween is -0.5, outside the 0 to 3600"},
      {"too large for a double", levelText({"{\"xpos\": 1e400}"}), 2, 14, "not valid JSON: number overflow"},
      {"bytes that are not text", levelText({"{\"xpos\": \"\xff\"}"}), 2, 11, "not valid JSON"},
  };
  for (const BadText& c : cases) {
    SCOPED_TRACE(c.name);
    LevelText::Result read = LevelText::read(c.text);
    ASSERT_FALSE(read.problems.empty());
    const LevelText::Problem& p = read.problems.front();
    EXPECT_EQ(p.at.line, c.line) << p.describe();
    EXPECT_EQ(p.at.column, c.column) << p.describe();
    EXPECT_NE(p.what.find(c.says), std::string::npos) << p.describe();
    EXPECT_TRUE(df::safetext::isUtf8(p.describe())) << p.describe();
  }
  // A bad entry is left out and the good ones around it are kept, each fault listed.
  LevelText::Result mixed = LevelText::read(
      levelText({entry(1, 0, 0, 1, 9, 1), "{\"xpos\": null}", "{\"size\": true}", entry(1, 1, 0, 2, 9, 1)}));
  EXPECT_EQ(mixed.problems.size(), 2u);
  EXPECT_EQ(mixed.data.groups.rocks.size(), 2u);
}

// --- The handler ------------------------------------------------------------------------------

// The handler with the wave spawner's placing replaced by a record of what it was asked to place.
class RecordingJsonData : public JsonData {
 public:
  using JsonData::JsonData;
  struct Placed {
    double at;
    float x, speed, size;
    bool spike;
  };
  std::vector<Placed> placed;

 protected:
  void placeEntry(bool isSpike) override { placed.push_back({time().time, xposP, speedP, sizeP, isSpike}); }
};

template <class V>
V& field(df::Component& c, const std::string& name) {
  return c.fields().find(name)->value<V>(&c);
}

// A scene with the handler and a run controller that only holds the values the handler reads.
struct HandlerScene {
  explicit HandlerScene(std::optional<std::string> level)
      : harness([this](coretest::EngineHarness&, df::Scene& s) {
          df::GameObject& gcObj = s.create("GameController", "GameController", nullptr);
          gcObj.setActive(false);
          gc = &gcObj.add<deepfall::GameController>();
          jd = &s.create("Recorder", "Recorder", nullptr).add<RecordingJsonData>();
          jd->gm = gc;
        }) {
    if (level) harness.engine().resources().addText("lvl1", *level);
    harness.frames(1);
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const df::Json& j : harness.events("log")) lines.push_back(j["msg"]);
    return lines;
  }
  // Plays the wave spawner's side of one rock wave, once per frame, for at most `frames` frames:
  // raise `spawning`, and once it is cleared, raise it again until the group is done. Returns the
  // requests made, or -1 when the wave did not end.
  int rockWave(int frames = 600) {
    int requests = 1;
    jd->spawning = true;
    for (int i = 0; i < frames; ++i) {
      harness.frames(1);
      if (jd->spawning) continue;
      if (jd->groupSpawning) return requests;
      jd->spawning = true;
      ++requests;
    }
    return -1;
  }

  deepfall::GameController* gc = nullptr;
  RecordingJsonData* jd = nullptr;
  coretest::EngineHarness harness;
};

struct WalkCase {
  const char* name;
  int scene;
  bool easyScene1;
  float correction;  // taken off each recorded speed
  float waitCut;     // taken off each wait
};

TEST(LevelDataHandler, PlaysTheDrawnGroupInListOrderEachRockFollowedByTheNextEntrysWait) {
  // Group 7 of level 1, interleaved with other groups and levels.
  const std::string text = levelText({
      entry(1, 7, 9.0f, 1.0f, 9.0f, 1.0f),  // its wait is never used
      entry(6, 7, 5.0f, 5.0f, 9.0f, 1.0f), entry(1, 3, 5.0f, 5.0f, 9.0f, 1.0f),
      entry(1, 7, 0.5f, 2.0f, 10.0f, 0.0f),  // a side-spike request
      entry(1, 7, 1.0f, 4.0f, 99.0f, 2.0f),  // only gives the last wait
  });
  const WalkCase cases[] = {
      {"lava", 3, false, 6.5f, 0},
      {"rocky cave after the first change", 1, true, 5.5f, 0.23f},
      {"dirt after the first change", 2, true, 5.5f, 0},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandlerScene scene(text);
    scene.gc->scene = c.scene;
    scene.gc->easyScene1 = c.easyScene1;
    scene.gc->speedIncrementer = 2;
    // The first cycle has taken its snapshot already; take it again as a biome change would.
    scene.jd->SetSpeedOverall();
    scene.jd->levelDupeAgain = 1;
    field<int>(*scene.jd, "randGroup") = 7;

    const double start = scene.harness.time().time;
    const int requests = scene.rockWave();
    const auto& placed = scene.jd->placed;
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(requests, 2) << "one request per placed rock";
    EXPECT_FLOAT_EQ(placed[0].x, 1);
    EXPECT_FLOAT_EQ(placed[0].speed, 9 - c.correction + 2);
    EXPECT_FLOAT_EQ(placed[0].size, 1);
    EXPECT_FALSE(placed[0].spike);
    EXPECT_FLOAT_EQ(placed[1].x, 2);
    EXPECT_FLOAT_EQ(placed[1].speed, 10 - c.correction + 2);
    EXPECT_TRUE(placed[1].spike);
    EXPECT_FLOAT_EQ(scene.jd->speedEdited, scene.jd->speedP);
    const double frame = 1.0 / 60;
    EXPECT_NEAR(placed[0].at - start, frame, frame / 2) << "taken at the first check of the request";
    EXPECT_NEAR(placed[1].at - placed[0].at, 0.5 - c.waitCut, frame * 1.01);
    EXPECT_NEAR(scene.harness.time().time - placed[1].at, 1.0 - c.waitCut, 2 * frame * 1.01);
    EXPECT_TRUE(scene.jd->timeChips.empty());
  }
}

TEST(LevelDataHandler, TurnOffLetsThePlayingGroupFinishAndThenStops) {
  std::vector<std::string> entries;
  for (int group = 0; group < 123; ++group)
    for (int k = 0; k < 3; ++k) entries.push_back(entry(1, group, 0.5f, 1.0f + k, 9, 1));
  HandlerScene scene(levelText(entries));
  scene.jd->spawning = true;
  scene.harness.frames(2);
  ASSERT_EQ(scene.jd->placed.size(), 1u);
  scene.jd->turnOff = true;
  scene.harness.frames(90);
  EXPECT_EQ(scene.jd->placed.size(), 2u);
  EXPECT_TRUE(scene.jd->groupSpawning);
  EXPECT_EQ(scene.rockWave(120), -1) << "no further group is played";
  EXPECT_EQ(scene.jd->placed.size(), 2u);
}

struct DeclineCase {
  const char* name;
  std::optional<std::string> level;
  const char* logSays;  // null: no log line
};

TEST(LevelDataHandler, WithoutPlayableDataEveryRequestIsAnsweredAndNothingIsPlaced) {
  const DeclineCase cases[] = {
      {"not JSON", std::string("{\"groups\": \n  [}"), "line 2, column 4: not valid JSON"},
      {"no groups", std::string("{}"), "line 1, column 1: there is no \"groups\" object"},
      {"groups of the wrong type", std::string("{\"groups\": [1]}"), "line 1, column 12: groups is an array"},
      {"no asset", std::nullopt, "the text asset is missing"},
      {"empty list", std::string("{\"groups\": {\"rocks\": []}}"), nullptr},
  };
  for (const DeclineCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandlerScene scene(c.level);
    std::vector<std::string> log = scene.logLines();
    if (c.logSays) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].rfind("Level data \"lvl1\": ", 0), 0u) << log[0];
      EXPECT_NE(log[0].find(c.logSays), std::string::npos) << log[0];
      EXPECT_NE(log[0].find("no recorded rock waves"), std::string::npos) << log[0];
    } else {
      EXPECT_TRUE(log.empty());
    }
    EXPECT_TRUE(scene.jd->groups.rocks.empty());
    for (int wave = 0; wave < 3; ++wave) EXPECT_EQ(scene.rockWave(5), 1) << "wave " << wave;
    EXPECT_TRUE(scene.jd->placed.empty());
  }
  // A group of a single entry only gives a wait that no rock uses: it ends its wave at once too.
  std::vector<std::string> single;
  for (int group = 0; group < 123; ++group) single.push_back(entry(1, group, 0.5f, 1, 9, 1));
  HandlerScene scene(levelText(single));
  EXPECT_EQ(scene.rockWave(5), 1);
  EXPECT_TRUE(scene.jd->placed.empty());
}

// --- The shipped asset ------------------------------------------------------------------------

// One wrongly typed value costs its own entry only: the reader knows which it is, names it in
// the log, and the good entries, of the same group too, still play.
TEST(LevelDataHandler, AWronglyTypedEntryIsLeftOutAndNamedAndTheGoodOnesStay) {
  HandlerScene scene(levelText({entry(1, 0, 0, 1, 9, 1), "{\"idLevel\": 1, \"idGroup\": 0, \"xpos\": \"0.0\"}",
                                entry(1, 0, 0.5f, 2, 9, 1), entry(1, 0, 0.5f, 3, 9, 1), "7"}));
  EXPECT_EQ(scene.logLines(), (std::vector<std::string>{
                                  "Level data \"lvl1\": line 3, column 38: groups.rocks[1].xpos is a string, not a "
                                  "number; that entry is left out",
                                  "Level data \"lvl1\": line 6, column 1: groups.rocks[4] is a whole number, not an "
                                  "object; that entry is left out"}));
  ASSERT_EQ(scene.jd->groups.rocks.size(), 3u);
  scene.jd->levelDupeAgain = 1;
  field<int>(*scene.jd, "randGroup") = 0;
  EXPECT_EQ(scene.rockWave(), 2);
  ASSERT_EQ(scene.jd->placed.size(), 2u);
  EXPECT_FLOAT_EQ(scene.jd->placed[0].x, 1);
  EXPECT_FLOAT_EQ(scene.jd->placed[1].x, 2);
}

TEST(LevelDataAsset, ShipsInsideTheGameAndLoadsInTheGameScene) {
  df::Engine engine(df::EngineConfig{}, deepfall::gameRegistry());
  std::vector<std::string> log;
  engine.trace().setSink([&](const std::string& line) {
    df::Json j = df::Json::parse(line);
    if (j["ev"] == "log") log.push_back(j["msg"]);
  });
  ASSERT_TRUE(engine.resources().text("lvl1").has_value());
  engine.loadScene(1);
  engine.frame(0);
  JsonData* jd = nullptr;
  for (df::Component* c : engine.activeScene()->components())
    if (auto* j = dynamic_cast<JsonData*>(c)) jd = j;
  ASSERT_NE(jd, nullptr);
  for (const std::string& line : log) EXPECT_EQ(line.find("Level data"), std::string::npos) << line;
  EXPECT_EQ(jd->contentsRead, *engine.resources().text("lvl1"));
  EXPECT_EQ(jd->path, "lvl1");
  EXPECT_GT(jd->groups.rocks.size(), 1000u);
}

// --- levels check -----------------------------------------------------------------------------

struct CheckRun {
  int status;
  std::string out, err;
};

CheckRun check(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = deepfall::runLevelsCommand(args, out, err);
  return {status, out.str(), err.str()};
}

std::string writeTemp(const std::string& name, const std::string& text) {
  std::string file = testing::TempDir() + name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// Two entries for every group that can be drawn; `tweak` changes the list before it is written.
std::string fullLevel(void (*tweak)(std::vector<RockSpawnData>&) = nullptr) {
  deepfall::JsonWrapper data;
  for (const deepfall::DrawnLevel& level : deepfall::kDrawnLevels)
    for (int g = 0; g < level.groupCount; ++g)
      for (int k = 0; k < 2; ++k) data.groups.rocks.push_back({level.idLevel, g, k, 0.5f, 3, 7, 1});
  if (tweak) tweak(data.groups.rocks);
  return LevelText::write(data);
}

TEST(LevelDataCheck, ExitStatusAndReportForGoodBadAndUnreadableFiles) {
  CheckRun good = check({"check", writeTemp("good_level.json", fullLevel())});
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_NE(good.out.find("level 4 (hell, red light): 220 entries"), std::string::npos) << good.out;
  EXPECT_NE(good.out.find("\nplayable\n"), std::string::npos) << good.out;

  // Level 2 loses groups 3 to 5 and 9; the first rock of level 3 group 0 does not rise
  // (6.5 - 6.5); the last entry of level 4 group 0 has speed 0, which is fine as it is never
  // placed; a level-5 entry is only counted; one entry is malformed. Two rocks of size 2 at x -1.9
  // and 1.9 leave 1.6 between their colliders (radius 0.55 per unit of size): too narrow when they
  // meet the character together, which in level 6 group 0 they do at once; 1.1 s apart at 1.5 a
  // second they do not (level 6 group 1), except back in the rocky cave, where every wait is
  // 0.23 s shorter (level 1 group 0).
  std::string problems = fullLevel([](std::vector<RockSpawnData>& rocks) {
    std::erase_if(rocks, [](const RockSpawnData& r) {
      return (r.idLevel == 2 && ((r.idGroup >= 3 && r.idGroup <= 5) || r.idGroup == 9)) ||
             ((r.idLevel == 6 || r.idLevel == 1) && r.idGroup <= 1);
    });
    auto pair = [&rocks](int level, int group, float apart) {
      rocks.push_back({level, group, 0, 0, -1.9f, 7, 2});
      rocks.push_back({level, group, 1, apart, 1.9f, 7, 2});
      rocks.push_back({level, group, 2, 0.5f, 0, 7, 1});
    };
    pair(6, 0, 0);
    pair(6, 1, 1.1f);
    pair(1, 0, 1.1f);
    pair(1, 1, 1.4f);
    for (RockSpawnData& r : rocks) {
      if (r.idLevel == 3 && r.idGroup == 0 && r.idRock == 0) r.speed = 6.5f;
      if (r.idLevel == 4 && r.idGroup == 0 && r.idRock == 1) r.speed = 0;
    }
    rocks.push_back({5, 0, 0, 0, 0, 0, 1});
  });
  problems.replace(problems.rfind(']'), 1, ", {\"idLevel\": \"two\"}]");
  CheckRun bad = check({"check", writeTemp("bad_level.json", problems)});
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("level 2: 3-5, 9"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("idLevel is a string, not a whole number"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("level 3 group 0: speed 6.5 - 6.5 = 0"), std::string::npos) << bad.out;
  EXPECT_EQ(bad.out.find("level 4 group 0"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("level 5: 1 entries, never played"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("groups that leave less than 1.7 of room to pass: 2"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("level 6 group 0: 1.6 wide"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("level 1 group 0: 1.6 wide"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\nnot playable\n"), std::string::npos) << bad.out;

  CheckRun notJson = check({"check", writeTemp("not_json.json", "{\"groups\": ")});
  EXPECT_EQ(notJson.status, 1);
  EXPECT_NE(notJson.out.find("line 1, column 12: not valid JSON"), std::string::npos) << notJson.out;

  CheckRun missing = check({"check", testing::TempDir() + "no_such_level.json"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
  EXPECT_EQ(check({"check", testing::TempDir()}).status, 2) << "a folder";
  EXPECT_EQ(check({"check"}).status, 2);
  EXPECT_EQ(check({"lint", "x"}).status, 2);
}

}  // namespace
