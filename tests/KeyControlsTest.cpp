// Playing with the keyboard or a game controller alone, through the simulator's `key` lines: the
// steering keys lean the tilt, and the dash, smash, hold and pause keys make the gestures a finger
// would, judged by the same rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "app/driver/Script.h"
#include "app/replays/Replay.h"
#include "app/replays/ReplayPlayer.h"
#include "app/simulator/SimDriver.h"
#include "platform/input/KeyGestures.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

// A simulator run of the game scene (or of the main menu) driven by a script; snapshots are read
// from the trace after the run.
class KeyRun : public scenetest::SceneProbe {
 public:
  // The tutorial done and no hazards, so that nothing but the keys moves the character.
  explicit KeyRun(const std::string& script, int scene = 1, double seconds = 6,
                  std::vector<std::pair<std::string, int>> prefs = {{"tutv2", 1}}, bool dialogs = false,
                  std::optional<std::string> replayFile = std::nullopt) {
    SimOptions options;
    options.recordFile = std::move(replayFile);
    options.dialogs = dialogs;
    options.seconds = seconds;
    options.scene = scene;
    options.prefs = std::move(prefs);
    Script parsed;
    // A recorded run holds only play, so it keeps its waves.
    const std::string noWaves = scene == 1 && !options.recordFile ? "0 set GameController.startWait 1000\n" : "";
    std::string error = Script::parse(noWaves + script, gameRegistry(), parsed);
    if (!error.empty()) {
      ADD_FAILURE() << error;
      std::abort();
    }
    sim_ = std::make_unique<Simulation>(options, gameRegistry(), parsed,
                                        [this](const std::string& line) { record(line); });
    status_ = sim_->run();
  }
  df::Engine& engine() override { return sim_->engine(); }
  int status() const { return status_; }

  scenetest::Json snapshot(const std::string& label) const {
    for (const scenetest::Json& j : trace())
      if (j.value("ev", "") == "snapshot" && j.value("label", "") == label) return j["state"];
    ADD_FAILURE() << "no snapshot " << label;
    return scenetest::Json::object();
  }

 private:
  std::unique_ptr<Simulation> sim_;
  int status_ = 0;
};

// --- Dashes -------------------------------------------------------------------------------------

struct DashKey {
  const char* name;
  std::string lines;  // at 2 s, after the opening second
  int side;           // -1 left, 1 right, 0 no dash
};

class KeyDash : public testing::TestWithParam<DashKey> {};

