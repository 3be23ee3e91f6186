#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "gameflow/GameController.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextLabel.h"
#include "platform/services/AdService.h"
#include "player/Bird.h"
#include "ui/DeathMenu.h"
#include "ui/PauseMenu.h"

namespace deepfall {
namespace {

using scenetest::GameSceneRun;
using scenetest::Json;

const std::string kInitLine = "[Tessaly Vemo] OnSdkInitializedEvent, success:";

class AdvertsRun : public GameSceneRun {
 public:
  explicit AdvertsRun(const std::function<void(df::Engine&)>& setUp = {}) : GameSceneRun({{"tutv2", 1}}, setUp) {}

  GameController& gc() { return get<GameController>(); }
  Bird& bird() { return get<Bird>(); }

  // Log lines from trace line `from` on.
  std::vector<std::string> logs(std::size_t from = 0) const {
    std::vector<std::string> out;
    for (const Json& e : events("log", from)) out.push_back(e["msg"].get<std::string>());
    return out;
  }
  // Log lines that start with `prefix`.
  std::vector<std::string> logsStarting(const std::string& prefix, std::size_t from = 0) const {
    std::vector<std::string> out;
    for (const std::string& line : logs(from))
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  int serviceCalls(const std::string& op, std::size_t from = 0) const {
    int n = 0;
    for (const Json& e : events("service", from))
      if (e.value("service", "") == "ads" && e.value("op", "") == op) ++n;
    return n;
  }
  std::vector<std::string> sounds(const std::string& object, std::size_t from = 0) const {
    std::vector<std::string> out;
    for (const Json& e : events("sound", from))
      if (e["object"] == object) out.push_back(e["clip"].is_null() ? "" : e["clip"].get<std::string>());
    return out;
  }

  // The killing hit: the character, already hurt, runs into a hurting hazard and the revive offer opens.
  void openOffer() {
    df::GameObject& rock = engine().activeScene()->create("testHazard", "Hazard3");
    rock.transform().setPosition({0, -100, 0});
    Bird& b = bird();
    b.strike = 1;
    b.recentStrike = false;
    b.coolDown = false;
    b.dashCool = false;
    b.onContactBegin(df::Contact{&rock});
    ASSERT_TRUE(object("reviveButton").activeSelf());
    ASSERT_EQ(engine().time().timeScale, 0.0f);
  }
};

// The run controller's handler is replaced, not added, at every load of the game scene, and a load
// joins the attempt under way: each failure report is one log line and causes one new attempt, a
// second or more later, never one a frame.
TEST(AdvertsInit, FailuresAreLoggedOnceAndRetriedSpacedOutAcrossSceneLoads) {
  AdvertsRun run([](df::Engine& e) { e.ads().setInitSucceeds(false); });
  run.frames(5);
  for (int load = 0; load < 3; ++load) {
    run.engine().loadScene(1);
    run.frames(60 * 3);
  }
  std::vector<long> reported;
  for (const Json& e : run.events("log"))
    if (e["msg"].get<std::string>().rfind(kInitLine, 0) == 0) {
      EXPECT_EQ(e["msg"], kInitLine + "False, error: 1: initialisation failed");
      reported.push_back(e["frame"].get<long>());
    }
  ASSERT_GE(reported.size(), 3u);
  for (std::size_t i = 1; i < reported.size(); ++i)
    EXPECT_GE(reported[i] - reported[i - 1], 60) << "report " << i << " came too soon after the one before";
  // A call per load and one per failure report; the calls of a load join the attempt under way.
  EXPECT_EQ(run.serviceCalls("initialize"), 4 + static_cast<int>(reported.size()));

  std::size_t mark = run.trace().size();
  run.engine().ads().setInitSucceeds(true);
  run.until(run.engine().time().unscaledTime + 40);
  EXPECT_EQ(run.logsStarting(kInitLine, mark), std::vector<std::string>{kInitLine + "True, error: "});
  EXPECT_EQ(run.serviceCalls("initialize", mark), 0);
}

TEST(AdvertsInterstitial, LoadedOpenedAndClosedAreLoggedAndClosingLoadsAgain) {
  AdvertsRun run;
  std::size_t mark = run.trace().size();
  run.gc().LoadInterstitialdAdThing();
  run.gc().LoadInterstitialdAdThing();  // subscribing again must not double the handlers
  EXPECT_EQ(run.logs(mark), std::vector<std::string>(2, "it went here"));
  run.frame();
  EXPECT_EQ(run.logsStarting("[Tessaly Vemo] OnInterstitial", mark),
            std::vector<std::string>(2, "[Tessaly Vemo] OnInterstitialAdLoadedEvent event received"));

  mark = run.trace().size();
  run.engine().ads().showInterstitial();
  run.frame();
  EXPECT_EQ(run.logsStarting("[Tessaly Vemo] OnInterstitial", mark),
            (std::vector<std::string>{"[Tessaly Vemo] OnInterstitialAdOpenedEvent event received",
                                      "[Tessaly Vemo] OnInterstitialAdClosedEvent event received"}));
  EXPECT_EQ(run.serviceCalls("loadInterstitial", mark), 1);
  run.frame();
  EXPECT_EQ(run.logsStarting("[Tessaly Vemo] OnInterstitial", mark).back(),
            "[Tessaly Vemo] OnInterstitialAdLoadedEvent event received");
}

TEST(AdvertsInterstitial, LoadFailureIsOnlyLoggedButOpenFailureLoadsAgain) {
  AdvertsRun run([](df::Engine& e) { e.ads().setInitSucceeds(false); });
  std::size_t mark = run.trace().size();
  run.gc().LoadInterstitialdAdThing();
  run.frame();
  EXPECT_EQ(
      run.logsStarting("[Tessaly Vemo] OnInterstitial", mark),
      std::vector<std::string>{
          "[Tessaly Vemo] OnInterstitialAdLoadFailedEvent event received with error: 2: service not initialised"});
  EXPECT_EQ(run.serviceCalls("loadInterstitial", mark), 1);  // the one asked for, no retry

  mark = run.trace().size();
  run.engine().ads().showInterstitial();
  run.frame();
  EXPECT_EQ(run.logsStarting("[Tessaly Vemo] OnInterstitial", mark),
            std::vector<std::string>{
                "[Tessaly Vemo] OnInterstitialAdOpenFailedEvent event received with error: 3: no interstitial loaded"});
  EXPECT_EQ(run.serviceCalls("loadInterstitial", mark), 1);
}

TEST(AdvertsRewarded, PollsEveryTenRealSecondsUntilReady) {
  AdvertsRun run([](df::Engine& e) { e.ads().setRewardedReady(false); });
  run.engine().time().timeScale = 0;  // real-time waits run on while the game stands still
  std::size_t mark = run.trace().size();
  run.gc().start(run.gc().ShowRewardAdWhenReady());
  run.until(25);
  EXPECT_EQ(run.serviceCalls("isRewardedAdReady", mark), 3);  // at 0, 10 and 20 s
  run.engine().ads().setRewardedReady(true);
  run.until(45);
  EXPECT_EQ(run.serviceCalls("isRewardedAdReady", mark), 4);  // ready at 30 s: polling stops
}

TEST(AdvertsRevive, WatchedRewardRevivesThroughTheButtonOnceTheTapLayerIsGone) {
  AdvertsRun run;
  run.openOffer();
  df::Button* button = run.object("reviveButton").get<df::Button>();
  ASSERT_NE(button, nullptr);
  std::size_t mark = run.trace().size();
  button->click();  // still covered by the tap layer
  EXPECT_EQ(run.serviceCalls("showRewarded", mark), 0);
  EXPECT_FALSE(run.field<bool>(run.gc(), "doRewardAdChoiceOnce"));

  run.frames(40);  // past the tap layer's 0.5 s
  ASSERT_FALSE(run.object("reviveButtonStopClickLayer").activeSelf());
  run.object("blackBgObj").setActive(true);
  mark = run.trace().size();
  button->click();
  EXPECT_TRUE(run.gc().rewardTypeRevive);
  EXPECT_TRUE(run.bird().reviveStrike);
  EXPECT_EQ(run.sounds("ClickSound", mark), std::vector<std::string>{"clickClips0"});
  EXPECT_EQ(run.serviceCalls("showRewarded", mark), 1);
  button->click();  // a second press takes nothing and plays nothing
  EXPECT_EQ(run.serviceCalls("showRewarded", mark), 1);
  EXPECT_EQ(run.sounds("ClickSound", mark).size(), 1u);

  run.prefs().setInt("adReplay", 5);
  // The advert plays its 5 real seconds with the offer frozen behind it, then counts as watched.
  const double shown = run.engine().time().unscaledTime;
  while (!run.gc().rewardComplete && run.engine().time().unscaledTime < shown + 6) {
    ASSERT_EQ(run.engine().time().timeScale, 0.0f);
    run.frame();
  }
  EXPECT_NEAR(run.engine().time().unscaledTime - shown, 5, 1.5 / 60);
  EXPECT_TRUE(run.gc().rewardComplete);
  EXPECT_EQ(run.prefs().getInt("adReplay"), 0);
  EXPECT_FALSE(run.object("blackBgObj").activeSelf());
  EXPECT_FALSE(run.object("reviveButton").activeSelf());
  EXPECT_FALSE(run.get<PauseMenu>().paused);
  EXPECT_GT(run.engine().time().timeScale, 0.0f);  // the freeze is over (the revive's white flash runs)
  EXPECT_EQ(run.bird().strike, 1);

  // The stopped countdown never reaches its end.
  std::string digit = run.object("reviveCountdown").get<df::TextLabel>()->text();
  run.frames(4 * 60);
  EXPECT_EQ(run.object("reviveCountdown").get<df::TextLabel>()->text(), digit);
  EXPECT_NE(run.bird().strike, 2);
}

TEST(AdvertsRevive, UnwatchedRewardLetsTheDeathStand) {
  AdvertsRun run([](df::Engine& e) { e.ads().setRewardedReady(false); });
  run.openOffer();
  run.prefs().setInt("adReplay", 5);
  std::size_t mark = run.trace().size();
  EXPECT_EQ(run.call("GameController.PlayRewardedVideoAd", {"1"}), "");
  run.frame();
  EXPECT_FALSE(run.gc().rewardComplete);
  EXPECT_EQ(run.prefs().getInt("adReplay"), 5);
  EXPECT_EQ(run.sounds("ClickSound", mark), (std::vector<std::string>{"clickClips0", "clickClips1"}));
  EXPECT_EQ(run.bird().strike, 2);
  EXPECT_FALSE(run.get<PauseMenu>().paused);
}

TEST(AdvertsRevive, RewardArrivingAfterTheRunHasGoneSettlesNothing) {
  AdvertsRun run;
  run.openOffer();
  run.prefs().setInt("adReplay", 5);
  EXPECT_EQ(run.call("GameController.PlayRewardedVideoAd", {"1"}), "");
  run.engine().loadScene(1);
  run.engine().loadPendingScene();  // a new run starts before the advert reports
  run.frame();
  EXPECT_FALSE(run.gc().rewardComplete);
  EXPECT_EQ(run.prefs().getInt("adReplay"), 5);
  EXPECT_EQ(run.bird().strike, 0);
}

// A reward that is not the revive neither kills nor settles the offer: the countdown runs on, and
// its end lets the death stand and the game go on, rather than leaving it frozen for good.
TEST(AdvertsRevive, NonReviveRewardLeavesTheOfferToItsCountdown) {
  AdvertsRun run([](df::Engine& e) { e.ads().setRewardedReady(false); });
  run.openOffer();
  EXPECT_EQ(run.call("GameController.PlayRewardedVideoAd", {"0"}), "");
  EXPECT_FALSE(run.bird().reviveStrike);
  EXPECT_FALSE(run.gc().rewardTypeRevive);
  run.frame();  // not watched
  EXPECT_FALSE(run.gc().rewardComplete);
  EXPECT_EQ(run.bird().strike, 1);
  EXPECT_TRUE(run.bird().reviveOfferOpen());
  EXPECT_TRUE(run.object("reviveButton").activeSelf());
  EXPECT_EQ(run.engine().time().timeScale, 0.0f);
  run.frames(4 * 60);
  EXPECT_EQ(run.bird().strike, 2);
  EXPECT_FALSE(run.object("reviveButton").activeSelf());
  EXPECT_FALSE(run.get<PauseMenu>().paused);
  EXPECT_EQ(run.engine().time().timeScale, 1.0f);
}

TEST(AdvertsRevive, DecliningStopsTheCountdownAndStartsTheDeathStrike) {
  AdvertsRun run;
  run.openOffer();
  run.frames(40);
  run.object("blackBgObj").setActive(true);
  std::size_t mark = run.trace().size();
  df::Button* decline = run.object("reviveDeclineButton").get<df::Button>();
  ASSERT_NE(decline, nullptr);
  decline->click();
  EXPECT_EQ(run.bird().strike, 2);
  EXPECT_EQ(run.sounds("ClickSound", mark), std::vector<std::string>{"clickClips1"});
  EXPECT_FALSE(run.object("blackBgObj").activeSelf());
  EXPECT_FALSE(run.object("reviveButton").activeSelf());
  EXPECT_FALSE(run.get<PauseMenu>().paused);
  EXPECT_EQ(run.engine().time().timeScale, 1.0f);
  EXPECT_EQ(run.serviceCalls("showRewarded", mark), 0);
  std::string digit = run.object("reviveCountdown").get<df::TextLabel>()->text();
  run.frames(4 * 60);
  EXPECT_EQ(run.object("reviveCountdown").get<df::TextLabel>()->text(), digit);
}

TEST(AdvertsCalls, BadArgumentsAreNamed) {
  AdvertsRun run;
  struct Case {
    const char* call;
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {"GameController.PlayRewardedVideoAd",
       {},
       "GameController.PlayRewardedVideoAd takes one integer argument, got 0"},
      {"GameController.PlayRewardedVideoAd",
       {"1", "2"},
       "GameController.PlayRewardedVideoAd takes one integer argument, got 2"},
      {"GameController.PlayRewardedVideoAd",
       {"yes"},
       "GameController.PlayRewardedVideoAd: the argument must be an integer, got \"yes\""},
      {"GameController.PlayRewardedVideoAd",
       {"1x"},
       "GameController.PlayRewardedVideoAd: the argument must be an integer, got \"1x\""},
      {"GameController.ReviveFailed", {"1"}, "GameController.ReviveFailed takes no arguments, got 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(run.call(c.call, c.args), c.error) << c.call;
  EXPECT_FALSE(run.field<bool>(run.gc(), "doRewardAdChoiceOnce"));
}

TEST(AdvertsLeaving, ShowAdLeavesOnceAndDelayedChangeWaitsATenthOfASecond) {
  AdvertsRun run;
  DeathMenu& menu = run.get<DeathMenu>();
  std::size_t mark = run.trace().size();
  menu.isRestart = true;
  run.gc().ShowAd();
  menu.isRestart = false;
  run.gc().ShowAd();  // a second exit in the same run is ignored, even the other one
  run.frame();
  std::vector<Json> loads = run.events("scene", mark);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["index"], 1);

  mark = run.trace().size();
  run.gc().start(run.gc().DelaySceneChange(false));
  run.frames(5);  // 0.083 s
  EXPECT_TRUE(run.events("scene", mark).empty());
  run.frames(3);
  loads = run.events("scene", mark);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["index"], 0);
}

}  // namespace
}  // namespace deepfall
