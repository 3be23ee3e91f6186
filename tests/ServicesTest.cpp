#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/services/AdService.h"
#include "platform/services/Device.h"
#include "platform/services/Leaderboard.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// Clocks, a trace that keeps its lines, and the log and store the services stand on.
class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.setSink([this](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
  }

  std::vector<nlohmann::json> events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : lines)
      if (line["ev"] == ev) out.push_back(line);
    return out;
  }
  // The service calls as "service op", for comparing whole sequences.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto& line : events("service"))
      out.push_back(line["service"].get<std::string>() + " " + line["op"].get<std::string>());
    return out;
  }

  // Starts the next frame the way the engine does: clocks, then the service's notifications.
  void nextFrame(df::AdService& ads) {
    time.advance(1.0f / 60);
    ads.pump();
  }

  df::Time time;
  df::Trace trace{time};
  df::Log log{trace};
  df::PreferenceStore prefs{log, trace, std::nullopt};
  std::vector<nlohmann::json> lines;
};

using ServicesDevice = ServicesFixture;

// A scene asks while it is being built, before the first frame: the answer comes with that frame's
// pump, never inside the call.
TEST(ServicesEngine, AskedWhileASceneLoadsIsHeardOnTheNextFrame) {
  std::vector<long> heardInFrame;
  df::Engine* running = nullptr;
  df::GameRegistry registry;
  registry.scenes.push_back({0, "Menu", [&](df::Scene& scene) {
                               df::AdService& ads = scene.engine().ads();
                               ads.onInitialized = [&](bool, const df::AdError&) {
                                 heardInFrame.push_back(running->time().frameCount - 1);
                               };
                               ads.initialize();
                             }});
  df::Engine engine({}, std::move(registry));
  running = &engine;
  ASSERT_TRUE(engine.loadScene(0));
  engine.loadPendingScene();
  EXPECT_TRUE(heardInFrame.empty());
  engine.frame(0.0);
  engine.frame(1.0 / 60);
  EXPECT_EQ(heardInFrame, std::vector<long>{0});
}

TEST_F(ServicesDevice, OpensOnlyPlainHttpAndHttpsLinks) {
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/Terms?x=1&y=2#top", true},
      {"hTTp://a.b", true},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"httpx://example.com", false},
      {"https:/example.com", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"https://example.com/;rm -rf", false},
      {"https://example.com/\x7f", false},
      {"https://ex\xc3\xa4mple.com", false},
  };
  df::Device device(trace, log, 1080, 1920, {});
  std::vector<std::string> opened;
  device.onOpenURL = [&](const std::string& url) { opened.push_back(url); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    lines.clear();
    opened.clear();
    EXPECT_EQ(device.openURL(c.url), c.opens);
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(events("log").size(), c.opens ? 0u : 1u);
    ASSERT_EQ(calls(), std::vector<std::string>{"device openURL"});
    if (c.opens) {
      EXPECT_EQ(events("service")[0]["url"], c.url);
    }
  }
}

TEST_F(ServicesDevice, EveryCallIsTraced) {
  df::Device device(trace, log, 1200, 1920, {0, 80, 1200, 1840});
  int buzzes = 0;
  device.onVibrate = [&] { ++buzzes; };
  device.vibrate();
  device.setTargetFrameRate(60);
  device.quit();
  EXPECT_EQ(buzzes, 1);
  EXPECT_EQ(device.targetFrameRate(), 60);
  EXPECT_TRUE(device.quitRequested());
  EXPECT_EQ(calls(), (std::vector<std::string>{"device vibrate", "device setTargetFrameRate", "device quit"}));
  EXPECT_EQ(events("service")[1]["fps"], 60);
  EXPECT_EQ(device.safeArea().height, 1840);
}

using ServicesAds = ServicesFixture;

TEST_F(ServicesAds, NotificationsArriveOnlyOnALaterFrameInTheOrderAsked) {
  df::AdService ads(trace, log, prefs, time);
  std::vector<std::string> heard;
  ads.onInitialized = [&](bool ok, const df::AdError& error) {
    heard.push_back(std::string("init ") + (ok ? "ok" : "fail") + error.text());
  };
  ads.onInterstitialLoaded = [&](const df::AdInfo&) { heard.push_back("loaded"); };
  ads.onInterstitialLoadFailed = [&](const df::AdInfo&, const df::AdError&) { heard.push_back("load failed"); };

  time.advance(1.0f / 60);  // a frame has begun; its pump has run
  ads.pump();
  ads.initialize();
  ads.loadInterstitial();  // asked before initialisation has been reported: served once it is
  ads.pump();              // a second pump in the same frame delivers nothing
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(ads.isInitialized());

  nextFrame(ads);
  EXPECT_EQ(heard, (std::vector<std::string>{"init ok", "loaded"}));
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_TRUE(ads.isInterstitialReady());
}

