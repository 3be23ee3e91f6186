// Hostile replay files through every program that reads them: `verify`, `sim --replay`, the
// window's `replay` and the `replays` listing. Each is refused with one line naming what is wrong
// (exit 2; 1 for a changed file), at once and without reading what it need not, and every file
// stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "app/replays/Replay.h"
#include "ui/StoredKeys.h"

namespace {

using namespace gameprocess;
using deepfall::Replay;

// Records one real run through the program, decodes it, and derives the bad files from it: some by
// changing a field and encoding again, some by damaging the encoded bytes, the rest from scratch.
// Each case is built twice under `home`, once as a plain file and once in the player's replay
// folder. The programs then run on them one after another, and a listing of `home` taken before is
// compared with one taken after. The programs' own output goes to `scratch`, outside the compared
// tree.
class HostileReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "deepfall-replays-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself, so the string names the real folder only
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    home = scratch / "home";
    fs::create_directories(home / "player" / "replays");
    spit(scratch / "play.script", "0.3 tap 540 1500\n0.6 tilt 0.5\n1 tilt -0.2\n");
    // The cases below change running frames 10, 20 and 30 after `runStart`, so the run must be
    // longer than that; in a shorter one `runFrame` would hand them the last frame instead.
    Outcome recorded = runGame({"sim", "--seconds", "2", "--pref", "tutv2=1", "--script",
                                (scratch / "play.script").string(), "--record", (scratch / "real.dfreplay").string()},
                               scratch);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    std::string message;
    ASSERT_EQ(deepfall::readReplayFile((scratch / "real.dfreplay").string(), real, message),
              deepfall::ReplayProblem::None)
        << message;
  }
  void TearDown() override { fs::remove_all(scratch); }

  // The recorded run with one thing changed, written with a checksum that fits.
  std::function<void(const fs::path&)> changed(std::function<void(Replay&)> change) const {
    // Runs only when a case makes its file, and copies `real` afresh each time, so changes never
    // add up and both files of a case get the same change. It holds `this`, so it must not outlive
    // the fixture.
    return [this, change](const fs::path& file) {
      Replay r = real;
      change(r);
      spit(file, deepfall::encodeReplay(r));
    };
  }
  // Finds a frame by counting only those with `runs` set, from zero. With `runStart` 3 and `n` 10
  // it returns the 14th such frame. The reference points into `r.frames`, which must not be empty.
  deepfall::ReplayFrame& runFrame(Replay& r, long n) const {
    long frame = 0;
    for (deepfall::ReplayFrame& f : r.frames)
      if (f.runs && frame++ == r.header.runStart + n) return f;
    return r.frames.back();
  }

  fs::path scratch, home;
  Replay real;
};

