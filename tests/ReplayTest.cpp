// Replays through the simulator: a recorded run plays again to the same trace, `verify` tells a
// faithful replay from a changed, truncated or foreign one, and the window's folder stays bounded.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/replays/Replay.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayReader.h"
#include "app/replays/ReplayRecorder.h"
#include "app/simulator/SimDriver.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-replay-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

struct Ran {
  int status;
  std::string out, err;
};

// Runs the game's executable with `args`.
Ran deepfall(const std::string& args) {
  fs::path out = scratch("out.txt"), err = scratch("err.txt");
  std::string command = std::string(DEEPFALL_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// A simulated session of two runs, played as a player plays: a script's taps, swipes, tilt, keys
// and control presses with the automatic player, a pause and a resume, then a visit to the main
// menu and a new run from there.
const char* kScript =
    "1 tilt 0.4\n2 hold down\n3.5 hold up\n4 swipe 200\n6 tap 540 960\n6.2 tap 540 960\n8 press pauseButton\n"
    "9 press resumeButton\n20 press pauseButton\n21 press pauseMenuButton\n23 press acceptButton\n"
    "24 press playButton\n31 key a down\n32 key a up\n39.5 quit\n";

class SimReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    spit(scratch("session.script"), kScript);
    recorded_ = deepfall("sim --seconds 40 --bot wobble --pref tutv2=1 --script " + scratch("session.script").string() +
                         " --trace " + scratch("a.jsonl").string() + " --record " + scratch("r.dfreplay").string());
  }
  static Ran recorded_;
};
Ran SimReplay::recorded_;

TEST_F(SimReplay, RecordedRunPlaysAgainToTheSameTraceAndVerifies) {
  ASSERT_EQ(recorded_.status, 0) << recorded_.err;
  std::string a = slurp(scratch("a.jsonl"));
  ASSERT_NE(a.find("\"ev\":\"scene\",\"index\":0"), std::string::npos) << "the session visits the menu";
  ASSERT_NE(a.find("\"ev\":\"scene\",\"index\":1", a.find("\"ev\":\"scene\",\"index\":0")), std::string::npos)
      << "and plays again";
  Ran replayed = deepfall("sim --replay " + scratch("r.dfreplay").string() + " --trace " + scratch("b.jsonl").string());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_TRUE(slurp(scratch("b.jsonl")) == a) << "the replay's trace differs from the recorded run's";

  Ran verified = deepfall("verify " + scratch("r.dfreplay").string());
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_NE(verified.out.find("reproduces"), std::string::npos) << verified.out;

  // Only the trace and the level go with a replay: it brings its own set-up.
  Ran mixed = deepfall("sim --replay " + scratch("r.dfreplay").string() + " --seed 3");
  EXPECT_EQ(mixed.status, 2);
  EXPECT_NE(mixed.err.find("--seed"), std::string::npos) << mixed.err;
}

