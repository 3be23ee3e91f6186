#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameSceneRun.h"
#include "app/driver/Snapshot.h"
#include "app/simulator/SimDriver.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/services/AdService.h"
#include "platform/services/Device.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameRegistry.h"
#include "ui/ClickSound.h"
#include "ui/SceneTransitions.h"
#include "ui/SettingsMenu.h"

namespace deepfall {
namespace {

using Json = nlohmann::json;
using Prefs = std::vector<std::pair<std::string, int>>;

const std::string kInitLine = "[Tessaly Vemo] OnSdkInitializedEvent, success:";
const std::string kFailedLine = kInitLine + "False, error: 1: initialisation failed";

struct MenuSetup {
  Prefs prefs{};
  int width = 1080, height = 1920;
  std::optional<df::Rect> safeArea{};
  bool adsOk = true;
};

// The simulated main menu (scene 0) at 60 frames per second, stepped frame by frame, with the trace
// kept as parsed lines. The store lives in memory for the whole run, so returning to the menu is a
// later start of the same app.
class MenuRun : public scenetest::SceneProbe {
 public:
  explicit MenuRun(const MenuSetup& setup = {}) {
    SimOptions options;
    options.scene = 0;
    options.seconds = 600;
    options.prefs = setup.prefs;
    options.screenWidth = setup.width;
    options.screenHeight = setup.height;
    options.safeArea = setup.safeArea;
    options.adsOk = setup.adsOk;
    sim_ = std::make_unique<Simulation>(options, gameRegistry(), Script{},
                                        [this](const std::string& line) { record(line); });
    EXPECT_FALSE(sim_->failed()) << sim_->error();
    frames(1);  // the menu's start-up
  }

