// The run's distance and best-score labels, the soul effect, and the main menu's leaderboard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineHarness.h"
#include "gameflow/GameController.h"
#include "hazards/ObjectPooler.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextLabel.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"
#include "ui/Score.h"
#include "ui/SettingsMenu.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// An engine running the game's scenes at 60 frames per second, with the trace kept as parsed lines.
class Game {
 public:
  // Preferences go in after the engine is built but before the scene loads, so components already
  // find them when they start. The sink is set in the config for the same reason: lines traced
  // during loading are kept too. It captures this, so a Game must stay at one address for its
  // whole life; menu() below therefore hands it out by pointer. The constructor also runs the
  // first frame, so a test begins with a started scene.
  explicit Game(int scene, const std::map<std::string, int>& prefs = {}, std::optional<std::string> prefsFile = {}) {
    df::EngineConfig config;
    config.prefsFile = std::move(prefsFile);
    config.traceSink = [this](const std::string& line) { trace_.push_back(Json::parse(line)); };
    engine_ = std::make_unique<df::Engine>(config, deepfall::gameRegistry());
    for (const auto& [key, value] : prefs) engine_->prefs().setInt(key, value);
    engine_->loadScene(scene);
    frame();
  }

  df::Engine& engine() { return *engine_; }
  // Passes the absolute time worked out from the frame count, not a running sum, so rounding
  // errors do not pile up: the constructor's frame is at 0 s, the next at 1/60 s, the 61st at 1 s.
  void frame() { engine_->frame(static_cast<double>(frames_++) / 60.0); }
  void frames(int n, float timeScale) {
    for (int i = 0; i < n; ++i) {
      engine_->time().timeScale = timeScale;  // the character blends it every frame; hold it
      frame();
    }
  }

  template <class T>
  T& get() {
    // Returns the first match in the active scene's component order and passes over components
    // whose object is already destroyed. With no match there is nothing to refer to, so the
    // failure is recorded and the process aborts instead of returning.
    for (df::Component* c : engine_->activeScene()->components())
      if (auto* t = dynamic_cast<T*>(c); t && !t->gameObject().destroyed()) return *t;
    ADD_FAILURE() << "no such component in the scene";
    std::abort();
  }
  df::GameObject& object(const std::string& name) {
    df::GameObject* o = engine_->activeScene()->find(name);
    if (!o) {
      ADD_FAILURE() << "no object " << name;
      std::abort();
    }
    return *o;
  }

  // Gives copies of the matching lines, so the result stays valid after clearTrace() or further
  // frames. A line without an "ev" field counts as the empty name and does not throw.
  std::vector<Json> events(const std::string& ev) const {
    std::vector<Json> found;
    for (const Json& j : trace_)
      if (j.value("ev", "") == ev) found.push_back(j);
    return found;
  }
  // Leaderboard calls as "op" or "op score board", in order.
  std::vector<std::string> boardCalls() const {
    std::vector<std::string> out;
    for (const Json& j : events("service")) {
      if (j["service"] != "leaderboard") continue;
      // A line with op reportScore, score 57 and board B becomes "reportScore 57 B"; one with
      // neither field is the bare op. Every leaderboard line must have an op, because reading a
      // const Json by key does not supply a missing one.
      std::string call = j["op"];
      if (j.contains("score")) call += " " + std::to_string(j["score"].get<std::int64_t>());
      if (j.contains("board")) call += " " + j["board"].get<std::string>();
      out.push_back(call);
    }
    return out;
  }
  void clearTrace() { trace_.clear(); }

 private:
  // Declared before the engine so that it is destroyed after it: a line traced while the engine
  // shuts down still has a vector to go into.
  std::vector<Json> trace_;
  std::unique_ptr<df::Engine> engine_;
  long frames_ = 0;
};

// Counts switch-ons traced since the last clearTrace(), not objects that are active now: one
// object shown, hidden and shown again counts twice.
int activationsOf(const Game& game, const std::string& tag) {
  int n = 0;
  for (const Json& j : game.events("active"))
    if (j["tag"] == tag && j["value"] == true) ++n;
  return n;
}

