// The end-of-run menu, opened in the real game scene the way the character opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "platform/core/GameObject.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/services/GlobalLeaderboard.h"
#include "platform/services/Leaderboard.h"
#include "player/Bird.h"
#include "ui/DeathMenu.h"
#include "ui/Score.h"

namespace {

using scenetest::GameSceneRun;
using scenetest::Json;

// Builds the whole game scene with the given stored prefs and then holds direct references into
// it. The order of the members matters: run must be declared first, because menu and score are
// initialised by calls on it.
struct EndOfRun {
  explicit EndOfRun(const std::map<std::string, int>& prefs = {}) : run(prefs) {}
  GameSceneRun run;
  deepfall::DeathMenu& menu = run.get<deepfall::DeathMenu>();
  deepfall::Score& score = run.get<deepfall::Score>();

  // The run ends at `metres`; the character hands over the same distance the score holds.
  void open(float metres) {
    // The score is set before the menu opens because ToggleEndMenu picks the phrase during the
    // call, and the tests read the label straight afterwards without running a frame.
    score.scoreDupe = metres;
    menu.ToggleEndMenu(metres);
  }
  // The keys written from trace line `from` on, in order.
  std::vector<std::string> writes(std::size_t from) const {
    // Pref writes and saves go into one list, so a test can check their order as well as their
    // values. A write of 1 to playedOnce becomes "playedOnce=1" and a save becomes "save". Values
    // are read as int, so this suits only spans of the trace where integer prefs are written.
    std::vector<std::string> out;
    for (std::size_t i = from; i < run.trace().size(); ++i) {
      const Json& j = run.trace()[i];
      if (j["ev"] == "pref") out.push_back(j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
      if (j["ev"] == "prefs-save") out.push_back("save");
    }
    return out;
  }
};

struct PhraseCase {
  float metres;
  const char* phrase;  // null: no row matches and the label keeps its text
  bool small;
};
// GoogleTest finds this overload by argument-dependent lookup and prints "60.5 m" in a failure
// instead of the bytes of the struct.
void PrintTo(const PhraseCase& c, std::ostream* os) { *os << c.metres << " m"; }

class DeathMenuPhrase : public testing::TestWithParam<PhraseCase> {};

TEST_P(DeathMenuPhrase, ChosenByTheDistance) {
  const PhraseCase& c = GetParam();
  EndOfRun e;
  // A marker text shows whether the menu wrote to the label at all; the rows with a null phrase
  // expect to find it unchanged.
  e.menu.phrase->setText("before");
  // Read before the menu opens, since opening may shrink the font and the unshrunk size would then
  // be lost.
  const float sceneSize = e.menu.phrase->fontSize;
  e.open(c.metres);
  EXPECT_EQ(e.menu.phrase->text(), c.phrase ? c.phrase : "before");
  EXPECT_EQ(e.menu.phrase->fontSize, c.small ? 40.5f : sceneSize);
}

// The values sit on and beside the edges of the phrase rows. 60 and 60.5 give the same words and
// differ only in font size, so the size check alone tells them apart. Exactly 150, 350, 500, 1000,
// 2000 and 5000 match no row, while exactly 10000 does match the last one.
INSTANTIATE_TEST_SUITE_P(
    DeathMenu, DeathMenuPhrase,
    testing::Values(PhraseCase{0, "You can do better!", false}, PhraseCase{60, "You can do better!", false},
                    PhraseCase{60.5f, "You can do better!", true}, PhraseCase{149.9f, "You can do better!", true},
                    PhraseCase{150, nullptr, false}, PhraseCase{150.5f, "Getting there!", false},
                    PhraseCase{350, nullptr, false}, PhraseCase{350.5f, "Not bad!", false},
                    PhraseCase{500, nullptr, false}, PhraseCase{999, "Pretty good!", false},
                    PhraseCase{1000, nullptr, false}, PhraseCase{1999, "Excellent!", false},
                    PhraseCase{2000, nullptr, false}, PhraseCase{4999, "Holy Moly!", false},
                    PhraseCase{5000, nullptr, false}, PhraseCase{9999.5f, "You legend!", false},
                    PhraseCase{10000, "Waaaaaaaaaaaaaaaaa", true}, PhraseCase{123456, "Waaaaaaaaaaaaaaaaa", true}));

TEST(DeathMenuOpen, ShowsTheDistanceHidesTheRunAndSavesBeforePromotingTheRestart) {
  EndOfRun e;
  // Marks the end of the trace after the scene has loaded, so writes made during loading are not
  // counted as the menu's.
  std::size_t from = e.run.trace().size();
  df::GameObject& menuObj = e.menu.gameObject();
  ASSERT_FALSE(menuObj.activeSelf());

  // The label shows the distance handed over; the phrase follows the score component.
  e.score.scoreDupe = 60.5f;
  // The two distances differ on purpose. 1234.9 must appear as "1234m", cut and not rounded up,
  // while the 40.5 font can only come from the 60.5 in the score: a phrase chosen by 1234.9 would
  // keep the scene's size.
  e.menu.ToggleEndMenu(1234.9f);
  EXPECT_TRUE(menuObj.activeSelf());
  EXPECT_EQ(e.menu.scoreText->text(), "1234m");
  EXPECT_EQ(e.menu.phrase->fontSize, 40.5f);
  for (df::GameObject* o : {e.menu.pauseButton, e.menu.downPowerButton, e.menu.powerBar, e.menu.downButton,
                            e.menu.enabledDashButton, e.menu.Skull, e.menu.powerBarOnly})
    EXPECT_FALSE(o->activeSelf()) << o->name();
  // The whole list is compared, so firstStart must be written after the save, and no second save
  // may follow within the call.
  EXPECT_EQ(e.writes(from), (std::vector<std::string>{"playedOnce=1", "save", "firstStart=1"}));

  // Destroy events are read after a frame has run, so the test does not require them to appear
  // inside the call itself.
  e.run.frame();
  std::vector<std::string> destroyed;
  for (const Json& j : e.run.events("destroy", from)) destroyed.push_back(j["object"]);
  // Each name is searched for separately, so the order of destruction and any other destroyed
  // objects do not matter.
  for (const char* arrows : {"arrowsConst", "arrows", "arrowslvl"})
    EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), arrows), destroyed.end()) << arrows;

  // The exits appear once the menu's opening has played.
  EXPECT_FALSE(menuObj.child(2).activeSelf());
  EXPECT_FALSE(menuObj.child(3).activeSelf());
  e.run.gameSeconds(1.6);
  EXPECT_TRUE(menuObj.child(2).activeSelf());
  EXPECT_TRUE(menuObj.child(3).activeSelf());
}

