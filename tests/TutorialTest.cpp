// A first play's tutorial through the simulator: dodge, dash, hold, collect, power, with its hint
// objects and its waits, and the smash that ends it for good.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameSceneRun.h"
#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

// A whole simulator run of the game scene with the tutorial pending; the script's snapshots are
// kept by label, and the stored "tutv2" writes are counted.
struct TutorialRun {
  std::map<std::string, scenetest::Json> shots;
  std::vector<scenetest::Json> tutv2Writes;

  std::vector<scenetest::Json> events;  // every trace line but the snapshots

  // The last text `object`'s label took at or before real time `t`.
  std::string textAt(const std::string& object, double t) const {
    std::string text;
    for (const scenetest::Json& j : events)
      if (j.value("ev", "") == "text" && j.value("object", "") == object && j.value("t", 0.0) <= t)
        text = j.value("value", "");
    return text;
  }
  // The real time of the first line of kind `ev` about `object` (with `value`, for active lines).
  double firstAt(const std::string& ev, const std::string& object) const {
    for (const scenetest::Json& j : events)
      if (j.value("ev", "") == ev && j.value("object", "") == object && (ev != "active" || j.value("value", false)))
        return j.value("t", 0.0);
    return -1;
  }

  TutorialRun(double seconds, const std::string& script) {
    SimOptions options;
    options.seconds = seconds;
    Script parsed;
    std::string error = Script::parse(script, gameRegistry(), parsed);
    EXPECT_EQ(error, "");
    Simulation sim(options, gameRegistry(), parsed, [this](const std::string& line) {
      scenetest::Json j = scenetest::Json::parse(line);
      if (j.value("ev", "") == "snapshot")
        shots[j.value("label", "")] = j;
      else
        events.push_back(j);
      if (j.value("ev", "") == "pref" && j.value("key", "") == "tutv2") tutv2Writes.push_back(j);
    });
    EXPECT_EQ(sim.run(), 0) << sim.error();
  }

  const scenetest::Json& at(const std::string& label) { return shots.at(label).at("state"); }
  bool gc(const std::string& label, const std::string& field) {
    return at(label).at("GameController." + field).get<bool>();
  }
  double gameTime(const std::string& label) { return shots.at(label).at("gt").get<double>(); }
};

// Tilting hard to the side keeps the character out of the first rock's way.
TEST(Tutorial, DodgedRockShowsTheTickAndStepTwoComesAfterTwelveAndAHalfSeconds) {
  TutorialRun run(13,
                  "0 tilt -1\n10.9 snapshot beforeRock\n11.1 snapshot tick\n12.45 snapshot before\n"
                  "12.6 snapshot after\n");
  EXPECT_TRUE(run.gc("beforeRock", "stepOne"));
  EXPECT_FALSE(run.gc("beforeRock", "tick"));
  EXPECT_TRUE(run.gc("tick", "tick"));
  EXPECT_FALSE(run.gc("tick", "Cross"));
  EXPECT_EQ(run.at("tick").at("Bird.strike"), 0);

  ASSERT_LT(run.gameTime("before"), 12.5);
  EXPECT_FALSE(run.gc("before", "stepTwo"));
  ASSERT_GT(run.gameTime("after"), 12.5);
  for (const char* f : {"stepTwo", "SwipeArrow", "TapDodgeTxt"}) EXPECT_TRUE(run.gc("after", f)) << f;
  EXPECT_FALSE(run.gc("after", "stepOne"));
  EXPECT_FALSE(run.gc("after", "tick"));
}

// Left in the rock's way, the character is hurt: the cross, and a second rock 5 s later; steering
// clear of that one, step two follows 8.5 s after the first rock's check.
TEST(Tutorial, HitByTheRockShowsTheCrossAndSendsASecondRock) {
  TutorialRun run(20,
                  "11.1 snapshot cross\n11.5 tilt -1\n12.2 snapshot crossGone\n19.4 snapshot before\n"
                  "19.7 snapshot after\n");
  EXPECT_EQ(run.at("cross").at("Bird.strike"), 1);
  EXPECT_TRUE(run.gc("cross", "Cross"));
  EXPECT_FALSE(run.gc("cross", "tick"));
  EXPECT_FALSE(run.gc("crossGone", "Cross"));
  EXPECT_FALSE(run.gc("before", "stepTwo"));
  EXPECT_TRUE(run.gc("after", "stepTwo"));
  EXPECT_TRUE(run.gc("after", "SwipeArrow"));
}