// Half-way through the dash (0.13 s of game time) it still runs; well after it the character has
// moved some world units to that side.
TEST_P(KeyDash, SwipesTheCharacterSideways) {
  const DashKey& k = GetParam();
  KeyRun run("1.9 snapshot before\n" + k.lines + "2.1 snapshot during\n2.6 snapshot after\n");
  ASSERT_EQ(run.status(), 0);
  scenetest::Json during = run.snapshot("during");
  EXPECT_EQ(during["Bird.dashedLP"], k.side < 0);
  EXPECT_EQ(during["Bird.dashedRP"], k.side > 0);
  // The swipe travelled well past the threshold, measured from where it began.
  if (k.side != 0) {
    EXPECT_GT(-k.side * during["Bird.direction"][0].get<float>(), 20);
  }
  float moved =
      run.snapshot("after")["Bird.position"][0].get<float>() - run.snapshot("before")["Bird.position"][0].get<float>();
  if (k.side == 0)
    EXPECT_NEAR(moved, 0, 0.5);
  else
    EXPECT_GT(k.side * moved, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDash,
    testing::Values(DashKey{"Z", "2 key z down\n2.2 key z up\n", -1}, DashKey{"X", "2 key x down\n2.2 key x up\n", 1},
                    DashKey{"LeftShoulder", "2 key pad-left-shoulder down\n2.2 key pad-left-shoulder up\n", -1},
                    DashKey{"RightShoulder", "2 key pad-right-shoulder down\n2.2 key pad-right-shoulder up\n", 1},
                    // Pressed and let go between two frames, as a quick tap of a key arrives.
                    DashKey{"QuickTap", "2 key x down\n2 key x up\n", 1},
                    // Only a press dashes: holding the key or letting it go does nothing more.
                    DashKey{"ReleaseOnly", "2 key z up\n", 0}),
    [](const testing::TestParamInfo<DashKey>& i) { return std::string(i.param.name); });

// The opening second locks dashes for keys as for fingers: no dash and no grace either.
TEST(KeyDashGuard, NothingDuringTheOpeningLock) {
  KeyRun run("0.5 key x down\n0.5 key x up\n0.55 snapshot s\n0.6 snapshot t\n");
  for (const char* label : {"s", "t"}) {
    scenetest::Json st = run.snapshot(label);
    EXPECT_EQ(st["Bird.intro"], true);
    EXPECT_EQ(st["Bird.dashedRP"], false);
    EXPECT_EQ(st["Bird.dashCool"], false);
  }
  for (const scenetest::Json& sound : run.events("sound"))
    EXPECT_NE(sound.value("clip", "").rfind("whoosh", 0), 0u) << sound.dump();
}

// --- Steering ----------------------------------------------------------------------------------

struct SteerKeys {
  const char* name;
  std::string lines;  // held from 2 s to 3 s
  int side;           // -1 left, 1 right, 0 level
};

class KeySteer : public testing::TestWithParam<SteerKeys> {};

// A steering key leans the tilt the character reads, eased (a third of the way after three
// frames, nearly all of it after half a second), and it levels out exactly once let go.
TEST_P(KeySteer, LeansTheTiltEasedAndLevelsOut) {
  const SteerKeys& k = GetParam();
  KeyRun run("1.99 snapshot before\n" + k.lines + "2.05 snapshot start\n2.6 snapshot leaning\n3.01 snapshot held\n" +
             "4.2 snapshot level\n");
  ASSERT_EQ(run.status(), 0);
  const float full = df::KeyGestures::kSteerTilt * run.snapshot("start")["Bird.movespeed"].get<float>();
  const float start = run.snapshot("start")["Bird.dirX"].get<float>();
  const float leaning = run.snapshot("leaning")["Bird.dirX"].get<float>();
  if (k.side == 0) {
    EXPECT_EQ(start, 0);
    EXPECT_EQ(leaning, 0);
  } else {
    EXPECT_GT(k.side * start, 0.2f * full);
    EXPECT_LT(k.side * start, 0.5f * full);
    EXPECT_GT(k.side * leaning, 0.95f * full);
  }
  EXPECT_EQ(run.snapshot("level")["Bird.dirX"].get<float>(), 0);
  float moved =
      run.snapshot("held")["Bird.position"][0].get<float>() - run.snapshot("before")["Bird.position"][0].get<float>();
  if (k.side == 0)
    EXPECT_NEAR(moved, 0, 1e-4);
  else
    EXPECT_GT(k.side * moved, 2);  // to the wall, from the middle
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySteer,
    testing::Values(SteerKeys{"Left", "2 key left down\n3 key left up\n", -1},
                    SteerKeys{"A", "2 key a down\n3 key a up\n", -1},
                    SteerKeys{"Right", "2 key right down\n3 key right up\n", 1},
                    SteerKeys{"D", "2 key d down\n3 key d up\n", 1},
                    // Both sides at once cancel; one of two keys of a side let go still leans.
                    SteerKeys{"BothSides", "2 key left down\n2 key d down\n3 key left up\n3 key d up\n", 0},
                    SteerKeys{"TwoOfOneSide", "2 key left down\n2 key a down\n2.01 key a up\n3 key left up\n", -1}),
    [](const testing::TestParamInfo<SteerKeys>& i) { return std::string(i.param.name); });

// The device's own reading steers when it leans further than the keys do, and comes back to itself
// once the keys are let go.
TEST(KeySteerDevice, TheFurtherLeanWins) {
  KeyRun run(
      "1 tilt 0.3\n2 key left down\n2.8 snapshot keys\n3 tilt 1\n3.2 snapshot device\n3.5 key left up\n"
      "3.6 tilt 0.2\n4.8 snapshot after\n");
  scenetest::Json keys = run.snapshot("keys"), device = run.snapshot("device"), after = run.snapshot("after");
  EXPECT_LT(keys["Bird.dirX"].get<float>(), 0);
  EXPECT_FLOAT_EQ(device["Bird.dirX"].get<float>(), 1.0f * device["Bird.movespeed"].get<float>());
  EXPECT_FLOAT_EQ(after["Bird.dirX"].get<float>(), 0.2f * after["Bird.movespeed"].get<float>());
}

// A keyboard-steered run's replay holds its keys and no tilt, and plays again to the same result.
TEST(KeySteerReplay, KeysAloneReplayTheSteering) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("deepfall-keysteer-" + std::to_string(::getpid()) + ".dfreplay");
  KeyRun run("2 key left down\n2.7 key left up\n3 key d down\n4 key d up\n", 1, 5, {{"tutv2", 1}}, false,
             file.string());
  ASSERT_EQ(run.status(), 0);
  Replay replay;
  std::string message;
  ASSERT_EQ(readReplayFile(file.string(), replay, message), ReplayProblem::None) << message;
  int keyRecords = 0;
  for (const ReplayFrame& f : replay.frames) {
    EXPECT_FALSE(f.acceleration.has_value()) << "a tilt record in a keyboard run";
    keyRecords += static_cast<int>(f.keys.size());
  }
  EXPECT_GE(keyRecords, 4);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Verification v = verifyReplay(bytes, gameRegistry());
  EXPECT_EQ(v.status, 0) << v.message;
  std::filesystem::remove(file);
}