struct FirstStartCase {
  int stored;
  int after;
};
void PrintTo(const FirstStartCase& c, std::ostream* os) { *os << "stored " << c.stored; }

class DeathMenuFirstStart : public testing::TestWithParam<FirstStartCase> {};

TEST_P(DeathMenuFirstStart, PromotedToOneWhenZeroOrLess) {
  const FirstStartCase& c = GetParam();
  EndOfRun e({{"firstStart", c.stored}});
  std::size_t from = e.run.trace().size();
  e.open(42);
  EXPECT_EQ(e.run.prefs().getInt("firstStart"), c.after);
  std::vector<std::string> writes = e.writes(from);
  // The final value cannot tell a skipped write from a repeated one when 1 was already stored, so
  // the writes are counted too. Stored 1 must give none, and stored 2 must stay 2.
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "firstStart=1"), c.stored <= 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(DeathMenu, DeathMenuFirstStart,
                         testing::Values(FirstStartCase{0, 1}, FirstStartCase{-4, 1}, FirstStartCase{1, 1},
                                         FirstStartCase{2, 2}));

// A prompt that is shown uses up the delay, taking rateDelay from 1 to 0. One held back by
// neverShowRate or by the celebration leaves it at 1, so it remains pending.
struct RateCase {
  const char* name;
  int rateDelay;
  int neverShowRate;
  bool didHighScore;
  bool shown;
  int rateDelayAfter;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class DeathMenuRate : public testing::TestWithParam<RateCase> {};

TEST_P(DeathMenuRate, PromptShownOnlyWhenDue) {
  const RateCase& c = GetParam();
  EndOfRun e({{"rateDelay", c.rateDelay}, {"neverShowRate", c.neverShowRate}});
  // Must be set before the menu opens, because the choice to show the prompt is made during
  // opening.
  e.menu.didHighScore = c.didHighScore;
  e.open(300);
  EXPECT_EQ(e.menu.RatePopupObj->activeSelf(), c.shown);
  EXPECT_EQ(e.run.prefs().getInt("rateDelay"), c.rateDelayAfter);
}

// The last argument turns each name into part of the test's name, so names must be unique and
// contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(DeathMenu, DeathMenuRate,
                         testing::Values(RateCase{"Due", 1, 0, false, true, 0},
                                         RateCase{"DeclinedForGood", 1, 1, false, false, 1},
                                         RateCase{"NotDue", 0, 0, false, false, 0},
                                         RateCase{"AfterTheCelebrationStarted", 1, 0, true, false, 1}),
                         [](const testing::TestParamInfo<RateCase>& i) { return std::string(i.param.name); });

