// A run played in the window with real pointer clicks, replayed by the simulator byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngRead.h"
#include "app/replays/Replay.h"

namespace deepfall {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-replay-window-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Pauses and resumes, takes the revive offer, watches the stand-in advert to its end, dies, and
// restarts from the end menu: all by clicks through the X server into a 540x960 window (half the
// reference screen), each waiting for the trace to show that its control is there.
TEST(ReplayWindow, ClickedRunReplaysToTheWindowsTraceAndVerifies) {
#ifndef DEEPFALL_HAS_SDL
  GTEST_SKIP() << "built without the window";
#endif
  if (run("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run or xdotool is missing";
  fs::path prefs = scratch("prefs.json"), trace = scratch("a.jsonl"), folder = scratch("replays");
  fs::remove(prefs);
  fs::remove_all(folder);
  fs::path script = scratch("clicks.sh");
  std::ofstream(script) << "game=$1; trace=$2\n"
                        << "waitfor() { n=0; until grep -q \"$1\" $trace 2>/dev/null; do sleep 0.05; n=$((n+1)); "
                           "[ $n -gt 900 ] && echo \"gave up waiting for $1\" >&2 && return; done; }\n"
                           "click() { xdotool mousemove --window $window $1 $2 click 1; }\n"
                           "$game & pid=$!\n"
                           "window=$(xdotool search --sync --name Deepfall | head -1)\n"
                           "sleep 1.5; click 495 50\n"  // the pause control
                           "waitfor '\"object\":\"PauseMenu\",\"tag\":\"Untagged\",\"value\":true'\n"
                           "sleep 0.5; click 270 330\n"  // Resume
                           "waitfor '\"object\":\"reviveButtonStopClickLayer\",\"tag\":\"Untagged\",\"value\":false'\n"
                           "sleep 0.2; click 270 580\n"  // the revive offer's heart
                           "waitfor '\"op\":\"showRewarded\"'\n"
                           "sleep 5.6; click 455 57\n"  // the advert's close control, once it has run its time
                           "waitfor '\"object\":\"restartButtons\",\"tag\":\"Untagged\",\"value\":true'\n"
                           "sleep 0.5; click 270 505\n"  // Restart
                           "sleep 2.5; kill -TERM $pid; wait $pid\n";
  std::string game = std::string(DEEPFALL_BINARY) +
                     " play --seed 3 --scene 1 --pref tutv2=1 --pref firstStart=1 --prefs " + prefs.string() +
                     " --trace " + trace.string() + " --quit-after 120";
  std::string command = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" DEEPFALL_LSAN_SUPPRESSIONS
                        " xvfb-run -a -s '-screen 0 1280x1024x24' sh " +
                        script.string() + " '" + game + "' " + trace.string() + " 2>" + scratch("err.txt").string();
  ASSERT_EQ(run(command), 0) << slurp(scratch("err.txt"));
  const std::string a = slurp(trace);
  for (const char* seen : {"\"op\":\"showRewarded\"", "\"object\":\"PauseMenu\",\"tag\":\"Untagged\",\"value\":false",
                           "\"clip\":\"deathClip\""})
    EXPECT_NE(a.find(seen), std::string::npos) << seen;
  std::size_t scenes = 0;
  for (std::size_t at = a.find("\"ev\":\"scene\""); at != std::string::npos; at = a.find("\"ev\":\"scene\"", at + 1))
    ++scenes;
  ASSERT_EQ(scenes, 2u) << "the restart loads the game again";

  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("run-", 0) == 0) runs.push_back(entry.path());
  std::sort(runs.begin(), runs.end());
  ASSERT_EQ(runs.size(), 2u);
  const std::string last = runs.back().string();

  // The last run's replay holds the whole session: its trace is the window's, byte for byte.
  fs::path b = scratch("b.jsonl");
  ASSERT_EQ(run(std::string(DEEPFALL_BINARY) + " sim --replay " + last + " --trace " + b.string()), 0);
  EXPECT_TRUE(slurp(b) == a) << "the replay's trace differs from the window's";
  // The first run's replay gives the window's trace up to the restart, then its own end.
  ASSERT_EQ(run(std::string(DEEPFALL_BINARY) + " sim --replay " + runs.front().string() + " --trace " + b.string()), 0);
  std::string first = slurp(b);
  std::size_t end = first.rfind("{\"frame\"");
  EXPECT_EQ(first.substr(0, end), a.substr(0, end));

  EXPECT_EQ(run(std::string(DEEPFALL_BINARY) + " verify " + last + " >/dev/null"), 0);
  // A replay whose recorded score was raised, and one cut short.
  std::string bytes = slurp(last);
  Replay replay;
  std::string message;
  ASSERT_EQ(readReplay(bytes, replay, message), ReplayProblem::None) << message;
  replay.result.score += 1;
  std::ofstream(scratch("raised.dfreplay"), std::ios::binary) << encodeReplay(replay);
  EXPECT_EQ(run(std::string(DEEPFALL_BINARY) + " verify " + scratch("raised.dfreplay").string() + " 2>/dev/null"), 1);
  std::ofstream(scratch("cut.dfreplay"), std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
  EXPECT_EQ(run(std::string(DEEPFALL_BINARY) + " verify " + scratch("cut.dfreplay").string() + " 2>/dev/null"), 2);
}

// The replay viewer draws what the window drew: a frame of a run in the window and the viewer's
// frame of the same moment of its replay are the same picture (within a frame or two of motion,
// should the window have had to skip drawing one under load).
TEST(ReplayWindow, TheViewerDrawsWhatTheWindowDrew) {
#ifndef DEEPFALL_HAS_SDL
  GTEST_SKIP() << "built without the window";
#endif
  if (run("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is missing";
  fs::path prefs = scratch("viewer.json"), folder = scratch("replays"), script = scratch("viewer.script");
  fs::remove(prefs);
  fs::remove_all(folder);
  std::ofstream(script) << "0.5 tilt 0.4\n2 tap 540 900\n";
  const std::string x = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" DEEPFALL_LSAN_SUPPRESSIONS
                        " xvfb-run -a -s '-screen 0 1280x1024x24' ";
  const std::string game = DEEPFALL_BINARY;
  ASSERT_EQ(
      run(x + game + " play --scene 1 --pref tutv2=1 --pref firstStart=1 --prefs " + prefs.string() + " --script " +
          script.string() + " --screenshot 3 " + scratch("window.png").string() + " --quit-after 4 2>/dev/null"),
      0);
  std::string replay;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("run-", 0) == 0) replay = entry.path().string();
  ASSERT_FALSE(replay.empty()) << "the window kept no replay";
  ASSERT_EQ(run(x + game + " replay " + replay + " --screenshot 3 " + scratch("viewer.png").string() +
                " --quit-after 6 2>/dev/null"),
            0);
  pngtest::Picture window, viewer;
  ASSERT_EQ(pngtest::readPng(slurp(scratch("window.png")), window), "");
  ASSERT_EQ(pngtest::readPng(slurp(scratch("viewer.png")), viewer), "");
  ASSERT_EQ(window.width, viewer.width);
  ASSERT_EQ(window.height, viewer.height);
  int differing = 0, all = 0;
  for (int y = 0; y < window.height; y += 2)
    for (int x = 0; x < window.width; x += 2) {
      ++all;
      const std::uint32_t a = window.at(x, y), b = viewer.at(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 40) {
          ++differing;
          break;
        }
    }
  EXPECT_LT(differing, all / 50) << differing << " of " << all << " pixels differ";
}

}  // namespace
}  // namespace deepfall