  df::Engine& engine() override { return sim_->engine(); }
  df::PreferenceStore& prefs() { return engine().prefs(); }
  SettingsMenu& settings() { return get<SettingsMenu>(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(sim_->step()) << sim_->error();
  }
  // Leaves for scene `index` and runs until it has been there for `n` frames.
  void go(int index, int n = 3) {
    engine().loadScene(index);
    frames(1 + n);
  }
  std::string call(const std::string& name, const std::vector<std::string>& args = {}) {
    return engine().registry().calls.at(name)(engine(), args);
  }

  // Trace lines from `from` on of kind "service" for `service`, as "op" (with "url" for links).
  std::vector<std::string> serviceOps(const std::string& service, std::size_t from = 0) const {
    std::vector<std::string> ops;
    for (const Json& j : events("service", from))
      if (j.value("service", "") == service) ops.push_back(j["op"].get<std::string>());
    return ops;
  }
  std::vector<std::string> logs(std::size_t from = 0) const {
    std::vector<std::string> lines;
    for (const Json& j : events("log", from)) lines.push_back(j["msg"].get<std::string>());
    return lines;
  }
  // The stored writes from `from` on, as "key=value".
  std::vector<std::string> writes(std::size_t from = 0) const {
    std::vector<std::string> w;
    for (const Json& j : events("pref", from))
      w.push_back(j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
    return w;
  }
  float mixer(const std::string& name, const std::string& param) {
    float dB = 0;
    EXPECT_TRUE(engine().mixer(name).getFloat(param, dB)) << name << " " << param;
    return dB;
  }
  bool shown(const std::string& name) { return object(name).activeSelf(); }

 private:
  std::unique_ptr<Simulation> sim_;
};

TEST(MenuAge, TheAnsweredAgeSetsThePrivacyFlagsInOrderThenStartsTheService) {
  struct Case {
    int age;
    bool coppa, gdpr, ccpa;
  };
  for (Case c : {Case{12, true, false, true}, Case{15, false, false, true}, Case{16, false, true, false}}) {
    SCOPED_TRACE(c.age);
    MenuRun run({.prefs = {{df::AdService::kAgeKey, c.age}}});
    run.frames(3);
    df::AdService& ads = run.engine().ads();
    EXPECT_EQ(ads.coppa(), c.coppa);
    EXPECT_EQ(ads.gdpr(), c.gdpr);
    EXPECT_EQ(ads.ccpa(), c.ccpa);
    EXPECT_EQ(run.serviceOps("ads"), (std::vector<std::string>{"showAgeDialog", "setCoppa", "setGdpr", "setCcpa",
                                                               "initialize", "subscribeInitialized"}));
    EXPECT_EQ(run.logs(), std::vector<std::string>{kInitLine + "True, error: "});
    EXPECT_EQ(run.prefs().getInt("vemoFail"), 0);
    EXPECT_TRUE(run.prefs().hasKey("vemoFail"));
  }
}

TEST(MenuScreen, SquatScreensGetSmallerMainButtonsAndTheFrameRateIs60) {
  struct Case {
    int width, height;
    bool squat;
  };
  for (Case c : {Case{1080, 1920, false}, Case{1200, 1920, true}, Case{1536, 2048, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    MenuRun tall;  // the scene's own scales
    MenuRun run({.width = c.width, .height = c.height});
    const df::Vec3 buttons = run.object("mainBtnsObj").transform().localScale;
    const df::Vec3 moreGames = run.object("moreGamesObj").transform().localScale;
    if (c.squat) {
      EXPECT_EQ(buttons, (df::Vec3{0.53f, 0.53f, 0.53f}));
      EXPECT_EQ(moreGames, (df::Vec3{1, 1, 1}));
    } else {
      EXPECT_EQ(buttons, tall.object("mainBtnsObj").transform().localScale);
      EXPECT_EQ(moreGames, tall.object("moreGamesObj").transform().localScale);
    }
    EXPECT_NE(tall.object("moreGamesObj").transform().localScale, (df::Vec3{1, 1, 1}));
    EXPECT_EQ(run.settings().screenW, static_cast<float>(c.width));
    EXPECT_EQ(run.settings().screenH, static_cast<float>(c.height));
    EXPECT_EQ(run.engine().device().targetFrameRate(), 60);
  }
}

TEST(MenuScreen, NotSafeScreenIsWrittenAtEveryStartFromTheSafeArea) {
  struct Case {
    std::optional<df::Rect> safe;
    int stored;
  };
  for (Case c : {Case{std::nullopt, 0}, Case{df::Rect{0, 0, 1080, 1840}, 1}}) {
    SCOPED_TRACE(c.stored);
    // The stored value from another device does not stick.
    MenuRun run({.prefs = {{"NotSafeScreen", 1 - c.stored}}, .safeArea = c.safe});
    EXPECT_EQ(run.prefs().getInt("NotSafeScreen"), c.stored);
    EXPECT_EQ(run.writes().front(), "NotSafeScreen=" + std::to_string(c.stored));
    df::Rect expected = c.safe.value_or(df::Rect{0, 0, 1080, 1920});
    EXPECT_EQ(run.settings().LastSafeArea.height, expected.height);
    EXPECT_EQ(run.settings().LastSafeArea.width, expected.width);
  }
}

TEST(MenuConsent, TheBlockerShowsOnceInTheLifeOfTheStoreAndAcceptingHidesIt) {
  MenuRun run;
  EXPECT_TRUE(run.shown("TouchStopperBg"));
  EXPECT_EQ(run.prefs().getInt("appearOnceFailsafe"), 1);
  EXPECT_EQ(run.call("SettingsMenu.TrackingAccepted"), "");
  EXPECT_FALSE(run.shown("TouchStopperBg"));
  EXPECT_EQ(run.prefs().getInt("PolicyPopup2"), 1);
  // Its control has gone with it.
  EXPECT_NE(run.call("SettingsMenu.TrackingAccepted").find("not on screen"), std::string::npos);
  run.go(0);
  EXPECT_FALSE(run.shown("TouchStopperBg"));

  // Never accepted: the next start shows the menu without it all the same.
  MenuRun ignored;
  EXPECT_TRUE(ignored.shown("TouchStopperBg"));
  ignored.go(0);
  EXPECT_FALSE(ignored.shown("TouchStopperBg"));
  EXPECT_EQ(ignored.prefs().getInt("PolicyPopup2"), 0);
}

TEST(MenuStarts, EveryFourthCountedStartMakesTheRatePromptDue) {
  MenuRun run;
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(run.prefs().getInt("firstStartCounter"), start);
    EXPECT_EQ(run.prefs().getInt("rateDelay"), start == 4 ? 1 : 0);
    EXPECT_EQ(run.prefs().getInt("firstStart"), 0);
    run.prefs().setInt("firstStart", 1);  // as a restart from the end-of-run menu leaves it
    run.go(0);
  }
  // While a prompt is due the starts are not counted.
  EXPECT_EQ(run.prefs().getInt("firstStartCounter"), 4);
  EXPECT_EQ(run.prefs().getInt("rateDelay"), 1);
  // The end-of-run menu has shown the prompt: counting resumes.
  run.prefs().setInt("rateDelay", 0);
  run.go(0);
  EXPECT_EQ(run.prefs().getInt("firstStartCounter"), 5);
}

TEST(MenuStarts, AFirstLaunchSwitchesBothSoundsOnAndErasingTheStoreRepeatsIt) {
  MenuRun run;
  // Besides the settings menu's own: the main menu resets the advert count, the age dialog keeps its answer.
  const std::vector<std::string> firstLaunch = {"NotSafeScreen=0",
                                                "adReplay=0",
                                                "ads.ageAnswered=18",
                                                "appearOnceFailsafe=1",
                                                "firstStart=0",
                                                "firstStartCounter=1",
                                                "volM=1",
                                                "volS=1",
                                                "gameAppearedOnce=1"};
  EXPECT_EQ(run.writes(), firstLaunch);
  auto soundsOn = [&run](bool music, bool effects) {
    EXPECT_EQ(run.shown("musicToggleOn"), music);
    EXPECT_EQ(run.shown("musicToggleOff"), !music);
    EXPECT_EQ(run.shown("sfxToggleOn"), effects);
    EXPECT_EQ(run.shown("sfxToggleOff"), !effects);
    EXPECT_EQ(run.mixer("Music", "volume"), music ? 10 : -80);
    EXPECT_EQ(run.mixer("SFX", "sfx"), effects ? 10 : -80);
    EXPECT_EQ(run.mixer("Master", "sfx"), effects ? 10 : -80);
  };
  soundsOn(true, true);

  // Switched off, the switches stay off at the next start.
  EXPECT_EQ(run.call("SettingsMenu.SetVolumeToggle", {"0"}), "");
  EXPECT_EQ(run.call("SettingsMenu.SetSFXToggle", {"false"}), "");
  EXPECT_EQ(run.prefs().getInt("volM"), 0);
  EXPECT_EQ(run.prefs().getInt("volS"), 0);
  soundsOn(false, false);
  run.go(0);
  soundsOn(false, false);

  std::size_t mark = run.trace().size();
  EXPECT_EQ(run.call("SettingsMenu.del"), "");
  EXPECT_TRUE(run.prefs().entries().empty());
  run.go(0);
  std::vector<std::string> again = run.writes(mark);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + static_cast<long>(firstLaunch.size())),
            firstLaunch);
  soundsOn(true, true);
  EXPECT_TRUE(run.shown("TouchStopperBg"));
}

TEST(MenuStarts, TheIntroRevealsTheTitleReportsTheBestAndPlaysTheMusic) {
  MenuRun run({.prefs = {{"Highscore", 57}}});
  EXPECT_FALSE(run.shown("title"));
  EXPECT_FALSE(run.shown("mascot"));
  EXPECT_EQ(run.serviceOps("leaderboard"), (std::vector<std::string>{"isInitialized", "initialize"}));
  run.frames(13);  // 0.217 s of game time
  EXPECT_FALSE(run.shown("title"));
  EXPECT_TRUE(run.events("sound").empty());
  run.frames(3);
  EXPECT_TRUE(run.shown("title"));
  EXPECT_TRUE(run.shown("mascot"));
  EXPECT_EQ(run.serviceOps("leaderboard").back(), "reportScore");
  EXPECT_EQ(run.engine().leaderboard().entries(run.settings().LumoLeaderboardName), std::vector<std::int64_t>{57});
  std::vector<Json> sounds = run.events("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["object"], "musicSource");
  EXPECT_EQ(run.get<SettingsMenu>().musicSource->loop, true);
}

// With the service failing, visit after visit of the menu and the game: the menu's callback is
// subscribed once for the whole app, each report is heard once per handler (the menu's and the run
// controller's) and causes one new attempt, and attempts are spaced out ever longer, never a frame
// apart; "vemoFail" is written once per report.
TEST(MenuAds, FailedStartsAreRetriedOnePerReportSpacedOutAcrossVisits) {
  MenuRun run({.adsOk = false});
  // Each report: its frame and how many lines it gave.
  std::vector<std::pair<long, int>> reports;
  std::size_t seen = 0;
  auto look = [&] {
    std::map<long, int> lines;
    for (std::size_t i = seen; i < run.trace().size(); ++i) {
      const Json& j = run.trace()[i];
      if (j.value("ev", "") == "log" && j["msg"].get<std::string>().rfind(kInitLine, 0) == 0) {
        EXPECT_EQ(j["msg"], kFailedLine);
        ++lines[j["frame"].get<long>()];
      }
    }
    seen = run.trace().size();
    for (const auto& [frame, n] : lines) reports.emplace_back(frame, n);
  };
  for (int visit = 0; visit < 6; ++visit) {
    run.go(visit % 2 == 0 ? 1 : 0, 60 * 5);
    look();
  }
  run.go(0, 60 * 40);
  look();
  EXPECT_EQ(run.engine().ads().initializedSubscriptions(), 1u);
  ASSERT_GE(reports.size(), 6u);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_LE(reports[i].second, 2) << "report " << i << ": more lines than handlers";
    if (i == 0) continue;
    const long gap = reports[i].first - reports[i - 1].first;
    EXPECT_GE(gap, 60) << "report " << i << " came " << gap << " frames after the one before";
  }
  // The waits grow: the last reports of the long stay are far apart.
  EXPECT_GE(reports.back().first - reports[reports.size() - 2].first, 60 * 8);
  std::size_t vemoWrites = 0;
  for (const std::string& w : run.writes())
    if (w.rfind("vemoFail=", 0) == 0) ++vemoWrites;
  EXPECT_LE(vemoWrites, reports.size());
  EXPECT_EQ(run.prefs().getInt("vemoFail"), 1);

  // Once the service works again, the attempt under way succeeds, every handler hears it once,
  // and the retrying ends.
  run.engine().ads().setInitSucceeds(true);
  std::size_t mark = run.trace().size();
  run.go(0, 60 * 40);
  EXPECT_EQ(run.logs(mark), std::vector<std::string>(2, kInitLine + "True, error: "));
  EXPECT_EQ(run.prefs().getInt("vemoFail"), 0);
  mark = run.trace().size();
  run.frames(60 * 40);
  EXPECT_TRUE(run.logs(mark).empty());
  EXPECT_TRUE(run.serviceOps("ads", mark).empty());
}

TEST(MenuControls, LinksOpenTheirPagesWithAClickAndTheAdvertCountFollowsGameToMenu) {
  MenuRun run({.prefs = {{"adReplay", 3}}});
  EXPECT_EQ(run.prefs().getInt("adReplay"), 0);  // never left a run for the menu: reset
  const std::pair<const char*, std::string> links[] = {{"SettingsMenu.PolicyLink", run.settings().policyLink},
                                                       {"SettingsMenu.TermsLink", run.settings().termsLink},
                                                       {"SettingsMenu.OrvoStore", run.settings().orvoStoreLink},
                                                       {"SettingsMenu.PellaStore", run.settings().pellaStoreLink}};
  for (const auto& [name, url] : links) {
    SCOPED_TRACE(name);
    std::size_t mark = run.trace().size();
    EXPECT_EQ(run.call(name), "");
    std::vector<Json> opened = run.events("service", mark);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["op"], "openURL");
    EXPECT_EQ(opened[0]["url"], url);
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    std::vector<Json> clicks = run.events("sound", mark);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["clip"], "clickClips0");
  }
  EXPECT_NE(run.call("SettingsMenu.PolicyLink", {"x"}).find("takes no arguments"), std::string::npos);