// --- Smash --------------------------------------------------------------------------------------

struct SmashKey {
  const char* name;
  std::string lines;
  bool smash;
};

class KeySmash : public testing::TestWithParam<SmashKey> {};

TEST_P(KeySmash, DoubleTapsAtTheCharacter) {
  const SmashKey& k = GetParam();
  KeyRun run(k.lines + "2.2 snapshot s\n");
  scenetest::Json st = run.snapshot("s");
  EXPECT_EQ(st["PowerBar.smash"], k.smash);
  EXPECT_EQ(st["Bird.Ppressed"], k.smash);
  EXPECT_EQ(st["Bird.preventDash"], k.smash);
}

// The meter fills as coins fill it: its own update finds the level full and makes it ready.
const std::string kFull = "1 set PowerBar.power 1\n";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySmash,
    testing::Values(SmashKey{"C", kFull + "2 key c down\n2.05 key c up\n", true},
                    SmashKey{"West", kFull + "2 key pad-west down\n2 key pad-west up\n", true},
                    SmashKey{"MeterNotFull", "2 key c down\n2.05 key c up\n", false},
                    // Inside the ten seconds after a smash, a double tap does nothing, the key's too.
                    SmashKey{"SoonAfterASmash", kFull + "1 set Bird.preventDoublePower 1\n2 key c down\n", false}),
    [](const testing::TestParamInfo<SmashKey>& i) { return std::string(i.param.name); });

// --- Hold and pause -----------------------------------------------------------------------------

// Every hold key presses the control; it lets go only when the last of them is up.
TEST(KeyHold, PressesUntilTheLastHoldKeyIsUp) {
  KeyRun run(
      "2 key space down\n2.1 snapshot space\n"
      "2.2 key down down\n2.3 key space up\n2.4 snapshot down\n"
      "2.5 key down up\n2.6 snapshot none\n"
      "3 key pad-south down\n3.1 snapshot pad\n");
  EXPECT_EQ(run.snapshot("space")["Bird.pressed"], true);
  EXPECT_EQ(run.snapshot("down")["Bird.pressed"], true);
  EXPECT_EQ(run.snapshot("none")["Bird.pressed"], false);
  EXPECT_EQ(run.snapshot("pad")["Bird.pressed"], true);
}

// Escape pauses; on the pause screen it resumes (the countdown starts); Start does the same.
TEST(KeyPause, EscapeAndStartPauseAndResume) {
  for (const char* key : {"escape", "pad-start"}) {
    const std::string k = key;
    KeyRun run("2 key " + k + " down\n2 key " + k + " up\n2.1 snapshot paused\n" + "2.5 key " + k + " down\n2.6 key " +
               k + " up\n2.7 snapshot counting\n5.8 snapshot running\n");
    scenetest::Json paused = run.snapshot("paused");
    EXPECT_EQ(paused["PauseMenu.paused"], true) << key;
    EXPECT_EQ(paused["PauseMenu.menuHolderObj"], true) << key;
    scenetest::Json counting = run.snapshot("counting");
    EXPECT_EQ(counting["PauseMenu.menuHolderObj"], false) << key;
    EXPECT_EQ(counting["PauseMenu.pauseCountdown"], true) << key;
    EXPECT_EQ(run.snapshot("running")["PauseMenu.paused"], false) << key;
  }
}

// --- Menus: focus, arrows and Enter --------------------------------------------------------------

// A key pressed and let go at `t`.
std::string press(double t, const std::string& key) {
  return std::to_string(t) + " key " + key + " down\n" + std::to_string(t + 0.02) + " key " + key + " up\n";
}
std::string snap(double t, const std::string& label) { return std::to_string(t) + " snapshot " + label + "\n"; }
// The scenes loaded, by index, in order.
std::vector<int> scenesLoaded(const KeyRun& run) {
  std::vector<int> loaded;
  for (const scenetest::Json& j : run.events("scene")) loaded.push_back(j.value("index", -1));
  return loaded;
}

