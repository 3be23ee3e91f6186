#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

using Json = nlohmann::json;

// A simulated run of a script, as `deepfall sim` runs it, with the trace kept.
struct TapRun {
  TapRun(const std::string& script, SimOptions options) {
    Script parsed;
    error = Script::parse(script, gameRegistry(), parsed);
    if (!error.empty()) return;
    Simulation sim(options, gameRegistry(), parsed,
                   [this](const std::string& line) { trace.push_back(Json::parse(line)); });
    if (sim.run() != 0) error = sim.error();
  }
  const Json& state(const std::string& label) const {
    for (const Json& j : trace)
      if (j["ev"] == "snapshot" && j["label"] == label) return j["state"];
    ADD_FAILURE() << "no snapshot " << label;
    static const Json none;
    return none;
  }
  std::vector<int> scenes() const {
    std::vector<int> loaded;
    for (const Json& j : trace)
      if (j["ev"] == "scene") loaded.push_back(j["index"]);
    return loaded;
  }
  int serviceCalls(const std::string& op) const {
    int n = 0;
    for (const Json& j : trace) n += j["ev"] == "service" && j["op"] == op;
    return n;
  }
  std::vector<Json> trace;
  std::string error;
};

// An idle run of the game scene past the tutorial: on seed 1 the revive offer opens at 12.35 s (its
// tap layer goes at 12.85 s), and the end-of-run menu's exits show from 19.6 s.
SimOptions idleRun(double seconds) {
  SimOptions o;
  o.seconds = seconds;
  o.prefs = {{"tutv2", 1}, {"firstStart", 1}};
  return o;
}

// Touches are screen pixels from the bottom-left: the pause control's middle is the picture's
// (990, 100), Resume's (540, 660), the revive heart's (540, 1160), Restart's (540, 1260).
TEST(TapControls, PauseResumeAndTheirPressesWorkOnlyWhileTheControlShows) {
  TapRun run(
      "0.5 press resumeButton\n0.5 press restartButtons\n0.6 snapshot hidden\n"
      "1 tap 990 1820\n1.1 snapshot paused\n"
      "1.5 tap 540 1260\n1.6 snapshot counting\n1.7 press resumeButton\n"
      "5.5 snapshot resumed\n6 press pauseButton\n6.1 snapshot pressed\n",
      idleRun(7));
  ASSERT_EQ(run.error, "");
  const Json& paused = run.state("paused");
  EXPECT_EQ(paused["PauseMenu.GameIsPaused"], true);
  EXPECT_EQ(paused["Time.timeScale"], 0.0);
  EXPECT_EQ(paused["PauseMenu.menuHolderObj"], true);
  // Before that, Resume and Restart were not on screen: pressing them did nothing.
  const Json& hidden = run.state("hidden");
  EXPECT_EQ(hidden["PauseMenu.pauseCountdown"], false);
  EXPECT_EQ(hidden["Time.timeScale"], 1.0);
  EXPECT_EQ(hidden["DeathMenu.isRestart"], false);
  EXPECT_EQ(run.scenes(), std::vector<int>{1});
  // Resume starts the countdown (the menu goes, its digits show); a press on the gone Resume does nothing.
  const Json& counting = run.state("counting");
  EXPECT_EQ(counting["PauseMenu.menuHolderObj"], false);
  EXPECT_EQ(counting["PauseMenu.pauseCountdown"], true);
  EXPECT_EQ(run.state("resumed")["PauseMenu.GameIsPaused"], false);
  EXPECT_EQ(run.state("resumed")["Time.timeScale"], 1.0);
  EXPECT_EQ(run.state("pressed")["PauseMenu.GameIsPaused"], true);
}