  // A click index without a clip plays nothing.
  std::size_t mark = run.trace().size();
  run.get<ClickSound>().Click(2);
  run.get<ClickSound>().Click(-1);
  EXPECT_TRUE(run.events("sound", mark).empty());

  run.prefs().setInt("gameToMenu", 1);
  run.prefs().setInt("adReplay", 3);
  run.go(0);
  EXPECT_EQ(run.prefs().getInt("adReplay"), 3);

  EXPECT_EQ(run.call("MainMenu.QuitGame"), "");
  EXPECT_TRUE(run.engine().quitRequested());
}

TEST(MenuStatics, InstIsTheLiveMenuAndIsClearedWhenTheMenuGoes) {
  MenuRun run;
  EXPECT_EQ(SettingsMenu::inst, &run.settings());
  Json state = snapshotState(run.engine());
  EXPECT_EQ(state["SettingsMenu.inst"], "SettingsMenu");
  EXPECT_EQ(state["SettingsMenu.screenH"], 1920);
  EXPECT_EQ(state["SettingsMenu.TouchStopperBg"], true);
  EXPECT_EQ(state["SettingsMenu.mOn"], true);
  EXPECT_EQ(state["SettingsMenu.LumoLeaderboardName"], run.settings().LumoLeaderboardName);

  // Going back one scene from the game reaches the menu; from the menu there is nowhere to go.
  EXPECT_EQ(run.call("MainMenu.PlayGame"), "");
  run.frames(2);
  EXPECT_EQ(run.engine().activeSceneIndex(), 1);
  EXPECT_EQ(SettingsMenu::inst, nullptr);
  EXPECT_EQ(snapshotState(run.engine())["SettingsMenu.inst"], nullptr);
  run.object("Canvas").add<SceneTransitions>().PlayMenu();
  run.frames(2);
  EXPECT_EQ(run.engine().activeSceneIndex(), 0);
  EXPECT_NE(SettingsMenu::inst, nullptr);
  run.get<SettingsMenu>().gameObject().add<SceneTransitions>().PlayMenu();
  run.frames(2);
  EXPECT_EQ(run.engine().activeSceneIndex(), 0);
}

}  // namespace
}  // namespace deepfall