// The main menu: focus starts on Play, the arrows move it and come back, Enter plays.
TEST(KeyMenu, PlayChosenWithArrowsAndEnter) {
  KeyRun run(snap(1, "start") + press(1.1, "down") + snap(1.2, "down") + press(1.3, "down") + snap(1.4, "twice") +
                 press(1.5, "up") + press(1.6, "pad-up") + snap(1.7, "back") + press(1.8, "return") + snap(2, "after"),
             0, 2.1, {{"PolicyPopup2", 1}});
  EXPECT_EQ(run.snapshot("start")["focus"], "playButton");
  EXPECT_EQ(run.snapshot("down")["focus"], "leaderboardButton");
  EXPECT_NE(run.snapshot("twice")["focus"], "leaderboardButton");
  EXPECT_EQ(run.snapshot("back")["focus"], "playButton");
  EXPECT_EQ(scenesLoaded(run), (std::vector<int>{0, 1}));
  // In a run, nothing has focus.
  EXPECT_TRUE(run.snapshot("after")["focus"].is_null());
}

// At the first start the consent screen covers the menu: focus is on its accept control and stays
// on the consent screen; once accepted, it goes to Play.
TEST(KeyMenu, ConsentScreenHoldsTheFocusUntilAccepted) {
  std::string script = snap(1, "consent");
  for (int i = 0; i < 4; ++i)
    script += press(1.1 + 0.1 * i, i % 2 ? "tab" : "down") + snap(1.15 + 0.1 * i, "m" + std::to_string(i));
  // Tab twice more lands on the accept control again (two controls on the consent screen).
  script += press(1.6, "tab") + press(1.7, "tab") + snap(1.8, "again") + press(1.9, "return") + snap(2, "accepted");
  KeyRun run(script, 0, 2.1);
  EXPECT_EQ(run.snapshot("consent")["focus"], "acceptButton");
  for (int i = 0; i < 4; ++i) {
    std::string on = run.snapshot("m" + std::to_string(i))["focus"];
    EXPECT_TRUE(on == "acceptButton" || on == "consentPolicyButton") << on;
  }
  EXPECT_EQ(run.snapshot("again")["focus"], "acceptButton");
  scenetest::Json accepted = run.snapshot("accepted");
  EXPECT_EQ(accepted["prefs"]["PolicyPopup2"], 1);
  EXPECT_EQ(accepted["focus"], "playButton");
}

// The services' screens take the keys: the age question answered with an arrow and Enter, the
// leaderboard closed with Escape; then the focus is back on the menu, where it was.
TEST(KeyMenu, ServiceScreensTakeTheKeys) {
  KeyRun run(snap(0.5, "age") + press(0.55, "return") + snap(0.6, "age enter") + press(0.65, "down") +
                 snap(0.7, "age down") + press(0.75, "down") + snap(0.8, "age down twice") + press(0.85, "return") +
                 snap(0.9, "menu") + press(1, "down") + press(1.1, "return") + snap(1.2, "board") +
                 press(1.3, "escape") + snap(1.4, "closed"),
             0, 1.5, {{"PolicyPopup2", 1}}, true);
  // The age question starts with no answer in focus: Enter answers nothing until the keys move.
  scenetest::Json age = run.snapshot("age");
  EXPECT_EQ(age["serviceScreen"], "How old are you?");
  EXPECT_TRUE(age["focus"].is_null());
  EXPECT_EQ(run.snapshot("age enter")["serviceScreen"], "How old are you?");
  EXPECT_FALSE(run.snapshot("age enter")["prefs"].contains("ads.ageAnswered"));
  EXPECT_EQ(run.snapshot("age down")["focus"], "Under 13");
  EXPECT_EQ(run.snapshot("age down twice")["focus"], "13 to 17");
  scenetest::Json menu = run.snapshot("menu");
  EXPECT_EQ(menu["prefs"]["ads.ageAnswered"], 15);
  EXPECT_EQ(menu["focus"], "playButton");
  scenetest::Json board = run.snapshot("board");
  EXPECT_NE(board["serviceScreen"].get<std::string>().find("Best scores"), std::string::npos);
  EXPECT_EQ(board["focus"], "Close");
  scenetest::Json closed = run.snapshot("closed");
  EXPECT_TRUE(closed["serviceScreen"].is_null());
  EXPECT_EQ(closed["focus"], "leaderboardButton");
}

// Up first goes to the oldest answer, at the bottom.
TEST(KeyMenu, UpOnTheAgeQuestionStartsFromTheOldest) {
  KeyRun run(press(0.5, "up") + snap(0.6, "up") + press(0.65, "return") + snap(0.7, "menu"), 0, 0.8,
             {{"PolicyPopup2", 1}}, true);
  EXPECT_EQ(run.snapshot("up")["focus"], "18 or older");
  EXPECT_EQ(run.snapshot("menu")["prefs"]["ads.ageAnswered"], 18);
}