struct CountCase {
  const char* name;
  int tutv2;
  bool dead;
  float metresPerSecond;
  float firstHalfScale, secondHalfScale;  // half a second of real time each
};
// GoogleTest finds this by its name and signature and prints the case's name in messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ScoreCounting : public testing::TestWithParam<CountCase> {};

// The two distances run at separate rates: score stays at 2.3 per second while scoreDupe follows
// the rate set here. RaisedRateWhileHeld gives 0.5 * (1 + 1.8) = 1.4 game seconds, so score is
// 3.22, scoreDupe 5.18, hsint 5 and the label "5 m".
TEST_P(ScoreCounting, BothDistancesFollowGameTime) {
  const CountCase& c = GetParam();
  Game game(1, {{"tutv2", c.tutv2}});
  auto& score = game.get<deepfall::Score>();
  score.bs->PlayerDead = c.dead;
  score.scoreDupeMulti = c.metresPerSecond;

  game.frames(30, c.firstHalfScale);
  game.frames(30, c.secondHalfScale);

  const bool counts = c.tutv2 != 0 && !c.dead;
  // Thirty frames at 60 per second are half a real second, hence the 0.5 on each scale. Frozen
  // still takes the counting branch, with 0 seconds and the label "0 m"; the pending tutorial and
  // the dead character take the other one.
  const float gameSeconds = counts ? 0.5f * (c.firstHalfScale + c.secondHalfScale) : 0;
  EXPECT_NEAR(score.score, 2.3f * gameSeconds, 1e-4);
  EXPECT_NEAR(score.scoreDupe, c.metresPerSecond * gameSeconds, 1e-4);
  EXPECT_EQ(score.hsint, static_cast<int>(score.scoreDupe));
  if (counts) {
    EXPECT_EQ(score.scoreText->text(), std::to_string(static_cast<int>(score.scoreDupe)) + " m");
  } else {
    // The label keeps what the scene gave it: not even a rewrite of the same text.
    EXPECT_EQ(score.scoreText->text(), "0 m");
    for (const Json& j : game.events("text")) EXPECT_NE(j["object"], "scoreTextObj");
  }
}