TEST_F(HostileReplay, EveryReaderRefusesWithOneLineAndTouchesNoFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string says;
    // Exit status expected of `verify` alone; `sim --replay` must exit 2 in every case.
    int verifies = 2;
    bool listed = true;  // as a replay of this game, in the `replays` listing
  };
  const std::string bytes = encodeReplay(real);
  const Case cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder, not a replay file", 2, false},
      {"a named pipe", [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, "is a named pipe, not a replay file", 2,
       false},
      {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "is a device, not a replay file", 2, false},
      {"a link to the process's memory", [](const fs::path& f) { fs::create_symlink("/proc/self/mem", f); },
       "not a replay (it does not start as one)", 2, false},
      {"larger than any run",
       [](const fs::path& f) {
         // Eight bytes of content, then grown with zeros to 21 * 1048576 bytes, just past the
         // limit.
         spit(f, "DFREPLAY");
         fs::resize_file(f, 21u << 20);
       },
       "too large for a replay (21 MB; a replay is at most 20 MB)", 2, false},
      {"a stored key that is not text", changed([](Replay& r) { r.header.prefs["caf\xe9"] = 1; }),
       "damaged: a stored key that is not UTF-8 text"},
      {"more stored values than the game has keys", changed([](Replay& r) {
         // The recording's own keys would add to the count, and the message must say exactly
         // 65536.
         r.header.prefs.clear();
         for (int i = 0; i < 65536; ++i) r.header.prefs["k" + std::to_string(i)] = i;
       }),
       "damaged: 65536 stored values (a run has at most " + std::to_string(deepfall::kMostStoredValues) + ")"},
      {"a snapshot label that is not text", changed([this](Replay& r) {
         runFrame(r, 10).events.push_back(deepfall::ReplayEvent::of(deepfall::ReplayEvent::Kind::Snapshot));
         runFrame(r, 10).events.back().name = "\xff\xfe";
       }),
       "damaged: a snapshot label that is not UTF-8 text"},
      {"more touches than a screen takes",
       changed([this](Replay& r) { runFrame(r, 20).touches = std::vector<df::Touch>(65536); }),
       "damaged: 65536 touches at once (a run has at most 10)"},
      {"a clock that goes back", changed([this](Replay& r) { runFrame(r, 30).realNow = -5; }),
       "damaged: a clock that goes back"},
      {"a version that is not text", changed([](Replay& r) { r.header.version = "\xf7"; }),
       "not a replay of this version: a version that is not UTF-8 text"},
      {"a version with a line break", changed([](Replay& r) { r.header.version = "9.9\nforged"; }),
       "a replay of deepfall 9.9\\nforged (this is "},
      {"cut short", [&](const fs::path& f) { spit(f, bytes.substr(0, bytes.size() / 2)); },
       "unfinished: the recording stopped before the run ended"},
      {"a byte changed",
       [&](const fs::path& f) {
         std::string flipped = bytes;
         // XOR flips one bit, so the byte is sure to differ while the length stays the same.
         flipped[bytes.size() / 2] ^= 0x10;
         spit(f, flipped);
       },
       "changed after it was recorded: its checksum does not match its contents", 1},
  };
  const fs::path folder = home / "player" / "replays";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = home / "hostile.dfreplay", listedFile = folder / "run-hostile.dfreplay";
    c.make(file);
    c.make(listedFile);
    const auto before = tree(home);

    Outcome verify = runGame({"verify", file.string()}, scratch);
    EXPECT_EQ(verify.status, c.verifies);
    expectOneLineMessage(verify, "verify \"" + file.string() + "\": " + c.says);
    Outcome replayed = runGame({"sim", "--replay", file.string(), "--trace", (scratch / "t.jsonl").string()}, scratch);
    EXPECT_EQ(replayed.status, 2);
    expectOneLineMessage(replayed, c.says);
    // The trace path lies outside `home`, so the tree comparison would miss a file created before
    // the refusal.
    EXPECT_FALSE(fs::exists(scratch / "t.jsonl"));
#ifdef DEEPFALL_HAS_SDL
    // The window reads the file before it opens.
    Outcome shown = runGame({"replay", file.string()}, scratch);
    EXPECT_EQ(shown.status, 2);
    expectOneLineMessage(shown, c.says);
#endif
    Outcome listing = runGame({"replays", "--prefs", (home / "player" / "prefs.json").string()}, scratch);
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.err, "");
    EXPECT_TRUE(df::safetext::isUtf8(listing.out)) << listing.out;
    // A bad replay still recognised as this game's is listed by name; anything else leaves the
    // folder counting as empty.
    if (c.listed)
      EXPECT_NE(listing.out.find("run-hostile.dfreplay  ("), std::string::npos) << listing.out;
    else
      EXPECT_NE(listing.out.find("no replays in"), std::string::npos) << listing.out;

    EXPECT_EQ(tree(home), before);
    // The next case reuses both names, and mkfifo or create_symlink fails on an existing one.
    // remove_all also takes the folder case, and removes a link without following it.
    fs::remove_all(file);
    fs::remove_all(listedFile);
  }
}

}  // namespace
