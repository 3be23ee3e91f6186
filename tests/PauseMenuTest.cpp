// The pause screen in the real game scene: halting, the real-time countdown and the sound switches.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "gameflow/GameController.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/GameObject.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/Animator.h"
#include "player/Bird.h"
#include "ui/PauseMenu.h"

namespace {

using scenetest::GameSceneRun;

// A run under way with both switches as given, a few seconds in.
struct PausedRun {
  explicit PausedRun(int volM = 1, int volS = 1)
      : run({{"tutv2", 1}, {"firstStart", 1}, {"volM", volM}, {"volS", volS}}) {
    run.gameSeconds(2);
  }
  GameSceneRun run;
  deepfall::PauseMenu& menu = run.get<deepfall::PauseMenu>();
  deepfall::Bird& bird = run.get<deepfall::Bird>();
  deepfall::GameController& gc = run.get<deepfall::GameController>();

  float level(const char* mixer, const char* param) {
    float dB = 12345;
    EXPECT_TRUE(run.engine().mixer(mixer).getFloat(param, dB)) << mixer << " " << param << " never set";
    return dB;
  }
  float music() { return level("Music", "volume"); }
  float effects() { return level("SFX", "sfx"); }
  float third() { return level("Master", "sfx"); }
  df::Animator& visual() { return *bird.gameObject().child(0).get<df::Animator>(); }
  // Runs frames for `seconds` of real time.
  void real(double seconds) { run.frames(static_cast<int>(seconds * 60 + 0.5)); }
};

TEST(PauseMenuPause, HaltsTheGameMutesTheMixersAndHidesTheRunControls) {
  PausedRun p;
  ASSERT_EQ(p.run.call("PauseMenu.Pause"), "");
  EXPECT_TRUE(p.menu.paused);
  EXPECT_TRUE(deepfall::PauseMenu::GameIsPaused);
  EXPECT_EQ(p.run.engine().time().timeScale, 0);
  EXPECT_TRUE(p.menu.gameObject().activeSelf());
  EXPECT_TRUE(p.menu.menuHolderObj->activeInHierarchy());
  EXPECT_FALSE(p.menu.pauseButton->activeSelf());
  EXPECT_FALSE(p.menu.DashButtons->activeSelf());
  EXPECT_FALSE(p.visual().enabled());
  // Muted whatever the switches say; the third mixer keeps following the effects switch.
  EXPECT_EQ(p.music(), -80);
  EXPECT_EQ(p.effects(), -80);
  EXPECT_EQ(p.third(), 10);
  EXPECT_TRUE(p.menu.mOn->activeSelf());
  EXPECT_FALSE(p.menu.mOff->activeSelf());

  // Nothing moves behind the screen, however long it stays up.
  const float ramp = p.gc.speedIncrementer;
  const double gameTime = p.run.gameTime();
  const df::Vec3 at = p.bird.transform().position();
  p.real(5);
  EXPECT_EQ(p.gc.speedIncrementer, ramp);
  EXPECT_EQ(p.run.gameTime(), gameTime);
  EXPECT_EQ(p.bird.transform().position().y, at.y);
  EXPECT_EQ(p.run.engine().time().timeScale, 0);

  // The pause control is hidden, so pausing again is refused.
  EXPECT_NE(p.run.call("PauseMenu.Pause"), "");
}

TEST(PauseMenuResume, CountsDownInRealTimeThenRestoresTheGameAndBlocksDashes) {
  PausedRun p;
  // Boosted when paused: the countdown still ends at the normal time scale.
  p.run.engine().time().timeScale = 1.8f;
  ASSERT_EQ(p.run.call("PauseMenu.Pause"), "");
  p.real(1);
  ASSERT_EQ(p.run.call("PauseMenu.Resume"), "");
  EXPECT_TRUE(p.visual().enabled());
  EXPECT_FALSE(p.menu.menuHolderObj->activeSelf());
  EXPECT_TRUE(p.menu.pauseCountdown->activeInHierarchy());
  // The sound comes back at once, before the countdown is over.
  EXPECT_EQ(p.music(), 10);
  EXPECT_EQ(p.effects(), 10);

  const double gameTime = p.run.gameTime();
  std::vector<std::string> shown;
  for (int second = 0; second < 3; ++second) {
    shown.push_back(p.menu.pauseCountdownText->text());
    EXPECT_TRUE(p.menu.paused) << "second " << second;
    EXPECT_EQ(p.run.engine().time().timeScale, 0) << "second " << second;
    // The resume control is gone with the panel; a second countdown cannot start.
    EXPECT_NE(p.run.call("PauseMenu.Resume"), "");
    EXPECT_NE(p.run.call("PauseMenu.Pause"), "");
    p.real(0.5);
    EXPECT_EQ(p.menu.pauseCountdownText->text(), shown.back()) << "half way through second " << second;
    p.real(0.5);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(p.run.gameTime(), gameTime);

  p.run.frame();
  EXPECT_FALSE(p.menu.paused);
  EXPECT_FALSE(deepfall::PauseMenu::GameIsPaused);
  EXPECT_FALSE(p.menu.gameObject().activeSelf());
  EXPECT_FALSE(p.menu.pauseCountdown->activeSelf());
  EXPECT_TRUE(p.menu.pauseButton->activeSelf());
  EXPECT_TRUE(p.menu.DashButtons->activeSelf());
  EXPECT_EQ(p.run.engine().time().timeScale, 1);
  EXPECT_GT(p.run.gameTime(), gameTime);
  // Dashes stay blocked for one second of game time after the countdown.
  EXPECT_TRUE(p.run.field<bool>(p.bird, "preventDoubleTap"));
  p.run.gameSeconds(0.9);
  EXPECT_TRUE(p.run.field<bool>(p.bird, "preventDoubleTap"));
  p.run.gameSeconds(0.2);
  EXPECT_FALSE(p.run.field<bool>(p.bird, "preventDoubleTap"));

  // The game can be paused again once it runs.
  EXPECT_EQ(p.run.call("PauseMenu.Pause"), "");
  EXPECT_TRUE(p.menu.menuHolderObj->activeInHierarchy());
}

struct SwitchCase {
  const char* call;
  const char* arg;
  int volM, volS;        // stored before the run
  const char* key;       // the key the switch writes
  int stored;            // its value, written at once
  float whilePaused[3];  // music, effects, third mixer right after the switch
  float afterResume[3];  // the same once resumed
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.call << " " << c.arg << " with volM " << c.volM << ", volS " << c.volS;
}

class PauseMenuSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(PauseMenuSwitch, StoresAtOnceAndReachesTheMixersAsTheScreenAllows) {
  const SwitchCase& c = GetParam();
  PausedRun p(c.volM, c.volS);
  ASSERT_EQ(p.run.call("PauseMenu.Pause"), "");
  ASSERT_EQ(p.run.call(c.call, {c.arg}), "");
  EXPECT_EQ(p.run.prefs().getInt(c.key), c.stored);
  const bool music = std::string(c.key) == "volM";
  df::GameObject* on = music ? p.menu.mOn : p.menu.sOn;
  df::GameObject* off = music ? p.menu.mOff : p.menu.sOff;
  EXPECT_EQ(on->activeSelf(), c.stored == 1);
  EXPECT_EQ(off->activeSelf(), c.stored != 1);
  EXPECT_EQ(p.music(), c.whilePaused[0]);
  EXPECT_EQ(p.effects(), c.whilePaused[1]);
  EXPECT_EQ(p.third(), c.whilePaused[2]);
  ASSERT_EQ(p.run.call("PauseMenu.Resume"), "");
  p.real(3.1);
  EXPECT_FALSE(p.menu.paused);
  EXPECT_EQ(p.music(), c.afterResume[0]);
  EXPECT_EQ(p.effects(), c.afterResume[1]);
  EXPECT_EQ(p.third(), c.afterResume[2]);
}

INSTANTIATE_TEST_SUITE_P(
    PauseMenu, PauseMenuSwitch,
    testing::Values(
        // Music off stays silent through the resume.
        SwitchCase{"PauseMenu.SetVolumeToggle", "0", 1, 1, "volM", 0, {-80, -80, 10}, {-80, 10, 10}},
        // Music on is heard only once resumed.
        SwitchCase{"PauseMenu.SetVolumeToggle", "true", 0, 1, "volM", 1, {-80, -80, 10}, {10, 10, 10}},
        // Effects off silence the third mixer at once.
        SwitchCase{"PauseMenu.SetSFXToggle", "false", 1, 1, "volS", 0, {-80, -80, -80}, {10, -80, -80}},
        SwitchCase{"PauseMenu.SetSFXToggle", "1", 1, 0, "volS", 1, {-80, -80, 10}, {10, 10, 10}}));

TEST(PauseMenuSwitchCalls, RefuseBadArgumentsAndAHiddenScreen) {
  PausedRun p;
  const std::string hidden = p.run.call("PauseMenu.SetVolumeToggle", {"0"});
  EXPECT_NE(hidden, "");
  EXPECT_EQ(p.run.prefs().getInt("volM"), 1) << hidden;
  ASSERT_EQ(p.run.call("PauseMenu.Pause"), "");
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"yes"}, {"2"}, {"1", "0"}}) {
    const std::string error = p.run.call("PauseMenu.SetSFXToggle", args);
    EXPECT_NE(error.find("PauseMenu.SetSFXToggle"), std::string::npos) << error;
  }
  EXPECT_EQ(p.run.prefs().getInt("volS"), 1);
  EXPECT_NE(p.run.call("PauseMenu.Resume", {"now"}), "");
}

TEST(PauseMenuAudio, PausingTheAudioMutesAndReleasingLeavesTheMixersAlone) {
  PausedRun p;
  p.menu.CalibrateVols(true);
  p.menu.PauseAudiosControl(false);
  EXPECT_EQ(p.music(), 10);
  EXPECT_EQ(p.effects(), 10);
  p.menu.PauseAudiosControl(true);
  EXPECT_EQ(p.music(), -80);
  EXPECT_EQ(p.effects(), -80);
  p.menu.PauseAudiosControl(false);
  EXPECT_EQ(p.music(), -80);
  EXPECT_EQ(p.third(), 10);
}

TEST(PauseMenuLeave, TheMenuButtonLoadsTheMainMenuAtNormalSpeed) {
  PausedRun p;
  ASSERT_EQ(p.run.call("PauseMenu.Pause"), "");
  ASSERT_EQ(p.run.call("PauseMenu.PlayMenu"), "");
  EXPECT_FALSE(deepfall::PauseMenu::GameIsPaused);
  EXPECT_EQ(p.run.engine().time().timeScale, 1);
  p.run.frame();
  EXPECT_EQ(p.run.engine().activeSceneIndex(), 0);
}

}  // namespace