// Two handlers that both retry at once on every failure, and a caller that asks again meanwhile:
// one attempt at a time, each failure report causes one new attempt, and the retries wait 1, 2, 4
// ... real seconds, never recursing; a success ends it, and the waits start afresh.
TEST_F(ServicesAds, RetriesFromHandlersAreOneAttemptPerReportWaitingLongerEachTime) {
  df::AdService ads(trace, log, prefs, time);
  ads.setInitSucceeds(false);
  std::vector<double> failures;  // real time of each failure report
  bool succeeded = false;
  auto retry = [&](bool ok, const df::AdError& error) {
    EXPECT_EQ(error.text().empty(), ok);
    if (!ok) ads.initialize();
  };
  ads.onInitialized = [&](bool ok, const df::AdError& error) {
    if (ok) succeeded = true;
    if (!ok) failures.push_back(time.unscaledTime);
    retry(ok, error);
  };
  ads.subscribeInitialized("menu", retry);
  ads.subscribeInitialized("menu", [](bool, const df::AdError&) { ADD_FAILURE() << "subscribed twice"; });
  EXPECT_EQ(ads.initializedSubscriptions(), 1u);
  ads.initialize();
  ads.initialize();  // joins the first
  auto runUntil = [&](double t) {
    while (time.unscaledTime < t) {
      nextFrame(ads);
      if (time.unscaledTime > 5 && time.unscaledTime < 5.1) ads.initialize();  // joins the waiting retry
    }
  };
  runUntil(20);
  ASSERT_EQ(failures.size(), 5u);  // at about 0, 1, 3, 7 and 15 s
  const double waits[] = {1, 2, 4, 8};
  for (std::size_t i = 1; i < failures.size(); ++i)
    EXPECT_NEAR(failures[i] - failures[i - 1], waits[i - 1], 1.5 / 60) << "retry " << i;
  EXPECT_FALSE(ads.isInitialized());

  // Without initialisation there is no interstitial to load.
  bool loadFailed = false;
  ads.onInterstitialLoadFailed = [&](const df::AdInfo&, const df::AdError& e) { loadFailed = !e.text().empty(); };
  ads.loadInterstitial();
  nextFrame(ads);
  EXPECT_TRUE(loadFailed);

  // The waiting retry ends as the service stands when it reports.
  ads.setInitSucceeds(true);
  runUntil(40);
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_EQ(failures.size(), 5u);
  ads.setInitSucceeds(false);
  ads.initialize();
  runUntil(42);
  ASSERT_EQ(failures.size(), 7u);
  EXPECT_NEAR(failures[6] - failures[5], 1, 1.5 / 60) << "the waits start afresh after a success";
}

TEST_F(ServicesAds, InterstitialOpensClosesAndIsUsedUp) {
  df::AdService ads(trace, log, prefs, time);
  std::vector<std::string> heard;
  ads.onInterstitialOpened = [&](const df::AdInfo& ad) { heard.push_back("opened " + ad.adUnit); };
  ads.onInterstitialOpenFailed = [&](const df::AdInfo&, const df::AdError&) { heard.push_back("open failed"); };
  ads.onInterstitialClosed = [&](const df::AdInfo&) { heard.push_back("closed"); };
  ads.initialize();
  ads.showInterstitial();  // nothing loaded yet
  ads.loadInterstitial();
  nextFrame(ads);
  EXPECT_EQ(heard, std::vector<std::string>{"open failed"});

  heard.clear();
  ads.showInterstitial();
  EXPECT_FALSE(ads.isInterstitialReady());
  nextFrame(ads);
  EXPECT_EQ(heard, (std::vector<std::string>{"opened interstitial", "closed"}));

  // With a backend the advert stays up until its screen is finished.
  std::function<void(bool)> finish;
  ads.presenter = [&](df::AdKind kind, std::function<void(bool)> done) {
    EXPECT_EQ(kind, df::AdKind::interstitial);
    finish = std::move(done);
  };
  heard.clear();
  ads.loadInterstitial();
  nextFrame(ads);
  ads.showInterstitial();
  nextFrame(ads);
  EXPECT_EQ(heard, std::vector<std::string>{"opened interstitial"});
  ASSERT_TRUE(finish);
  finish(true);
  EXPECT_EQ(heard.size(), 1u);
  nextFrame(ads);
  EXPECT_EQ(heard.back(), "closed");
}

