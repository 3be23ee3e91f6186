/*
 * Runs the preference store against real files in a temporary folder and checks what reaches the
 * disk, what stays in memory and what is logged. The fixture parses trace lines into one list, and
 * the log writes through the same trace, so operations and complaints can be counted together.
 * Many tests open a second store on the same path, because only a new store shows what the file
 * holds. The default path test works without the fixture: it changes the process environment and
 * puts it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// Gives "" both for an empty file and for one that cannot be opened; binary mode keeps the bytes
// unchanged for exact comparison.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces earlier content. The temporary stream closes at the end of the statement, so the bytes
// are written out before a store opens the path. It creates no folders; the parent must exist.
void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A fresh folder, a trace that keeps its lines, and the log on top of it.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
    // folder's name can be read from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The "data" folder is deliberately not created here: a store has to cope with its absence,
    // and tests that place a file first must make the folder themselves.
    file = (dir / "data" / "preferences.json").string();
    trace.setSink([this](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line["ev"] == "log") out.push_back(line["msg"]);
    return out;
  }

  fs::path dir;
  std::string file;
  // The order of these three matters: members are built in declaration order, the trace is built
  // on the clock and the log on the trace.
  df::Time time;
  df::Trace trace{time};
  df::Log log{trace};
  std::vector<nlohmann::json> lines;
};

TEST_F(PrefsTest, WritesSurviveWithoutSaveAndReadBackInANewStore) {
  {
    // The inner block destroys this store before the next one opens, and save() is never called,
    // so the values can only come from what setInt wrote.
    df::PreferenceStore store(log, trace, file);  // the folder does not exist yet
    store.setInt("Highscore", 120);
    store.setInt("2ndTry", 0);
    store.setInt("low", INT_MIN);
    store.setInt("high", INT_MAX);
    store.setInt("Highscore", 130);
  }
  df::PreferenceStore again(log, trace, file);
  EXPECT_EQ(again.getInt("Highscore"), 130);
  EXPECT_EQ(again.getInt("low"), INT_MIN);
  EXPECT_EQ(again.getInt("high"), INT_MAX);
  // A stored 0 and an absent key both read as 0; only hasKey tells them apart.
  EXPECT_TRUE(again.hasKey("2ndTry"));
  EXPECT_EQ(again.getInt("absent"), 0);
  EXPECT_FALSE(again.hasKey("absent"));
  // Five writes but four entries, since "Highscore" was written twice and the later 130 replaced
  // 120.
  EXPECT_EQ(again.entries().size(), 4u);

  // Sorted keys, case kept, nothing left over from the atomic write, no complaints.
  EXPECT_EQ(nlohmann::json::parse(readFile(file)).dump(),
            R"({"2ndTry":0,"Highscore":130,"high":2147483647,"low":-2147483648})");
  EXPECT_FALSE(fs::exists(file + ".tmp"));
  EXPECT_TRUE(logLines().empty());
}

// A value written again as it is (a failing advertising service reports "vemoFail" 1 over and
// over) leaves the file alone: no rewrite, no flush. The trace still shows every write.
TEST_F(PrefsTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  df::PreferenceStore store(log, trace, file);
  store.setInt("vemoFail", 1);
  ASSERT_TRUE(fs::exists(file));
  // Gone from disk: only a write of the file would bring it back.
  fs::remove(file);
  const std::size_t traced = lines.size();
  for (int i = 0; i < 50; ++i) store.setInt("vemoFail", 1);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(lines.size(), traced + 50);
  store.setInt("absentBefore", 0);  // a new key changes the store, even at 0
  ASSERT_TRUE(fs::exists(file));
  fs::remove(file);
  // The file was just removed, so this one change must write out the whole store: "absentBefore"
  // comes back along with the new value.
  store.setInt("vemoFail", 0);
  EXPECT_EQ(nlohmann::json::parse(readFile(file)).dump(), R"({"absentBefore":0,"vemoFail":0})");
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideUnchangedAndTheStoreStartsEmpty) {
  struct Case {
    const char* what;
    std::string content;
    const char* mentions;  // part of the problem the log line must name
  };
  // One bad entry condemns the whole file: in "text value" the valid "volM" is dropped too. The
  // two 32-bit cases lie exactly one past INT_MAX and INT_MIN. The binary junk gives its length,
  // 3, because it starts with a zero byte and would otherwise become an empty string.
  const Case cases[] = {
      {"not JSON", "{\"Highscore\": 12", "not JSON"},
      {"binary junk", std::string("\x00\xff\x10", 3), "not JSON"},
      {"array at the top", "[1, 2]", "not an object"},
      {"text value", R"({"volM": 1, "Highscore": "12"})", "\"Highscore\""},
      {"fraction", R"({"Highscore": 1.5})", "\"Highscore\""},
      {"bool", R"({"tutv2": true})", "\"tutv2\""},
      {"above 32 bits", R"({"Highscore": 2147483648})", "\"Highscore\""},
      {"below 32 bits", R"({"Highscore": -2147483649})", "\"Highscore\""},
      {"nested", R"({"a": {"b": 1}})", "\"a\" is an object"},
      {"too large for a double", R"({"HighScore": 1e400})", "not JSON"},
      {"nested past any stack", "{\"a\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
       "nested deeper than 64 levels"},
      {"long text value", "{\"Highscore\": \"" + std::string(100000, 'x') + "\"}", "\"Highscore\" is \"xxx"},
      {"bytes that are not text", "{\"Highscore\": \"\xff\xfe\"}", "not JSON"},
      {"key with a line break", R"({"a\nb": true})", "\"a\\nb\""},
  };
  fs::create_directories(fs::path(file).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the copy from the previous case would still hold the name and the next damaged
    // file would get a numbered one. Clearing the lines likewise keeps the count of log messages
    // at one per case.
    fs::remove(file + ".damaged");
    lines.clear();
    writeFile(file, c.content);

    df::PreferenceStore store(log, trace, file);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(readFile(file), "") << "made afresh, empty, to hold the store's lock";
    EXPECT_EQ(readFile(file + ".damaged"), c.content);
    auto logged = logLines();
    ASSERT_EQ(logged.size(), 1u);
    // The trailing space makes this match the file's own name; without it, the longer ".damaged"
    // path would satisfy the search as well.
    EXPECT_NE(logged[0].find(file + " "), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(file + ".damaged"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(c.mentions), std::string::npos) << logged[0];
    // A short excerpt on one line, never the whole value.
    EXPECT_LT(logged[0].size(), 400u);
    // Matters for the key with a line break: decoding the JSON yields a real newline, which the
    // message has to show escaped.
    EXPECT_EQ(logged[0].find('\n'), std::string::npos);

    // The store goes on working and writes a sound file again.
    store.setInt("volM", 1);
    EXPECT_EQ(df::PreferenceStore(log, trace, file).getInt("volM"), 1);
  }
}

// Each short-lived store moves the damaged file aside in its constructor. The first copy gets the
// plain ".damaged" name and later ones count up from ".1", so three bad files leave three copies.
TEST_F(PrefsTest, EarlierDamagedCopiesAreNeverOverwritten) {
  fs::create_directories(fs::path(file).parent_path());
  writeFile(file, "first");
  { df::PreferenceStore store(log, trace, file); }
  writeFile(file, "second");
  { df::PreferenceStore store(log, trace, file); }
  writeFile(file, "third");
  { df::PreferenceStore store(log, trace, file); }

  EXPECT_EQ(readFile(file + ".damaged"), "first");
  EXPECT_EQ(readFile(file + ".damaged.1"), "second");
  EXPECT_EQ(readFile(file + ".damaged.2"), "third");
  auto logged = logLines();
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[2].find(file + ".damaged.2"), std::string::npos) << logged[2];
}

TEST_F(PrefsTest, APathThatIsNotAFileIsLeftAloneAndTheStoreKeepsItsValuesInMemory) {
  // Creates a folder at the preference file's own path; the file put inside it would reveal any
  // attempt to clear or replace that folder.
  fs::create_directories(file);
  writeFile(fs::path(file) / "mine", "the player's");
  df::PreferenceStore store(log, trace, file);
  EXPECT_EQ(store.refusal(), "is a folder, not a file");
  EXPECT_FALSE(store.inUseElsewhere());
  store.setInt("Highscore", 9);
  store.save();
  EXPECT_EQ(store.getInt("Highscore"), 9);
  EXPECT_EQ(readFile(fs::path(file) / "mine"), "the player's");
  EXPECT_FALSE(fs::exists(file + ".damaged"));
  EXPECT_FALSE(fs::exists(file + ".lock"));
  auto logged = logLines();
  ASSERT_EQ(logged.size(), 1u);  // said once, not at every write
  EXPECT_NE(logged[0].find(file + " is a folder, not a file; left it untouched"), std::string::npos) << logged[0];
}

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
  df::PreferenceStore store(log, trace, file);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(logLines().empty());
  // The file is made, empty, to hold the store's lock; nothing is written until something is stored.
  EXPECT_EQ(readFile(file), "");
  // Now the file exists with zero bytes. That is not valid JSON, yet it must count as an empty
  // store and not as damage.
  df::PreferenceStore again(log, trace, file);
  EXPECT_TRUE(again.entries().empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PrefsTest, EraseAllEmptiesTheFileToo) {
  df::PreferenceStore store(log, trace, file);
  store.setInt("tutv2", 1);
  store.setInt("ads.ageAnswered", 20);
  store.deleteAll();
  EXPECT_EQ(store.getInt("tutv2"), 0);
  // Read through a new store, because the old one would answer from memory even if the file still
  // held the values.
  EXPECT_TRUE(df::PreferenceStore(log, trace, file).entries().empty());
}

TEST_F(PrefsTest, FailedWriteKeepsTheOldFileAndTheValuesInMemory) {
  df::PreferenceStore store(log, trace, file);
  store.setInt("Highscore", 50);
  const std::string before = readFile(file);

  // A folder takes the file's place while the game runs: no write can replace it (not even as
  // root), and none may leave its temporary file behind.
  fs::rename(file, file + ".kept");
  fs::create_directory(file);
  writeFile(fs::path(file) / "mine", "x");
  store.setInt("Highscore", 80);
  store.save();
  EXPECT_EQ(store.getInt("Highscore"), 80);
  EXPECT_EQ(readFile(fs::path(file) / "mine"), "x");
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  auto logged = logLines();
  ASSERT_EQ(logged.size(), 1u);  // one line for the run of failures, not one per write
  EXPECT_NE(logged[0].find(file), std::string::npos) << logged[0];

  // The folder has to go first, since a file cannot be renamed over a folder. The old file then
  // returns still holding 50.
  fs::remove_all(file);
  fs::rename(file + ".kept", file);
  EXPECT_EQ(readFile(file), before);
  // Writing an unrelated key saves all values in memory, so the 80 whose own write failed reaches
  // the disk with it.
  store.setInt("volS", 1);
  df::PreferenceStore again(log, trace, file);
  EXPECT_EQ(again.getInt("Highscore"), 80);
  EXPECT_EQ(again.getInt("volS"), 1);
}

TEST_F(PrefsTest, EveryOperationIsTraced) {
  // With no path the store lives in memory only, yet its operations are traced the same way.
  df::PreferenceStore store(log, trace, std::nullopt);
  // Moves the clock without starting a new frame, hence frame 0 with t at 0.5, a value that
  // floating point holds exactly.
  time.advance(0.5f);
  store.setInt("firstStart", 1);
  store.save();
  store.deleteAll();

  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["ev"], "pref");
  EXPECT_EQ(lines[0]["key"], "firstStart");
  EXPECT_EQ(lines[0]["value"], 1);
  EXPECT_EQ(lines[0]["frame"], 0);
  EXPECT_EQ(lines[0]["t"], 0.5);
  EXPECT_EQ(lines[1]["ev"], "prefs-save");
  EXPECT_EQ(lines[2]["ev"], "prefs-erase");
  EXPECT_TRUE(store.entries().empty());
}

TEST_F(PrefsTest, AKeptKeyReadsWhatTheStoreHoldsNowAndFollowsItsStore) {
  df::PreferenceStore prefs(log, trace, file);
  prefs.setInt("volM", 1);
  const df::PreferenceStore::Key best("Highscore"), music("volM");
  // A key must not remember that its entry was missing, or the 46 stored next would still read as
  // 0.
  EXPECT_EQ(prefs.getInt(best), 0);  // read once while absent
  prefs.setInt("Highscore", 46);
  EXPECT_EQ(prefs.getInt(best), 46);
  prefs.setInt("Highscore", 12);
  EXPECT_EQ(prefs.getInt(best), 12);
  EXPECT_EQ(prefs.getInt(music), 1);
  prefs.deleteAll();
  EXPECT_EQ(prefs.getInt(best), 0);
  EXPECT_EQ(prefs.getInt(music), 0);
  prefs.setInt("volM", 7);
  EXPECT_EQ(prefs.getInt(music), 7);

  // The same key read from another store reads that store.
  df::PreferenceStore other(log, trace, std::nullopt);
  other.setInt("volM", 3);
  // The key last read 7 from the first store; a result kept without regard to the store would
  // return that here instead of 3.
  EXPECT_EQ(other.getInt(music), 3);
  EXPECT_EQ(prefs.getInt(music), 7);
  EXPECT_EQ(other.getInt(best), 0);
}

TEST(PrefsDefaultFile, FollowsTheUserDataFolder) {
  // Copies the value, because later setenv calls may invalidate the pointer from getenv, and keeps
  // "unset" distinct from "set but empty" so that restoring is exact.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  };
  const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

  setenv("HOME", "/home/ann", 1);
  setenv("XDG_DATA_HOME", "/data/ann", 1);
  EXPECT_EQ(df::PreferenceStore::defaultPreferencesFile(), "/data/ann/deepfall/preferences.json");
  // A relative XDG_DATA_HOME is passed over and the path falls back to the one under HOME, just as
  // when the variable is unset.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(df::PreferenceStore::defaultPreferencesFile(), "/home/ann/.local/share/deepfall/preferences.json");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(df::PreferenceStore::defaultPreferencesFile(), "/home/ann/.local/share/deepfall/preferences.json");

  // The checks above are EXPECT, not ASSERT, so a failed one does not return early and the
  // environment is still restored for later tests in this process.
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

}  // namespace