TEST(TapControls, TheReviveHeartTakesTheOfferOnlyOnceItsTapLayerHasGone) {
  // With seed 3 an idle run's second hit opens the offer at 8.87 s.
  SimOptions options = idleRun(14.7);
  options.seed = 3;
  TapRun run(
      "9 tap 540 760\n9.1 snapshot layered\n9.5 tap 540 760\n9.6 snapshot taken\n14.4 snapshot playing\n"
      "14.6 snapshot watched\n",
      options);
  ASSERT_EQ(run.error, "");
  const Json& layered = run.state("layered");
  EXPECT_EQ(layered["GameController.doRewardAdChoiceOnce"], false);
  const Json& taken = run.state("taken");
  EXPECT_EQ(taken["GameController.doRewardAdChoiceOnce"], true);
  EXPECT_EQ(taken["Bird.reviveStrike"], true);
  // The stand-in's advert plays its 5 s, then counts as watched.
  EXPECT_EQ(run.state("playing")["GameController.rewardComplete"], false);
  EXPECT_EQ(run.state("watched")["GameController.rewardComplete"], true);
  EXPECT_EQ(run.serviceCalls("showRewarded"), 1);
}

TEST(TapControls, RestartAnswersATapOnlyOnceTheEndMenuShowsIt) {
  // Restart sits at the card's middle, 910 pixels up the screen.
  TapRun run("19 tap 540 910\n19.1 snapshot early\n20 tap 540 910\n", idleRun(20.3));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.state("early")["DeathMenu.isRestart"], false);
  EXPECT_EQ(run.scenes(), (std::vector<int>{1, 1}));
}

// The main menu's Play is at the picture's (540, 810); the consent screen covers the menu until accepted.
TEST(TapControls, TheConsentScreenSwallowsTapsAndPressesUntilAccepted) {
  SimOptions o;
  o.scene = 0;
  o.seconds = 2;
  o.prefs = {{"ads.ageAnswered", 18}};
  TapRun run(
      "0.5 tap 540 1110\n0.5 press playButton\n0.7 snapshot covered\n0.8 press acceptButton\n"
      "1 tap 540 1110\n",
      o);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.state("covered")["scene"], 0);
  EXPECT_FALSE(run.state("covered")["prefs"].contains("PolicyPopup2"));
  EXPECT_EQ(run.scenes(), (std::vector<int>{0, 1}));
}

// The same tap on a half-size screen reaches Play at the same place of the picture.
TEST(TapControls, ATapReachesTheSameControlOnAScreenOfAnySize) {
  SimOptions o;
  o.scene = 0;
  o.seconds = 1;
  o.screenWidth = 540;
  o.screenHeight = 960;
  o.prefs = {{"ads.ageAnswered", 18}, {"PolicyPopup2", 1}};
  TapRun run("0.5 tap 270 555\n", o);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.scenes(), (std::vector<int>{0, 1}));
}

// With --dialogs the age question and the leaderboard come up as in the window and answer taps.
TEST(TapDialogs, TheAgeQuestionAndTheLeaderboardTakeTapsAndCoverTheMenu) {
  SimOptions o;
  o.scene = 0;
  o.seconds = 3;
  o.dialogs = true;
  o.prefs = {{"PolicyPopup2", 1}};
  TapRun run(
      "0.5 snapshot asked\n0.6 tap 540 1110\n"  // Play, behind the question
      "1 tap 540 685\n1.1 snapshot answered\n"  // "13 to 17"
      "1.2 press leaderboardButton\n1.3 snapshot board\n1.4 press playButton\n1.5 tap 540 1110\n"
      "1.6 tap 540 210\n1.7 snapshot closed\n2 press playButton\n",  // Close
      o);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.state("asked")["serviceScreen"], "How old are you?");
  const Json& answered = run.state("answered");
  EXPECT_EQ(answered["serviceScreen"], nullptr);
  EXPECT_EQ(answered["prefs"]["ads.ageAnswered"], 15);
  EXPECT_EQ(answered["scene"], 0);
  EXPECT_EQ(run.state("board")["serviceScreen"], "Best scores");
  EXPECT_EQ(run.state("closed")["serviceScreen"], nullptr);
  EXPECT_EQ(run.state("closed")["scene"], 0);  // neither the press nor the tap on Play got through
  EXPECT_EQ(run.scenes(), (std::vector<int>{0, 1}));
}