// The lambda makes each case's name the suffix of its test name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Score, ScoreCounting,
    testing::Values(CountCase{"Plain", 1, false, 2.3f, 1, 1}, CountCase{"FirstBiomeRate", 1, false, 3.0f, 1, 1},
                    CountCase{"RaisedRateWhileHeld", 1, false, 3.7f, 1, 1.8f},
                    CountCase{"SlowMotion", 1, false, 2.3f, 0.05f, 1}, CountCase{"Frozen", 1, false, 2.3f, 0, 0},
                    CountCase{"TutorialPending", 0, false, 2.3f, 1, 1}, CountCase{"AfterDeath", 1, true, 2.3f, 1, 1}),
    [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

TEST(ScoreLabels, WholeMetresCutTowardZeroAndTheStoredBest) {
  Game game(1, {{"tutv2", 1}});
  auto& score = game.get<deepfall::Score>();
  EXPECT_EQ(score.highscoreText->text(), "Best: 0");  // nothing stored yet
  // 0.99 and 1234.999 would round up to 1 and 1235, so they tell cutting from rounding. The step
  // from 7.9 down to 0.99 also shows that the label follows scoreDupe itself and not the largest
  // value so far.
  const std::pair<float, const char*> shown[] = {{7.9f, "7 m"}, {0.99f, "0 m"}, {12, "12 m"}, {1234.999f, "1234 m"}};
  for (const auto& [metres, text] : shown) {
    score.scoreDupe = metres;
    game.frames(1, 0);  // a frame that counts but adds nothing
    EXPECT_EQ(score.scoreText->text(), text);
    EXPECT_EQ(score.hsint, static_cast<int>(metres)) << text;
  }

  Game best(1, {{"tutv2", 1}, {"Highscore", 86}});
  EXPECT_EQ(best.get<deepfall::Score>().highscoreText->text(), "Best: 86");
}

// A distance is never below 0: a negative stored best (a hand-edited file) is no best at all. It
// is named once in the log, shown as 0, not taken as a best the run passes at its start, and not
// reported to the leaderboard.
TEST(ScoreLabels, ANegativeStoredBestCountsAsNone) {
  Game run(1, {{"tutv2", 1}, {"playedOnce", 1}, {"Highscore", -3}});
  EXPECT_EQ(run.get<deepfall::Score>().highscoreText->text(), "Best: 0");
  // Ten frames bring score to about 0.38 (2.3 * 10 / 60), already above both -3 and 0, so a best
  // taken from the stored value would have been passed by now.
  run.frames(10, 1);
  EXPECT_FALSE(run.get<deepfall::GameController>().newScoreIngameTextObj->activeSelf());
  EXPECT_FALSE(run.get<deepfall::Bird>().highScoreReached);
  std::vector<std::string> named;
  for (const Json& j : run.events("log"))
    if (j["msg"].get<std::string>().find("Highscore") != std::string::npos) named.push_back(j["msg"]);
  EXPECT_EQ(named, std::vector<std::string>{"Score: the stored \"Highscore\" -3 is below 0; counted as no best"});

  Game menu(0, {{"Highscore", -3}});
  menu.frames(30, 1);  // past the start-up's report
  menu.object("leaderboardButton").get<df::Button>()->click();
  for (const Json& j : menu.events("service")) EXPECT_NE(j.value("op", ""), "reportScore") << j.dump();
}

// Score on its own, with labels placed where a scene might put them.
class ScoreLayout : public testing::TestWithParam<int> {};

TEST_P(ScoreLayout, ANotchedScreenMovesTheLabelsToTheOtherHolder) {
  // Only the value 1 means the labels move; 0 and 2 must leave everything as placed.
  const int notSafe = GetParam();
  deepfall::Score* score = nullptr;
  coretest::EngineHarness h([&](coretest::EngineHarness&, df::Scene& s) {
    df::GameObject& o = s.create("GameController");
    score = &o.add<deepfall::Score>();
    score->normHolder = &s.create("normHolder");
    score->altHolder = &s.create("altHolder");
    // Starts switched off, so the unmoved cases can check that it stays off and the moved case
    // that it is switched on.
    score->altHolder->setActive(false);
    score->scoreTextObj = &s.create("scoreTextObj");
    score->scoreTextObj->transform().localPosition = {10, 20, 3};
    score->highscoreTextObj = &s.create("highscoreTextObj");
    score->highscoreTextObj->transform().localPosition = {37, 800, 5};
    score->scoreText = &s.create("scoreText").add<df::TextLabel>();
    score->highscoreText = &s.create("highscoreText").add<df::TextLabel>();
    // The character is there but asleep: the layout does not need it to run.
    df::GameObject& player = s.create("Player");
    player.setActive(false);
    score->bs = &player.add<deepfall::Bird>();
  });
  h.engine().prefs().setInt("NotSafeScreen", notSafe);
  h.frames(1);

  const bool moved = notSafe == 1;
  EXPECT_EQ(score->normHolder->activeSelf(), !moved);
  EXPECT_EQ(score->altHolder->activeSelf(), moved);
  using Place = std::vector<float>;
  const df::Vec3 s = score->scoreTextObj->transform().localPosition;
  const df::Vec3 b = score->highscoreTextObj->transform().localPosition;
  // The score label goes to a fixed place whatever it had before, while the best label keeps its
  // own x of 37 and only has y and z replaced. The uneven starting numbers make a kept coordinate
  // distinguishable from a written one.
  EXPECT_EQ(Place({s.x, s.y, s.z}), moved ? Place({-124, -192, 0}) : Place({10, 20, 3}));
  EXPECT_EQ(Place({b.x, b.y, b.z}), moved ? Place({37, -226, 0}) : Place({37, 800, 5}));
}

// The 2 is there to tell a test for exactly 1 from a test for any nonzero value.
INSTANTIATE_TEST_SUITE_P(Score, ScoreLayout, testing::Values(0, 1, 2));

TEST(ScoreSoulEffect, GainsOfOneFrameShowOnceWhereTheLatestHappened) {
  Game game(1, {{"tutv2", 1}});
  auto& score = game.get<deepfall::Score>();
  deepfall::Bird& bird = *score.bs;
  game.frames(5, 1);
  ASSERT_EQ(activationsOf(game, "Soul Effect"), 0);

  // Two gains at two places before the next frame: one effect must appear, at the second place,
  // and soulDupe must go straight to 2. If it rose by one a frame, the second gain would show
  // another effect later, which the count after 30 more frames would catch.
  bird.pos = {1, 2, 0};
  ++score.soulReal;
  bird.pos = {2.5f, -3, 0};
  ++score.soulReal;
  game.frames(1, 1);
  std::vector<df::GameObject*> shown = game.engine().activeScene()->findAllWithTag("Soul Effect");
  ASSERT_EQ(shown.size(), 1u);
  df::GameObject* soul = shown[0];
  EXPECT_EQ(soul->transform().position().x, 2.5f);
  EXPECT_EQ(soul->transform().position().y, -3);
  EXPECT_EQ(score.soulDupe, 2);
  game.frames(30, 1);
  EXPECT_EQ(activationsOf(game, "Soul Effect"), 1);

  // It goes back to the pool by itself and is the one handed out for the next gain.
  game.frames(45, 1);
  // By now 75 frames, or 1.25 seconds, have gone by since the effect appeared. The pointer is
  // still used afterwards, which relies on the pool switching the object off and not destroying
  // it.
  EXPECT_FALSE(soul->activeSelf());
  ++score.soulReal;
  game.frames(1, 1);
  EXPECT_TRUE(soul->activeSelf());
  EXPECT_EQ(activationsOf(game, "Soul Effect"), 2);
}

TEST(ScoreSoulEffect, AnEmptyPoolShowsNothingAndTheRunStillCounts) {
  Game game(1, {{"tutv2", 1}});
  auto& score = game.get<deepfall::Score>();
  deepfall::ObjectPooler& pool = *deepfall::ObjectPooler::SharedInstance;
  // Emptying the pool takes both loops: the first stops the row from making new objects, the
  // second marks each existing one as in use.
  for (deepfall::ObjectPoolItem& row : pool.itemsToPool)
    if (row.tag == "Soul Effect") row.shouldExpand = false;
  for (df::GameObject* o : pool.pooledObjects)
    if (o->tag() == "Soul Effect") o->setActive(true);
  // Read only after the loops above, since switching the pooled objects on is itself traced as
  // activations.
  const int before = activationsOf(game, "Soul Effect");
  const std::size_t made = pool.pooledObjects.size();

  // With the time scale at 0 the distance stays at 9.5, so hsint reaching 9 shows that the score's
  // update went on past the failed request for an effect.
  score.scoreDupe = 9.5f;
  ++score.soulReal;
  game.frames(1, 0);
  EXPECT_EQ(activationsOf(game, "Soul Effect"), before);
  EXPECT_EQ(pool.pooledObjects.size(), made);
  EXPECT_EQ(score.soulDupe, score.soulReal);  // that gain is spent, not shown later
  EXPECT_EQ(score.hsint, 9);
}

// The main menu with its preference file (and so its leaderboard file) in a fresh folder.
class ScoreLeaderboard : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so it needs a writable buffer; the
    // string then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "scoreboard-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    prefsFile = (dir / "prefs.json").string();
    boardFile = prefsFile + ".leaderboard";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Each call acts as a launch of the game on the same files. To test what was saved, let the
  // earlier Game be destroyed first, as the tests below do with a block, so that the next one can
  // only know what is on disk.
  std::unique_ptr<Game> menu(const std::map<std::string, int>& prefs = {}) {
    return std::make_unique<Game>(0, prefs, prefsFile);
  }
  static void pressLeaderboard(Game& game) {
    df::Button* button = game.object("leaderboardButton").get<df::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->operation(), "SettingsMenu.ShowLeaderboard");
    button->click();
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file, so a
  // comparison with known contents also proves that the file exists.
  static std::string read(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }

  fs::path dir;
  std::string prefsFile, boardFile;
};