TEST(DeathMenuCelebration, RatePromptAndNewBestTogetherWithTheBannerLater) {
  EndOfRun e({{"rateDelay", 1}});
  std::size_t from = e.run.trace().size();
  // Here the menu opens before the celebration starts, the reverse of the
  // AfterTheCelebrationStarted case, so the prompt is expected to stay up beside the new best.
  e.open(800);
  e.menu.EnableHighScoreText();
  EXPECT_TRUE(e.menu.didHighScore);
  EXPECT_TRUE(e.menu.RatePopupObj->activeSelf());

  auto* confetti = e.menu.confetti->get<df::ParticleSystem>();
  // The two waits bracket the delay: banner and confetti must still be off after 0.35 game seconds
  // and on by 0.45.
  e.run.gameSeconds(0.35);
  EXPECT_FALSE(e.menu.highScoreText->activeSelf());
  EXPECT_FALSE(confetti->isPlaying());
  e.run.gameSeconds(0.1);
  EXPECT_TRUE(e.menu.highScoreText->activeSelf());
  EXPECT_TRUE(confetti->isPlaying());
  int confettiSounds = 0;
  for (const Json& j : e.run.events("sound", from))
    if (j["object"] == "sourceConfettiSound") ++confettiSounds;
  EXPECT_EQ(confettiSounds, 1);
}

struct ExitCase {
  const char* name;
  const char* first;
  const char* second;
  int scene;
  int gameToMenu;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class DeathMenuExit : public testing::TestWithParam<ExitCase> {};

TEST_P(DeathMenuExit, FirstPressWinsAndEveryPressCounts) {
  const ExitCase& c = GetParam();
  EndOfRun e({{"adReplay", 5}});
  e.open(120);
  std::size_t from = e.run.trace().size();
  // An empty string means the call was accepted; a refused call returns a message instead.
  EXPECT_EQ(e.run.call(c.first), "");
  EXPECT_EQ(e.run.call(c.second), "");

  std::vector<std::string> logged;
  for (const Json& j : e.run.events("log", from)) logged.push_back(j["msg"]);
  // Each press logs the counter as it stood and then adds one. Starting from 5, the presses log 5
  // and 6 and leave 7 stored, even though the second press does not change the destination.
  EXPECT_EQ(logged, (std::vector<std::string>{"5", "6"}));
  EXPECT_EQ(e.run.prefs().getInt("adReplay"), 7);

  e.run.frames(3);
  std::vector<Json> loads = e.run.events("scene", from);
  // Exactly one load proves that the second press started none. It is an ASSERT because the next
  // check indexes the list.
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["index"], c.scene);
  // The flag follows the first press as well: RestartThenMenu must leave it at 0.
  EXPECT_EQ(e.run.prefs().getInt("gameToMenu"), c.gameToMenu);
}