TEST_F(ServicesAds, RewardedFollowsItsKnob) {
  df::AdService ads(trace, log, prefs, time);
  std::vector<bool> results;
  auto record = [&](bool watched) { results.push_back(watched); };

  EXPECT_TRUE(ads.isRewardedAdReady());
  // With no screen to show it on, the advert plays as long as the window's stand-in, and is watched.
  ads.showRewarded(record);
  for (int frame = 0; frame < 298; ++frame) nextFrame(ads);
  EXPECT_TRUE(results.empty()) << "reported before its 5 s were over";
  for (int frame = 0; frame < 3; ++frame) nextFrame(ads);
  EXPECT_EQ(results, std::vector<bool>{true});
  ads.setRewardedSeconds(0);
  ads.showRewarded(record);
  nextFrame(ads);
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  results.pop_back();

  ads.setRewardedReady(false);
  EXPECT_FALSE(ads.isRewardedAdReady());
  ads.showRewarded(record);
  nextFrame(ads);
  EXPECT_EQ(results, (std::vector<bool>{true, false}));

  // A viewer who closes the advert early gets no reward.
  ads.setRewardedReady(true);
  ads.presenter = [](df::AdKind kind, std::function<void(bool)> done) {
    EXPECT_EQ(kind, df::AdKind::rewarded);
    done(false);
  };
  ads.showRewarded(record);
  nextFrame(ads);  // the screen opens and is closed
  EXPECT_EQ(results.size(), 2u);
  nextFrame(ads);
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
}

// On the stand-in's screen (the window, sim --dialogs) the rewarded advert runs as long as the
// service says, so the script knob changes it there too: closed before its end it is not watched.
TEST(ServicesAdScreen, TheRewardedAdvertRunsTheServicesSeconds) {
  df::GameRegistry registry;
  registry.scenes.push_back({0, "Empty", [](df::Scene&) {}});
  df::Engine engine({}, std::move(registry));
  engine.loadScene(0);
  engine.screens().hook();
  engine.ads().setRewardedSeconds(2);
  std::vector<bool> results;
  double t = 0;
  auto runTo = [&](double until) {
    for (; t < until; t += 1.0 / 60) engine.frame(t);
  };
  for (double closeAt : {1.9, 2.1}) {
    engine.ads().showRewarded([&](bool watched) { results.push_back(watched); });
    const double shown = t;
    runTo(shown + 0.05);
    ASSERT_TRUE(engine.screens().up());
    runTo(shown + closeAt);
    ASSERT_TRUE(engine.screens().choose(0));  // Close
    runTo(t + 0.05);
  }
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST_F(ServicesAds, AgeDialogAsksOnceAndThenAnswersFromTheStore) {
  int asked = 0;
  std::function<void(int)> answer;
  auto makeAds = [&] {
    auto ads = std::make_unique<df::AdService>(trace, log, prefs, time);
    ads->agePrompt = [&](std::function<void(int)> a) {
      ++asked;
      answer = std::move(a);
    };
    return ads;
  };
  std::vector<int> ages;
  auto record = [&](int age) { ages.push_back(age); };

  auto ads = makeAds();
  ads->showAgeDialog(record);
  ads->showAgeDialog(record);  // still waiting for the user: the dialog is not asked twice
  EXPECT_EQ(asked, 1);
  answer(12);
  EXPECT_TRUE(ages.empty());
  EXPECT_EQ(prefs.getInt(df::AdService::kAgeKey), 12);
  nextFrame(*ads);
  EXPECT_EQ(ages, (std::vector<int>{12, 12}));

  // Another launch on the same store answers without asking, still on a later frame.
  ads = makeAds();
  ads->showAgeDialog(record);
  EXPECT_EQ(ages.size(), 2u);
  nextFrame(*ads);
  EXPECT_EQ(ages.back(), 12);
  EXPECT_EQ(asked, 1);

  // Erasing the store forgets the answer.
  prefs.deleteAll();
  ads->showAgeDialog(record);
  EXPECT_EQ(asked, 2);

  // Without a backend the simulator answers for the user.
  df::PreferenceStore empty(log, trace, std::nullopt);
  df::AdService sim(trace, log, empty, time);
  sim.setAgeAnswer(15);
  sim.showAgeDialog(record);
  nextFrame(sim);
  EXPECT_EQ(ages.back(), 15);
}

TEST_F(ServicesAds, EveryCallIsTracedWithItsArguments) {
  df::AdService ads(trace, log, prefs, time);
  ads.showAgeDialog({});
  ads.setCoppa(true);
  ads.setGdpr(false);
  ads.setCcpa(true);
  ads.initialize();
  (void)ads.isInitialized();
  ads.loadInterstitial();
  (void)ads.isRewardedAdReady();
  ads.showRewarded({});
  ads.showInterstitial();
  nextFrame(ads);  // notifications without handlers are dropped quietly

  EXPECT_EQ(calls(), (std::vector<std::string>{"ads showAgeDialog", "ads setCoppa", "ads setGdpr", "ads setCcpa",
                                               "ads initialize", "ads isInitialized", "ads loadInterstitial",
                                               "ads isRewardedAdReady", "ads showRewarded", "ads showInterstitial"}));
  auto service = events("service");
  EXPECT_EQ(service[1]["value"], true);
  EXPECT_EQ(service[2]["value"], false);
  EXPECT_TRUE(ads.coppa() && !ads.gdpr() && ads.ccpa());
}

class ServicesLeaderboard : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "board-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = (dir / "preferences.json.leaderboard").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  std::string file;
};