TEST_F(ScoreLeaderboard, TheControlReportsTheStoredBestUnderTheBoardNameButNeverZero) {
  auto game = menu();
  const std::string board = game->get<deepfall::SettingsMenu>().LumoLeaderboardName;
  ASSERT_FALSE(board.empty());
  game->clearTrace();

  // The menu's start-up has already started the service.
  pressLeaderboard(*game);
  // With no best stored there is no reportScore between the two calls; once 57 is stored it
  // appears, and before show, so the board opens with the new score already on it.
  EXPECT_EQ(game->boardCalls(), (std::vector<std::string>{"isInitialized", "show " + board}));

  game->engine().prefs().setInt("Highscore", 57);
  game->clearTrace();
  pressLeaderboard(*game);
  EXPECT_EQ(game->boardCalls(),
            (std::vector<std::string>{"isInitialized", "reportScore 57 " + board, "show " + board}));
  EXPECT_EQ(game->engine().leaderboard().entries(board), std::vector<std::int64_t>{57});
}

TEST_F(ScoreLeaderboard, ReportsOutliveTheMenuAndTheLaunch) {
  std::string board;
  {
    auto game = menu({{"Highscore", 57}});
    board = game->get<deepfall::SettingsMenu>().LumoLeaderboardName;
    pressLeaderboard(*game);

    // A second arrival in the menu makes a new settings menu on the same, already started service.
    game->engine().loadScene(0);
    game->frame();
    game->engine().prefs().setInt("Highscore", 80);
    game->clearTrace();
    // Calls the control's operation by name, as a bound button would. The result is an error
    // message, or empty on success. The call with a stray argument must be turned away before it
    // reaches the service: the trace below holds the calls of one press only.
    const df::BoundCall& call = game->engine().registry().calls.at("SettingsMenu.ShowLeaderboard");
    EXPECT_EQ(call(game->engine(), {"x"}), "SettingsMenu.ShowLeaderboard takes no arguments, got 1");
    EXPECT_EQ(call(game->engine(), {}), "");
    EXPECT_EQ(game->boardCalls(),
              (std::vector<std::string>{"isInitialized", "reportScore 80 " + board, "show " + board}));
  }
  auto again = menu();
  // A new engine finds both scores, 80 ahead of 57 and each once, even though the menu was entered
  // several times.
  EXPECT_EQ(again->engine().leaderboard().entries(board), (std::vector<std::int64_t>{80, 57}));

  // Outside the menu there is no control to press.
  again->engine().loadScene(1);
  again->frame();
  // The game scene has no settings menu to act on, so the call must answer with a message, which
  // is left open here, and not with the empty string of success.
  EXPECT_NE(again->engine().registry().calls.at("SettingsMenu.ShowLeaderboard")(again->engine(), {}), "");
}