TEST(TapScript, PressNamesAControlOfTheActiveScene) {
  TapRun run("0.5 press noSuchButton\n", idleRun(1));
  EXPECT_EQ(run.error, "script line 1: press: the scene Game has no control called \"noSuchButton\"");
  TapRun twoNames("0.5 press pauseButton resumeButton\n", idleRun(1));
  EXPECT_EQ(twoNames.error, "script line 1: press takes the name of a control: press NAME");
}

TEST(SnapshotKeys, ComponentsOfSeveralObjectsLightAndTaggedPlaces) {
  TapRun run("2 snapshot s\n", idleRun(2.1));
  ASSERT_EQ(run.error, "");
  const Json& s = run.state("s");
  // The backgrounds each carry their mover; their fields show under the object's name.
  ASSERT_TRUE(s.contains("caveBgMovement@cavebg.bgSpeedY"));
  EXPECT_TRUE(s["caveBgMovement@cavebg.bgSpeedY"].is_number());
  EXPECT_FALSE(s.contains("caveBgMovement.bgSpeedY"));
  ASSERT_TRUE(s["Light.color"].is_array());
  EXPECT_EQ(s["Light.color"].size(), 4u);
  EXPECT_TRUE(s["Light.intensity"].is_number());
  // One place per active tagged object, in creation order; the character's is its position.
  ASSERT_EQ(s["at.Player"].size(), 1u);
  EXPECT_EQ(s["at.Player"][0][0], s["Bird.position"][0]);
  EXPECT_EQ(s["at.Player"][0][1], s["Bird.position"][1]);
  for (const char* tag : {"Hazard1", "Wall Ob", "Bronze Coin", "bgrocky"})
    EXPECT_EQ(s[std::string("at.") + tag].size(), s[std::string("count.") + tag].get<std::size_t>()) << tag;
}

TEST(TapScript, TheRunControllersOperationsForTheSceneAreCallable) {
  TapRun leave("1 call GameController.DelaySceneChange 1\n", idleRun(1.2));
  ASSERT_EQ(leave.error, "");
  EXPECT_EQ(leave.scenes(), (std::vector<int>{1, 1}));  // a new run, a tenth of a second later
  TapRun bad("1 call GameController.RewardYesOrNo maybe\n", idleRun(1.2));
  EXPECT_EQ(bad.error,
            "script line 1: GameController.RewardYesOrNo: the argument must be 1, 0, true or false, got \"maybe\"");
}

std::string output(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

TEST(SimBinaryHelp, HelpShowsTheOptionsAndScriptAndListCallsEveryBoundOperation) {
  int status = -1;
  std::string help = output(std::string(DEEPFALL_BINARY) + " sim --help 2>&1", status);
  EXPECT_EQ(status, 0) << help;
  for (const char* option : {"--seed N", "--fps N", "--screen WxH", "--dialogs", "--list-calls", "press NAME"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.find("--window"), std::string::npos) << "the window's options are not the simulator's";

  std::string calls = output(std::string(DEEPFALL_BINARY) + " sim --list-calls", status);
  EXPECT_EQ(status, 0);
  for (const char* call :
       {"GameController.RewardYesOrNo", "GameController.RevivePlayer", "GameController.ShowRewardAdWhenReady",
        "GameController.LoadInterstitialdAdThing", "GameController.DelaySceneChange",
        "GameController.RepeateDisbleBannerTurnOnOff", "PauseMenu.PauseAudiosControl", "ClickSound.Click"})
    EXPECT_NE(calls.find(std::string(call) + "\n"), std::string::npos) << call;
}

}  // namespace
}  // namespace deepfall