INSTANTIATE_TEST_SUITE_P(DeathMenu, DeathMenuExit,
                         testing::Values(ExitCase{"RestartTwice", "DeathMenu.Restart", "DeathMenu.Restart", 1, 0},
                                         ExitCase{"RestartThenMenu", "DeathMenu.Restart", "DeathMenu.ToMenu", 1, 0},
                                         ExitCase{"MenuThenRestart", "DeathMenu.ToMenu", "DeathMenu.Restart", 0, 1},
                                         ExitCase{"MenuTwice", "DeathMenu.ToMenu", "DeathMenu.ToMenu", 0, 1}),
                         [](const testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

TEST(DeathMenuRateAnswer, EitherAnswerEndsThePromptForGood) {
  for (const char* answer : {"DeathMenu.RedirectToRate", "DeathMenu.NeverRate"}) {
    SCOPED_TRACE(answer);
    // A fresh scene for each answer, since the first answer stores neverShowRate and closes the
    // prompt.
    EndOfRun e({{"rateDelay", 1}});
    e.open(300);
    ASSERT_TRUE(e.menu.RatePopupObj->activeSelf());
    std::size_t from = e.run.trace().size();
    EXPECT_EQ(e.run.call(answer), "");
    EXPECT_EQ(e.run.prefs().getInt("neverShowRate"), 1);
    EXPECT_FALSE(e.menu.RatePopupObj->activeSelf());

    std::vector<std::string> opened;
    for (const Json& j : e.run.events("service", from))
      if (j["op"] == "openURL") opened.push_back(j["url"]);
    bool redirect = std::string(answer) == "DeathMenu.RedirectToRate";
    EXPECT_EQ(opened, redirect ? std::vector<std::string>{e.menu.storeLink} : std::vector<std::string>{});
    // Searching with rfind from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(e.menu.storeLink.rfind("https://", 0), 0u);
  }
}

TEST(DeathMenuCalls, RefuseArgumentsAndAMissingMenu) {
  EndOfRun e;
  EXPECT_NE(e.run.call("DeathMenu.Restart", {"now"}).find("takes no arguments"), std::string::npos);
  // An accepted press would have raised this counter, so 0 shows that the refused call did
  // nothing.
  EXPECT_EQ(e.run.prefs().getInt("adReplay"), 0);
  // From here on only e.run may be used, because the menu and score references belong to the scene
  // being left.
  e.run.engine().loadScene(0);
  e.run.frame();
  for (const char* call : {"DeathMenu.Restart", "DeathMenu.ToMenu", "DeathMenu.NeverRate", "DeathMenu.RedirectToRate"})
    EXPECT_NE(e.run.call(call).find("not in the active scene"), std::string::npos) << call;
}

}  // namespace

// A run that beats the best, is offered the revive and declines it: the card says "New best!" once,
// and the best beside the distance is the new one.
TEST(DeathMenuCard, OneNewBestAndTheHudBestFollowsAfterARevive) {
  // The stored best of 3 is low enough for the unsteered run to beat; the check on best further
  // down confirms that it did.
  GameSceneRun run({{"tutv2", 1}, {"firstStart", 1}, {"playedOnce", 1}, {"Highscore", 3}});
  run.field<int>(run.get<deepfall::Bird>(), "strike") = 1;  // hurt already: the next hit opens the offer
  df::GameObject& offer = run.object("reviveButton");
  ASSERT_TRUE(run.runUntil([&] { return offer.activeInHierarchy(); }, 30));
  run.frames(120);  // the offer's tap layer has gone
  EXPECT_EQ(run.call("GameController.ReviveFailed"), "");
  df::GameObject& card = run.object("DeathMenu");
  ASSERT_TRUE(run.runUntil([&] { return card.activeInHierarchy(); }, 30));
  // Long enough for the menu's opening and the delayed banner to finish before labels are counted.
  run.gameSeconds(2);
  // Every visible label in the scene is counted, not one known object, so a second label with the
  // same words would also fail the test.
  int shown = 0;
  for (df::GameObject* o : run.engine().activeScene()->objects())
    if (auto* t = o->get<df::TextLabel>(); t && o->activeInHierarchy() && t->text() == "New best!") ++shown;
  EXPECT_EQ(shown, 1);
  int best = run.prefs().getInt("Highscore");
  EXPECT_GT(best, 3);
  EXPECT_EQ(run.object("highscoreTextObj").get<df::TextLabel>()->text(), "Best: " + std::to_string(best));
}

namespace {

// A global board that the end menu asks nothing of.
struct SomeBoard : df::GlobalLeaderboard {
  // Fixed answers with no entries and an empty refresh, so the note under test cannot depend on
  // fetched scores.
  std::string where() const override { return "board.example"; }
  std::optional<std::vector<Entry>> entries() const override { return std::nullopt; }
  void refresh() override {}
};

// With a global board set, a run that started with no ticket from it says so in small print on
// its end menu; a run played on a ticket, and a game with no global board, say nothing.
TEST(DeathMenuOpen, SaysInSmallPrintWhenTheRunStaysOnTheLocalBoard) {
  // Declared outside the loop so that it outlives each run, whose engine is given its address.
  SomeBoard board;
  struct Case {
    bool global, ticketed;
    const char* note;
  };
  for (const Case& c : {Case{true, false, "A local run: no ticket from the global board"}, Case{true, true, ""},
                        Case{false, false, ""}}) {
    GameSceneRun run({{"tutv2", 1}}, [&](df::Engine& e) {
      if (c.global) e.leaderboard().useGlobal(&board);
      e.leaderboard().setRunForGlobal(c.ticketed);
    });
    run.get<deepfall::DeathMenu>().ToggleEndMenu(12);
    run.frames(10);
    // The label is expected in all three cases; saying nothing means an empty text, not a missing
    // object.
    df::TextLabel* note = run.object("boardNote").get<df::TextLabel>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), c.note) << c.global << c.ticketed;
  }
}

}  // namespace