TEST_F(ScoreLeaderboard, ADamagedBoardFileIsSetAsideUnchangedAndTheBoardStartsEmpty) {
  const std::string damaged = "{\"deepfall.best.distance\": [12, ";
  // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
  // before the engine starts and looks for it.
  std::ofstream(boardFile) << damaged;
  std::string board;
  {
    auto game = menu({{"Highscore", 5}});
    board = game->get<deepfall::SettingsMenu>().LumoLeaderboardName;
    std::vector<Json> logs = game->events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0]["msg"].get<std::string>().find(boardFile), std::string::npos) << logs[0]["msg"];
    EXPECT_EQ(read(boardFile + ".damaged"), damaged);
    // Checked before the press: the stored best of 5 must not be on the board yet, so the entry
    // found by the second launch comes from the press and was saved to a fresh file.
    EXPECT_TRUE(game->engine().leaderboard().entries(board).empty());
    pressLeaderboard(*game);
  }
  auto again = menu();
  EXPECT_EQ(again->engine().leaderboard().entries(board), std::vector<std::int64_t>{5});
  // The second launch has nothing to complain about, which shows that the board file was replaced
  // by a readable one, while the copy set aside keeps its bytes.
  EXPECT_TRUE(again->events("log").empty());
  EXPECT_EQ(read(boardFile + ".damaged"), damaged);
}

}  // namespace