// A tap that works a control moves the focus to it, so that the keys go on from there.
TEST(KeyMenu, ATapMovesTheFocusToWhatItWorked) {
  KeyRun run("0.5 press sfxToggle\n" + snap(0.6, "tapped") + press(0.7, "return") + snap(0.8, "entered"), 0, 0.9,
             {{"PolicyPopup2", 1}});
  scenetest::Json tapped = run.snapshot("tapped"), entered = run.snapshot("entered");
  EXPECT_EQ(tapped["focus"], "sfxToggle");
  // Enter now flips the same switch back.
  EXPECT_NE(tapped["prefs"].value("volS", 0), entered["prefs"].value("volS", 0));
  EXPECT_EQ(entered["focus"], "sfxToggle");
}

// The pause screen: Escape pauses with focus on Resume; the arrows leave it and come back, and
// Enter resumes.
TEST(KeyMenu, PauseScreenResumeWithArrowsAndEnter) {
  KeyRun run(snap(1.9, "running") + press(2, "escape") + snap(2.1, "paused") + press(2.2, "down") + snap(2.3, "down") +
                 press(2.4, "up") + snap(2.5, "up") + press(2.6, "return") + snap(2.7, "resumed") +
                 snap(5.9, "running again"),
             1, 6);
  EXPECT_TRUE(run.snapshot("running")["focus"].is_null());
  EXPECT_EQ(run.snapshot("paused")["focus"], "resumeButton");
  EXPECT_NE(run.snapshot("down")["focus"], "resumeButton");
  EXPECT_EQ(run.snapshot("up")["focus"], "resumeButton");
  scenetest::Json resumed = run.snapshot("resumed");
  EXPECT_EQ(resumed["PauseMenu.menuHolderObj"], false);
  EXPECT_EQ(resumed["PauseMenu.pauseCountdown"], true);
  EXPECT_TRUE(resumed["focus"].is_null());
  EXPECT_EQ(run.snapshot("running again")["PauseMenu.paused"], false);
}

// A switch in focus flips with Enter, as a tap on it does.
TEST(KeyMenu, EnterFlipsTheSwitchInFocus) {
  KeyRun run(press(2, "escape") + press(2.1, "down") + snap(2.2, "on") + press(2.3, "return") + snap(2.4, "flipped"), 1,
             2.5);
  scenetest::Json on = run.snapshot("on");
  const std::string focused = on["focus"];
  ASSERT_TRUE(focused == "musicToggle" || focused == "sfxToggle") << focused;
  const char* key = focused == "musicToggle" ? "volM" : "volS";
  scenetest::Json flipped = run.snapshot("flipped");
  EXPECT_NE(flipped["prefs"].value(key, 0), on["prefs"].value(key, 0));
  EXPECT_EQ(flipped["focus"], focused);
}

// The end menu after a real death: focus comes to Restart once the exits show; the arrows leave it
// and come back; Enter restarts the run.
TEST(KeyMenu, EndMenuRestartWithArrowsAndEnter) {
  // The pursuer comes all the way down: its lethal contact ends the run.
  std::string script = "2 set shake.deathStrike 1\n";
  for (int i = 0; i < 40; ++i) script += snap(2 + 0.5 * i, "t" + std::to_string(i));
  KeyRun probe(script, 1, 22);
  double shown = -1;
  for (int i = 0; i < 40 && shown < 0; ++i)
    if (probe.snapshot("t" + std::to_string(i))["focus"] == "restartButtons") shown = 2 + 0.5 * i;
  ASSERT_GT(shown, 0) << "the end menu's exits never took focus";

  KeyRun run("2 set shake.deathStrike 1\n" + snap(shown, "shown") + press(shown + 0.1, "down") +
                 snap(shown + 0.2, "down") + press(shown + 0.3, "up") + snap(shown + 0.4, "up") +
                 press(shown + 0.5, "return") + snap(shown + 1, "after"),
             1, shown + 1.1);
  EXPECT_EQ(run.snapshot("shown")["Bird.PlayerDead"], true);
  EXPECT_EQ(run.snapshot("down")["focus"], "menuButtons");
  EXPECT_EQ(run.snapshot("up")["focus"], "restartButtons");
  EXPECT_EQ(scenesLoaded(run), (std::vector<int>{1, 1}));
}

}  // namespace
}  // namespace deepfall
