// Hostile input through the program itself, the way it arrives: options, scripts, level files and
// preference files that once crashed the game, hung it or destroyed a file. Each must end in a clear
// one-line message or a sound recovery, with every file that was there still there as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "platform/core/Log.h"
#include "platform/core/SafeText.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/StoredFile.h"

namespace {

using namespace gameprocess;

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "deepfall-hostile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    home = scratch / "home";
    fs::create_directories(home / "folder");
    spit(home / "folder" / "mine.txt", "the player's own file");
    ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0644), 0);
  }
  void TearDown() override { fs::remove_all(scratch); }

  std::string at(const char* name) const { return (home / name).string(); }

  fs::path scratch, home;  // the game's output goes to `scratch`, the files it is given live in `home`
};

TEST_F(HostileInput, RefusedInputExitsTwoWithOneLineAndTouchesNoFile) {
  spit(home / "label.script", "0 snapshot caf\xe9\n");
  spit(home / "nan.script", "0 call JsonData.SpawnGateCountdown\n0.1 call JsonData.SaveData 0 0 0 nan\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // More stored values than the game has keys make a replay no reader takes: none is recorded.
  std::vector<std::string> foreignKeys{"sim", "--seconds", "0.1"};
  for (int i = 0; i < 40; ++i) foreignKeys.insert(foreignKeys.end(), {"--pref", "key" + std::to_string(i) + "=1"});
  foreignKeys.insert(foreignKeys.end(), {"--record", at("new.dfreplay")});
  const Case cases[] = {
      {foreignKeys, "the stored values hold more keys than this game writes (40, at most "},
      {{"sim", "--prefs", at("folder")}, "--prefs \"" + at("folder") + "\": is a folder, not a file"},
      {{"sim", "--prefs", at("pipe")}, "is a named pipe, not a file"},
      {{"sim", "--prefs", "/dev/null"}, "--prefs \"/dev/null\": is a device, not a file"},
      {{"sim", "--script", at("folder")}, "--script \"" + at("folder") + "\": is a folder, not a file"},
      {{"sim", "--script", at("pipe")}, "is a named pipe, not a file"},
      {{"sim", "--level", at("folder")}, "--level \"" + at("folder") + "\": is a folder, not a file"},
      {{"levels", "check", at("folder")}, "\"" + at("folder") + "\" is a folder, not a file"},
      {{"sim", "--pref", "\xff=1"}, "--pref \"\\xFF=1\": the key must be UTF-8 text"},
      {{"sim", "--script", at("label.script")}, "script line 1: byte 15 is not UTF-8 text"},
      {{"sim", "--fps", "1\n2"}, "--fps \"1\\n2\": not a whole number"},
      {{"sim", "--seconds", "1", "--trace", "/dev/full"}, "--trace \"/dev/full\": is a device, not a file"},
      // What a run writes is never one of its own inputs, nor a device, nor another of its outputs.
      {{"sim", "--seconds", "1", "--record", "/dev/full"}, "--record \"/dev/full\": is a device, not a file"},
      {{"sim", "--prefs", at("folder/mine.txt"), "--record", at("folder/../folder/mine.txt")},
       "\": is the --prefs file this command reads"},
      {{"sim", "--script", at("label.script"), "--trace", at("label.script")},
       "is the --script file this command reads"},
      {{"sim", "--level", at("nan.script"), "--record", at("nan.script")}, "is the --level file this command reads"},
      {{"sim", "--trace", at("new.jsonl"), "--record", at("new.jsonl")}, "\": is written by --trace too"},
      {{"sim", "--record", at("pipe")}, "--record \"" + at("pipe") + "\": is a named pipe, not a file"},
      {{"sim", "--replay", at("label.script"), "--trace", at("label.script")},
       "is the --replay file this command reads"},
      {{"sim", "--script", at("nan.script")}, "script line 2: JsonData.SaveData: argument 4 must be a finite number"},
      {{"sim", "--fps", std::string(5000, '9')}, "...\": not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto before = tree(home);
    Outcome o = runGame(c.args, scratch);
    EXPECT_EQ(o.status, 2);
    expectOneLineMessage(o, c.says);
    EXPECT_LT(o.err.size(), 600u) << "a value is quoted in full";
    EXPECT_EQ(tree(home), before);
  }
}

TEST_F(HostileInput, UnreadablePreferenceFileIsLeftAsItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  spit(home / "prefs.json", R"({"Highscore": 40})");
  ::chmod(at("prefs.json").c_str(), 0);
  const auto before = tree(home);
  Outcome o = runGame({"sim", "--prefs", at("prefs.json")}, scratch);
  EXPECT_EQ(o.status, 2);
  expectOneLineMessage(o, "cannot be opened: Permission denied");
  EXPECT_EQ(tree(home), before);
}

TEST_F(HostileInput, DamagedPreferenceFileIsMovedAsideUnchangedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"a number too large for a double", R"({"HighScore": 1e400})"},
      {"nesting past any stack", "{\"volM\": " + std::string(60000, '[') + "1" + std::string(60000, ']') + "}"},
      {"bytes that are not text", "{\"tutv2\": \"\xff\xfe\"}"},
      {"a huge text value", "{\"Highscore\": \"" + std::string(1 << 20, 'x') + "\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path prefs = home / "prefs.json";
    spit(prefs, c.content);
    Outcome o = runGame({"sim", "--seconds", "0.2", "--prefs", prefs.string(), "--trace", "-"}, scratch);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(home / "prefs.json.damaged"), c.content);
    // The trace says so in one short log line, and every trace line is JSON.
    std::string logged;
    std::size_t from = 0;
    for (std::size_t nl; (nl = o.out.find('\n', from)) != std::string::npos; from = nl + 1) {
      nlohmann::json line = nlohmann::json::parse(o.out.substr(from, nl - from));
      if (line["ev"] == "log" && line["msg"].get<std::string>().find("is damaged") != std::string::npos)
        logged = line["msg"];
    }
    EXPECT_NE(logged.find("moved it to " + prefs.string() + ".damaged"), std::string::npos) << logged;
    EXPECT_LT(logged.size(), 400u) << logged;
    fs::remove(home / "prefs.json.damaged");
    fs::remove(prefs);
  }
}