// A replay that says something else than what its inputs give is found out, however it was changed.
TEST_F(SimReplay, ChangedTruncatedAndForeignReplaysFail) {
  ASSERT_EQ(recorded_.status, 0) << recorded_.err;
  const std::string bytes = slurp(scratch("r.dfreplay"));
  Replay replay;
  std::string message;
  ASSERT_EQ(readReplay(bytes, replay, message), ReplayProblem::None) << message;
  ASSERT_EQ(encodeReplay(replay), bytes) << "reading and writing again changes nothing";
  ASSERT_TRUE(replay.result.hasScore);
  ASSERT_GT(replay.result.checkpoints.size(), 3u);

  auto verify = [](const Replay& r) { return verifyReplay(encodeReplay(r), gameRegistry()); };
  {
    // A tilt changed on a frame of the run, checksum and all: the state parts from there.
    Replay changed = replay;
    long frame = 0, at = -1;
    for (std::size_t i = 0; i < changed.frames.size() && at < 0; ++i) {
      if (frame > changed.header.runStart + 200 && changed.frames[i].acceleration) {
        changed.frames[i].acceleration->x = changed.frames[i].acceleration->x > 0 ? -1.0f : 1.0f;
        at = frame;
      }
      frame += changed.frames[i].runs;
    }
    ASSERT_GE(at, 0);
    Verification v = verify(changed);
    EXPECT_EQ(v.status, 1) << v.message;
    long first = (at - changed.header.runStart) / kCheckpointFrames * kCheckpointFrames + kCheckpointFrames +
                 changed.header.runStart;
    EXPECT_NE(v.message.find("diverges at frame " + std::to_string(first)), std::string::npos) << v.message;
  }
  {
    Replay boasting = replay;
    boasting.result.score += 100;
    Verification v = verify(boasting);
    EXPECT_EQ(v.status, 1);
    EXPECT_NE(v.message.find("the replay says " + std::to_string(boasting.result.score) + " m"), std::string::npos)
        << v.message;
  }
  {
    // A changed byte without a new checksum.
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    Verification v = verifyReplay(flipped, gameRegistry());
    EXPECT_EQ(v.status, 1);
    EXPECT_NE(v.message.find("checksum"), std::string::npos) << v.message;
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  Replay older = replay;
  older.header.version = "0.0.1";
  const Case cases[] = {
      {"truncated", bytes.substr(0, bytes.size() - 5), "unfinished"},
      {"header only", bytes.substr(0, 40), "unfinished"},
      {"other version", encodeReplay(older), "deepfall 0.0.1"},
      {"not a replay", "{\"frame\":0}\n", "not a replay"},
      {"empty", "", "not a replay"},
  };
  for (const Case& c : cases) {
    Verification v = verifyReplay(c.bytes, gameRegistry());
    EXPECT_EQ(v.status, 2) << c.name;
    EXPECT_NE(v.message.find(c.says), std::string::npos) << c.name << ": " << v.message;
  }
  spit(scratch("cut.dfreplay"), cases[0].bytes);
  Ran cut = deepfall("verify " + scratch("cut.dfreplay").string());
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(std::count(cut.err.begin(), cut.err.end(), '\n'), 1) << cut.err;

  // Several at once: a line for each, in their order, a count of each outcome, the worst status.
  Replay boasting = replay;
  boasting.result.score += 1;
  spit(scratch("changed.dfreplay"), encodeReplay(boasting));
  const std::string whole = scratch("r.dfreplay").string();
  const std::string says = verifyReplay(bytes, gameRegistry()).message;
  Ran diverging = deepfall("verify " + whole + " " + scratch("changed.dfreplay").string() + " " + whole);
  EXPECT_EQ(diverging.status, 1) << diverging.err;
  EXPECT_EQ(diverging.out, "verify \"" + whole + "\": " + says + "\n" + "verify \"" + whole + "\": " + says + "\n" +
                               "verify: 3 replays: 2 reproduce, 1 diverge, 0 not whole replays of this version\n");
  EXPECT_NE(diverging.err.find("changed.dfreplay\": does not reproduce"), std::string::npos) << diverging.err;
  Ran all = deepfall("verify " + scratch("changed.dfreplay").string() + " " + scratch("cut.dfreplay").string() + " " +
                     scratch("missing.dfreplay").string());
  EXPECT_EQ(all.status, 2);
  EXPECT_NE(all.out.find("3 replays: 0 reproduce, 1 diverge, 2 not whole"), std::string::npos) << all.out;
  EXPECT_NE(all.err.find("missing.dfreplay\": does not exist"), std::string::npos) << all.err;
  EXPECT_EQ(deepfall("sim --replay " + scratch("cut.dfreplay").string()).status, 2);
}

// A replay holds play only: the simulator will not record a script's developer tools, and a replay
// that carries them anyway (an older recording, or one made by hand) is not verified but still shows.
TEST_F(SimReplay, ScriptOnlyCommandsNeverEnterAReplay) {
  struct Tool {
    const char* line;
    const char* named;
  };
  for (const Tool& t :
       {Tool{"0.5 set Score.scoreDupe 3e9", "`set`"}, Tool{"2 call GameController.RevivePlayer", "`call`"},
        Tool{"1 ads rewarded-seconds 0", "`ads`"}, Tool{"3 snapshot here", "`snapshot`"}}) {
    spit(scratch("tool.script"), std::string("0.2 tilt 0.3\n") + t.line + "\n");
    fs::remove(scratch("tool.dfreplay"));
    Ran r = deepfall("sim --seconds 4 --script " + scratch("tool.script").string() + " --record " +
                     scratch("tool.dfreplay").string());
    EXPECT_EQ(r.status, 2) << t.line;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(std::string("script line 2: ") + t.named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(scratch("tool.dfreplay"))) << t.line;
  }

  ASSERT_EQ(recorded_.status, 0) << recorded_.err;
  Replay replay;
  std::string message;
  ASSERT_EQ(readReplay(slurp(scratch("r.dfreplay")), replay, message), ReplayProblem::None) << message;
  ReplayEvent set = ReplayEvent::of(ReplayEvent::Kind::Command);
  set.command = static_cast<std::uint8_t>(ScriptCommand::Kind::Set);
  set.name = "Score.scoreDupe";
  set.text = "100000";
  Replay setting = replay, calling = replay;
  setting.frames[replay.header.runStart + 30].events.push_back(set);
  calling.frames[replay.header.runStart + 30].actions.push_back(df::InputAction::call("GameController.RevivePlayer"));
  for (const Replay* forged : {&setting, &calling}) {
    spit(scratch("forged.dfreplay"), encodeReplay(*forged));
    Ran v = deepfall("verify " + scratch("forged.dfreplay").string());
    EXPECT_EQ(v.status, 2) << v.err;
    EXPECT_NE(v.err.find("not a replay of play: it holds a script's `"), std::string::npos) << v.err;
    EXPECT_NE(v.err.find("(frame "), std::string::npos) << v.err;
    EXPECT_EQ(deepfall("sim --replay " + scratch("forged.dfreplay").string()).status, 0) << "it still shows";
  }
}

// A replay of the first format, before tickets and the bot mark, still shows and verifies.
TEST_F(SimReplay, AReplayOfTheFirstFormatStillPlays) {
  ASSERT_EQ(recorded_.status, 0) << recorded_.err;
  Replay replay;
  std::string message;
  ASSERT_EQ(readReplay(slurp(scratch("r.dfreplay")), replay, message), ReplayProblem::None) << message;
  ASSERT_TRUE(replay.header.ticket.empty());
  // The first format's header is the second's without its last fields: an empty ticket, its
  // seed and an empty bot name (the first format did not mark the bot's runs).
  replay.header.bot.clear();
  std::string old = ReplayEncoder::header(replay.header);
  old.resize(old.size() - (1 + 8 + 1));
  old[8] = 1;
  ReplayEncoder encoder(replay.header.fps, replay.header.pace);
  long index = 0;
  for (const ReplayFrame& f : replay.frames) {
    encoder.frame(f, index, old);
    index += f.runs;
  }
  old += ReplayEncoder::endOfFrames();
  old += ReplayEncoder::end(replay.result, fnv1a(old));
  spit(scratch("old.dfreplay"), old);
  EXPECT_EQ(deepfall("sim --replay " + scratch("old.dfreplay").string()).status, 0);
  Ran v = deepfall("verify " + scratch("old.dfreplay").string());
  EXPECT_EQ(v.status, 0) << v.err;
}

// A verification costs no more than its budget: past the scene loads or the CPU seconds it may
// take it stops where it went over, and it can be interrupted; within them it plays to the end.
TEST_F(SimReplay, AVerificationStopsAtItsBudget) {
  ASSERT_EQ(recorded_.status, 0) << recorded_.err;
  const std::string bytes = slurp(scratch("r.dfreplay"));
  VerifyBudget loads, cpu, stopped, enough;
  loads.mostSceneLoads = 2;  // the session loads three: the game, the menu, the game
  cpu.mostCpuSeconds = 1e-6;
  stopped.keepGoing = [] { return false; };
  enough.mostSceneLoads = 3;
  enough.mostCpuSeconds = 600;
  enough.keepGoing = [] { return true; };
  Verification v = verifyReplay(bytes, gameRegistry(), loads);
  EXPECT_EQ(v.status, 1);
  EXPECT_NE(v.message.find("over its verification budget (more than 2 scene loads)"), std::string::npos) << v.message;
  v = verifyReplay(bytes, gameRegistry(), cpu);
  EXPECT_EQ(v.status, 1);
  EXPECT_EQ(v.divergingFrame, VerifyBudget::kAskEveryFrames) << v.message;
  EXPECT_NE(v.message.find("CPU seconds"), std::string::npos) << v.message;
  v = verifyReplay(bytes, gameRegistry(), stopped);
  EXPECT_TRUE(v.interrupted) << v.message;
  v = verifyReplay(bytes, gameRegistry(), enough);
  EXPECT_EQ(v.status, 0) << v.message;
}

// Every field of a frame reads back as written, the clocks of a window and of odd frame rates too.
TEST(ReplayFormat, FramesReadBackExactly) {
  Replay r;
  r.header.version = kVersion;
  r.header.fps = 0;
  r.header.prefs = {{"Highscore", -3}, {"tutv2", 1}};
  r.header.runStart = 1;
  ReplayFrame a;
  a.realNow = 0.000123456;
  a.events = {ReplayEvent::of(ReplayEvent::Kind::ScreenAnswer, 2),
              ReplayEvent::of(ReplayEvent::Kind::ScreenAnswer, df::ServiceScreens::kEscaped)};
  ReplayEvent set = ReplayEvent::of(ReplayEvent::Kind::Command);
  set.command = static_cast<std::uint8_t>(ScriptCommand::Kind::Set);
  set.name = "PowerBar.power";
  set.text = "0.5";
  a.events.push_back(set);
  a.touches = std::vector<df::Touch>{{{10.5f, 1900}, df::TouchPhase::Moved, 0}};
  a.acceleration = df::Vec3{0.25f, 0, 0};
  a.keys = {{"space", true}, {"left shift", true}, {"space", false}};
  a.actions = {df::InputAction::on(df::InputAction::Kind::Slide, 77, 0.75f),
               df::InputAction::call("GameController.PlayRewardedVideoAd", {"1"}, 12)};
  ReplayFrame b;
  b.realNow = 1.0 / 3.0;  // not whole nanoseconds
  b.acceleration = df::Vec3{0.1f, -9.8f, 0.5f};
  b.touches = std::vector<df::Touch>{};
  ReplayFrame c;
  c.realNow = 0.35;
  ReplayFrame after;
  after.runs = false;
  after.realNow = 0.37;
  ReplayEvent snap = ReplayEvent::of(ReplayEvent::Kind::Snapshot);
  snap.name = "at the end";
  after.events = {snap};
  r.frames = {a, b, c, after};
  r.result = {3, 2, false, true, 12, 40, 99, {{0, 7}}};

  Replay back;
  std::string message;
  ASSERT_EQ(readReplay(encodeReplay(r), back, message), ReplayProblem::None) << message;
  EXPECT_EQ(back.header.prefs, r.header.prefs);
  ASSERT_EQ(back.frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const ReplayFrame &x = r.frames[i], &y = back.frames[i];
    EXPECT_EQ(y.realNow, x.realNow) << i;
    EXPECT_EQ(y.runs, x.runs) << i;
    EXPECT_EQ(y.events, x.events) << i;
    EXPECT_EQ(y.touches.has_value(), x.touches.has_value()) << i;
    if (x.touches && y.touches) {
      ASSERT_EQ(y.touches->size(), x.touches->size());
      for (std::size_t t = 0; t < x.touches->size(); ++t) {
        EXPECT_EQ((*y.touches)[t].position.x, (*x.touches)[t].position.x);
        EXPECT_EQ((*y.touches)[t].phase, (*x.touches)[t].phase);
      }
    }
    EXPECT_EQ(y.acceleration.has_value(), x.acceleration.has_value()) << i;
    if (x.acceleration && y.acceleration) {
      EXPECT_EQ(y.acceleration->y, x.acceleration->y) << i;
    }
    ASSERT_EQ(y.keys.size(), x.keys.size()) << i;
    for (std::size_t k = 0; k < x.keys.size(); ++k) {
      EXPECT_EQ(y.keys[k].name, x.keys[k].name);
      EXPECT_EQ(y.keys[k].down, x.keys[k].down);
    }
    EXPECT_EQ(y.actions, x.actions) << i;
  }
  EXPECT_EQ(back.result, r.result);
}

// The folder keeps the last runs and the best one; a run cut off by a crash stays, marked unfinished.
// Only replays the game wrote are pruned, oldest first by when they were recorded whatever their
// names say; the player's own files of the same names, links and folders stay.
TEST(ReplayFolder, KeepsTheLastRunsAndTheBestAndShowsAnUnfinishedOne) {
  fs::path folder = scratch("folder");
  fs::remove_all(folder);
  fs::create_directories(folder / "run-00000000-000002.dfreplay");
  std::ofstream(folder / "run-00000000-000000-mine.dfreplay") << "the player's own";
  df::Engine engine({}, gameRegistry());
  engine.prefs().setInt("tutv2", 1);
  ReplayHeader h;
  h.version = kVersion;
  h.levelHash = levelHash(engine);
  h.fps = 60;
  {
    // A replay recorded long ago, whose name sorts after today's (another clock, another zone).
    Replay old;
    old.header = h;
    old.header.recordedAt = 1;
    std::ofstream(folder / "run-99991231-235959-1-00001.dfreplay", std::ios::binary) << encodeReplay(old);
    std::ofstream(scratch("kept.dfreplay"), std::ios::binary) << encodeReplay(old);
    fs::create_symlink(scratch("kept.dfreplay"), folder / "run-00000000-000001.dfreplay");
  }
  ReplayRecorder recorder(engine, h, {folder.string(), {}});
  long frame = 0;
  auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(static_cast<double>(frame++) / 60);
  };
  // Scenes change as the player makes them change: through the game's own operations.
  auto call = [&](const char* name) { engine.input().queue(df::InputAction::call(name)); };
  engine.loadScene(1);
  engine.loadPendingScene();
  play(900);  // the best of them: the longest
  for (int run = 0; run < 11; ++run) {
    if (run == 5) {
      call("PauseMenu.PlayMenu");  // a visit to the menu is no run of its own
      play(60);
      call("MainMenu.PlayGame");
    } else {
      call("DeathMenu.Restart");
    }
    play(60);
  }
  EXPECT_TRUE(fs::is_directory(folder / "run-00000000-000002.dfreplay"));
  EXPECT_TRUE(fs::is_symlink(folder / "run-00000000-000001.dfreplay"));
  EXPECT_TRUE(fs::exists(scratch("kept.dfreplay")));
  fs::remove_all(folder / "run-00000000-000002.dfreplay");
  fs::remove(folder / "run-00000000-000001.dfreplay");
  EXPECT_EQ(slurp(folder / "run-00000000-000000-mine.dfreplay"), "the player's own");
  fs::remove(folder / "run-00000000-000000-mine.dfreplay");
  EXPECT_FALSE(fs::exists(folder / "run-99991231-235959-1-00001.dfreplay")) << "the oldest goes first";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), ReplayRecorder::kKeptRuns + 1) << "the last ten and the best";
  EXPECT_EQ(names.front(), ReplayRecorder::kBestFile);
  EXPECT_TRUE(names.back().ends_with(".dfreplay.part")) << "the run under way";
  EXPECT_NE(names.back().find("Z-"), std::string::npos) << "named by its start in UTC";
  EXPECT_TRUE(recorder.problem().empty()) << recorder.problem();

  Replay best;
  std::string message;
  ASSERT_EQ(readReplayFile((folder / ReplayRecorder::kBestFile).string(), best, message), ReplayProblem::None)
      << message;
  EXPECT_EQ(best.result.runFrames, 901);  // the frame that ran the restart is the run's last
  {
    // The test's direct calls are no player's, so only the replay player takes it.
    ReplayReader reader;
    ASSERT_EQ(reader.openFile((folder / ReplayRecorder::kBestFile).string()), ReplayProblem::None) << reader.message();
    ReplayPlayer again(reader, gameRegistry());
    again.finish();
    EXPECT_FALSE(again.divergence());
    EXPECT_EQ(again.result().score, best.result.score);
  }

  // The run under way, as a crash would leave it.
  fs::path moved = scratch("replays");
  fs::remove_all(moved);
  fs::copy(folder, moved);
  Ran listed = deepfall("replays --prefs " + scratch("prefs.json").string());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("(unfinished)"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" m "), std::string::npos) << listed.out;
  EXPECT_EQ(deepfall("verify " + (moved / names.back()).string()).status, 2);
}

}  // namespace
}  // namespace deepfall