// The steps after the dodge, played through: a dash, a hold that comes too early, a hold that
// counts, the collecting step with its coins, a full meter, and the double tap's smash.
TEST(Tutorial, DashHoldCollectAndTheSmashEndTheTutorialForGood) {
  TutorialRun run(
      48,
      "0 tilt -1\n13 tilt 0\n13 swipe 300\n13.1 snapshot dashed\n"
      "15.1 snapshot holdHints\n15.2 hold down\n16 snapshot earlyHold\n16.2 hold up\n"
      "18.5 hold down\n19.5 snapshot held\n19.6 hold up\n"
      "30 snapshot collecting\n30.5 set PowerBar.power 0.99\n"
      "36 snapshot ready\n36.1 snapshot readyAgain\n40 tap 540 900\n40.2 tap 540 900\n40.5 snapshot smashed\n"
      "47 snapshot goGone\n");
  EXPECT_TRUE(run.gc("dashed", "stepThree"));
  EXPECT_FALSE(run.gc("dashed", "stepTwo"));
  EXPECT_FALSE(run.gc("dashed", "SwipeArrow"));

  EXPECT_TRUE(run.gc("holdHints", "HoldForSpeed"));
  EXPECT_TRUE(run.gc("holdHints", "pressScreenTut"));
  // Held before the hints had been up 3 s: nothing completes.
  EXPECT_TRUE(run.gc("earlyHold", "stepThree"));
  EXPECT_FALSE(run.gc("earlyHold", "stepFour"));
  EXPECT_TRUE(run.gc("held", "stepFour"));
  EXPECT_FALSE(run.gc("held", "HoldForSpeed"));
  EXPECT_FALSE(run.gc("held", "pressScreenTut"));

  // The tutorial's coins come while the collecting step lasts, and some reach the character.
  EXPECT_TRUE(run.gc("collecting", "Collect"));
  EXPECT_TRUE(run.at("collecting").at("CoinSpawner.tuting").get<bool>());
  EXPECT_GT(run.at("collecting").at("PowerBar.power").get<double>(), 0);

  for (const char* label : {"ready", "readyAgain"}) {
    EXPECT_TRUE(run.gc(label, "stepFive")) << label;
    EXPECT_TRUE(run.gc(label, "DoubleForPower")) << label;
    EXPECT_FALSE(run.gc(label, "Collect")) << label;
  }
  EXPECT_TRUE(run.tutv2Writes.empty() || run.tutv2Writes.front().at("t").get<double>() > 40);

  EXPECT_FALSE(run.gc("smashed", "tutRunning"));
  EXPECT_TRUE(run.gc("smashed", "Go"));
  EXPECT_FALSE(run.gc("smashed", "DoubleForPower"));
  ASSERT_EQ(run.tutv2Writes.size(), 1u);
  EXPECT_EQ(run.tutv2Writes.front().at("value"), 1);
  EXPECT_FALSE(run.gc("goGone", "Go"));
}

// A player slow to react still dodges the first rock: its hint is up six seconds before the rock
// comes, and steering two seconds after the rock has come into view, with the keys or a tilt,
// takes the character out of its way.
struct LateReaction {
  const char* name;
  std::string lines;
};

class TutorialLateReaction : public testing::TestWithParam<LateReaction> {};

TEST_P(TutorialLateReaction, StillDodgesTheFirstRock) {
  TutorialRun run(12, GetParam().lines + "11.1 snapshot checked\n");
  const double hint = run.firstAt("active", "dodgeHint"), rock = run.firstAt("spawn", "hazard");
  ASSERT_GT(hint, 0);
  ASSERT_GT(rock, 0);
  EXPECT_GE(rock - hint, 5.5);
  EXPECT_EQ(run.at("checked").at("Bird.strike"), 0);
  EXPECT_TRUE(run.gc("checked", "tick"));
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialLateReaction,
                         testing::Values(LateReaction{"Keys", "10.4 key d down\n"},
                                         LateReaction{"Tilt", "10.4 tilt -0.6\n"}),
                         [](const testing::TestParamInfo<LateReaction>& i) { return std::string(i.param.name); });