TEST_F(HostileInput, TextThatIsNotUtf8ReachesTheTraceAsText) {
  // A file name the store reports in its log line; the player may name files as they like.
  const fs::path prefs = home / "caf\xe9.json";
  spit(prefs, "not a store");
  Outcome o = runGame({"sim", "--seconds", "0.1", "--prefs", prefs.string(), "--trace", "-"}, scratch);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(df::safetext::isUtf8(o.out));
  EXPECT_NE(o.out.find("caf\xef\xbf\xbd.json is damaged"), std::string::npos) << o.out.substr(0, 400);
  EXPECT_EQ(slurp(prefs.string() + ".damaged"), "not a store");
}

TEST_F(HostileInput, ValuesBeyondThePhysicsWorldNeverReachIt) {
  spit(home / "far.script",
       "0 tilt 1e38\n1 tilt -3.4e38\n2 tilt 0\n"
       "0 call JsonData.SpawnGateCountdown\n0.5 call JsonData.SaveData 1e38 1e38 1e38 1e38\n"
       "0.6 set Bird.movespeed 3e38\n");
  Outcome o =
      runGame({"sim", "--seconds", "3", "--pref", "tutv2=1", "--script", at("far.script"), "--trace", "-"}, scratch);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("is beyond the physics world"), std::string::npos);
  EXPECT_NE(o.out.find("Recorded rock not kept: level 1e+38 is not a level number"), std::string::npos);
}

TEST_F(HostileInput, LevelsCheckRefusesWhatTheGameCannotPlay) {
  // The shipped level with one rock a game could never place.
  std::string level = slurp(fs::path(DEEPFALL_SOURCE_DIR) / "assets" / "lvl1.json");
  const std::string size = "\"size\": ";
  std::size_t first = level.find(size);
  ASSERT_NE(first, std::string::npos);
  std::size_t end = level.find_first_of(",\n}", first + size.size());
  level.replace(first + size.size(), end - first - size.size(), "1e20");
  spit(home / "huge.json", level);

  Outcome check = runGame({"levels", "check", at("huge.json")}, scratch);
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("size is 1e+20, outside the 0 to 20 the game can place"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("not playable"), std::string::npos);

  // The game refuses the same file with the same reason and plays on without recorded rock waves.
  Outcome run =
      runGame({"sim", "--seconds", "2", "--pref", "tutv2=1", "--level", at("huge.json"), "--trace", "-"}, scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("outside the 0 to 20 the game can place"), std::string::npos);

  // Bytes that are not text in level data are never printed raw.
  spit(home / "bytes.json", "{\"groups\": {\"rocks\": [\xff\xfe]}}");
  Outcome bytes = runGame({"levels", "check", at("bytes.json")}, scratch);
  EXPECT_EQ(bytes.status, 1);
  EXPECT_TRUE(df::safetext::isUtf8(bytes.out)) << bytes.out;
  EXPECT_NE(bytes.out.find("not valid JSON"), std::string::npos) << bytes.out;
}