TEST_F(ServicesLeaderboard, KeepsTheBestDistinctScoresPerBoardAcrossLaunches) {
  {
    df::Leaderboard board(trace, log, file);
    EXPECT_FALSE(board.isInitialized());
    board.reportScore(99, "Depth");  // not initialised yet: dropped, and said so
    EXPECT_EQ(events("log").size(), 1u);
    board.initialize();
    EXPECT_TRUE(board.isInitialized());
    for (std::int64_t score : std::initializer_list<std::int64_t>{5, 40, 12, 40, 3, 7, 8, 9, 10, 11, 1, 2, 6000000000})
      board.reportScore(score, "Depth");
    board.reportScore(17, "Other");
  }
  df::Leaderboard again(trace, log, file);
  const std::vector<std::int64_t> best{6000000000, 40, 12, 11, 10, 9, 8, 7, 5, 3};
  EXPECT_EQ(again.entries("Depth"), best);
  EXPECT_EQ(again.entries("Other"), std::vector<std::int64_t>{17});
  EXPECT_TRUE(again.entries("Nobody").empty());

  std::vector<std::int64_t> shown;
  again.onShow = [&](const std::string& name, const std::vector<std::int64_t>& scores) {
    EXPECT_EQ(name, "Depth");
    shown = scores;
  };
  lines.clear();
  again.show("Depth");
  EXPECT_EQ(shown, best);
  ASSERT_EQ(calls(), std::vector<std::string>{"leaderboard show"});
  EXPECT_EQ(events("service")[0]["board"], "Depth");
}

TEST_F(ServicesLeaderboard, ReportsAreTracedAndKeptInMemoryWithoutAFile) {
  df::Leaderboard board(trace, log, std::nullopt);
  board.initialize();
  board.reportScore(250, "Depth");
  auto service = events("service");
  ASSERT_EQ(service.size(), 2u);
  EXPECT_EQ(service[1]["op"], "reportScore");
  EXPECT_EQ(service[1]["score"], 250);
  EXPECT_EQ(service[1]["board"], "Depth");
  EXPECT_EQ(board.entries("Depth"), std::vector<std::int64_t>{250});
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ServicesLeaderboard, DamagedFileIsMovedAside) {
  for (const char* content : {R"({"Depth": 12})", R"({"Depth": [1, "x"]})", "[]", "{"}) {
    SCOPED_TRACE(content);
    lines.clear();
    fs::remove(file + ".damaged");
    std::ofstream(file) << content;
    df::Leaderboard board(trace, log, file);
    EXPECT_TRUE(board.entries("Depth").empty());
    EXPECT_TRUE(fs::exists(file + ".damaged"));
    EXPECT_EQ(events("log").size(), 1u);
  }
}

}  // namespace