// Every hint names the control the player uses, and changes as soon as the player changes: keys,
// a touch (or the mouse), a controller.
TEST(TutorialWords, HintsNameTheControlInUseAndSwitchWithIt) {
  TutorialRun run(6,
                  "3.2 key left down\n3.3 key left up\n4 tap 540 300\n4.6 key stick-left down\n"
                  "4.7 key stick-left up\n5.3 key c down\n5.4 key c up\n");
  struct Said {
    double t;
    const char* dodge;
    const char* dash;
    const char* power;
  };
  for (const Said& s :
       {Said{3, "Tilt \u2190 \u2192 to dodge the rock", "Swipe to dodge", "Double tap for power"},
        Said{3.5, "Steer with \u2190 \u2192 to dodge the rock", "Dash with Z or X", "Press C for power"},
        Said{4.3, "Tilt \u2190 \u2192 to dodge the rock", "Swipe to dodge", "Double tap for power"},
        Said{5, "Steer with the stick to dodge the rock", "Dash with a shoulder button", "Left face button for power"},
        // The smash key makes a double tap of its own: the words stay the keyboard's.
        Said{5.8, "Steer with \u2190 \u2192 to dodge the rock", "Dash with Z or X", "Press C for power"}}) {
    // Until a text line comes, a label says what it was built with: the touch words.
    auto said = [&](const char* object, const char* built) {
      const std::string text = run.textAt(object, s.t);
      return text.empty() ? std::string(built) : text;
    };
    EXPECT_EQ(said("dodgeHint", "Tilt \u2190 \u2192 to dodge the rock"), s.dodge) << "at " << s.t;
    EXPECT_EQ(said("TapDodgeTxt", "Swipe to dodge"), s.dash) << "at " << s.t;
    EXPECT_EQ(said("DoubleForPower", "Double tap for power"), s.power) << "at " << s.t;
  }
}

// The collecting step's hint leads a player who waits at a wall to the orbs, which rise up the
// middle of the shaft: it points to their side.
class TutorialCollectHint : public testing::TestWithParam<float> {};

TEST_P(TutorialCollectHint, PointsAPlayerAtAWallToTheOrbs) {
  const float wall = GetParam();
  TutorialRun run(32, "0 tilt -1\n13 tilt 0\n13 swipe 300\n18.5 hold down\n19.6 hold up\n20 tilt " +
                          std::to_string(wall) + "\n31 snapshot parked\n");
  ASSERT_TRUE(run.gc("parked", "Collect"));
  const std::string toward = wall < 0 ? "Collect orbs \u2192" : "\u2190 Collect orbs";
  bool pointed = false;
  for (const scenetest::Json& j : run.events)
    pointed = pointed ||
              (j.value("ev", "") == "text" && j.value("object", "") == "Collect" && j.value("value", "") == toward);
  EXPECT_TRUE(pointed) << "the hint never pointed to the orbs";
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialCollectHint, testing::Values(-1.0f, 1.0f),
                         [](const testing::TestParamInfo<float>& i) { return i.param < 0 ? "LeftWall" : "RightWall"; });

}  // namespace
}  // namespace deepfall

// Step one has its own hint: up once the opening's lock is over, six seconds before the rock, gone while the step's
// mark shows, and back for the second rock after a hit.
struct DodgeHintCase {
  const char* name;
  float tilt;
  const char* mark;
  bool backAfterTheMark;
};

class TutorialDodgeHint : public testing::TestWithParam<DodgeHintCase> {};

TEST_P(TutorialDodgeHint, ShownWhileTheRockIsToBeDodged) {
  const DodgeHintCase& c = GetParam();
  scenetest::GameSceneRun run;
  df::GameObject& hint = run.object("dodgeHint");
  auto steer = [&] { run.engine().input().setAcceleration({c.tilt, 0, 0}); };
  auto until = [&](double t) {
    while (run.engine().time().unscaledTime < t) run.frame(steer);
  };
  until(1.5);
  EXPECT_FALSE(hint.activeSelf());
  until(2.5);
  EXPECT_TRUE(hint.activeSelf());
  until(11.2);
  EXPECT_TRUE(run.object(c.mark).activeSelf());
  EXPECT_FALSE(hint.activeSelf());
  until(12.6);
  EXPECT_EQ(hint.activeSelf(), c.backAfterTheMark);
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialDodgeHint,
                         testing::Values(DodgeHintCase{"Dodged", -1, "tick", false},
                                         DodgeHintCase{"Hit", 0, "Cross", true}),
                         [](const testing::TestParamInfo<DodgeHintCase>& i) { return std::string(i.param.name); });