TEST_F(HostileInput, ASecondGameOnOnePreferenceFileIsRefused) {
  const fs::path prefs = home / "prefs.json";
  spit(prefs, R"({"Highscore": 40})");
  df::Time time;
  df::Trace trace(time);
  df::Log log(trace);
  {
    // This process plays the first game: it holds the file while the program starts as the second.
    df::PreferenceStore first(log, trace, prefs.string());
    ASSERT_TRUE(first.refusal().empty());
    // A write puts a new file in the old one's place: the lock goes with it.
    first.setInt("Highscore", 999);
    const auto before = tree(home);
    Outcome second = runGame({"sim", "--seconds", "0.1", "--prefs", prefs.string(), "--pref", "Highscore=1"}, scratch);
    EXPECT_EQ(second.status, 2);
    expectOneLineMessage(second, "is in use by another running game (process " + std::to_string(::getpid()) + ")");
    EXPECT_EQ(tree(home), before);
  }
  // Once the first game has gone, the next one uses the file.
  Outcome next = runGame({"sim", "--seconds", "0.1", "--prefs", prefs.string(), "--pref", "Highscore=41"}, scratch);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(nlohmann::json::parse(slurp(prefs))["Highscore"], 41);
}

TEST_F(HostileInput, ALinkedPreferenceFileIsWrittenThroughToItsTarget) {
  fs::create_directories(home / "synced");
  spit(home / "synced" / "prefs.json", R"({"Highscore": 40})");
  fs::create_symlink(fs::path("synced") / "prefs.json", home / "prefs.json");
  Outcome o = runGame({"sim", "--seconds", "0.1", "--prefs", at("prefs.json"), "--pref", "tutv2=1"}, scratch);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::is_symlink(home / "prefs.json"));
  nlohmann::json stored = nlohmann::json::parse(slurp(home / "synced" / "prefs.json"));
  EXPECT_EQ(stored["Highscore"], 40);
  EXPECT_EQ(stored["tutv2"], 1);
  // No temporary file is left next to either.
  for (const auto& [name, what] : tree(home)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// Writers that do not share the lock (two games started before the lock existed, or a sync tool)
// still never see a half-written file: every write has a temporary file of its own.
TEST_F(HostileInput, ConcurrentWritersNeverLeaveAHalfWrittenFile) {
  const std::string file = (home / "board.json").string();
  df::storedfile::writeAtomically(file, "{}");
  auto writer = [&](char tag) {
    for (int i = 0; i < 60; ++i) {
      nlohmann::json doc = nlohmann::json::object();
      for (int k = 0; k < 300; ++k) doc[std::string(1, tag) + std::to_string(k)] = i;
      df::storedfile::writeAtomically(file, doc.dump(2));
    }
  };
  std::vector<pid_t> writers;
  for (char tag : {'a', 'b'}) {
    pid_t child = ::fork();
    if (child == 0) {
      writer(tag);
      ::_exit(0);
    }
    writers.push_back(child);
  }
  int unreadable = 0, reads = 0;
  for (bool running = true; running; ++reads) {
    nlohmann::json doc;
    if (!df::storedfile::parseJson(df::storedfile::readWhole(file).content, doc).empty()) ++unreadable;
    running = false;
    for (pid_t w : writers) running = running || ::waitpid(w, nullptr, WNOHANG) == 0;
  }
  EXPECT_EQ(unreadable, 0) << "of " << reads << " reads";
  for (const auto& [name, what] : tree(home)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
