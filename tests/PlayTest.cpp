// The window, run under a virtual X server: what it draws, and that scripted input drives it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PngRead.h"
#include "app/CommandLine.h"
#include "app/driver/ScriptRunner.h"
#include "art/ArtIcon.h"
#include "platform/core/Engine.h"
#include "platform/core/Trace.h"

namespace deepfall {
namespace {

namespace fs = std::filesystem;
using pngtest::Picture;
using pngtest::readPng;

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-play-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct PlayRun {
  int status;
  std::string err;
  std::vector<df::Json> trace;
  const df::Json* first(const std::string& ev, const std::string& label = "") const {
    for (const df::Json& line : trace)
      if (line["ev"] == ev && (label.empty() || line.value("label", "") == label)) return &line;
    return nullptr;
  }
};

// What a person does through the X server `after` real seconds from the start: an xdotool
// command for the game's window, such as a click or a key.
struct Act {
  double after;
  std::string xdotool;
};
Act click(double after, int x, int y) {
  return {after, "mousemove --window $window " + std::to_string(x) + " " + std::to_string(y) + " click 1"};
}
Act key(double after, const std::string& name) { return {after, "key --window $window " + name}; }

// Runs `deepfall play ARGS` on a virtual X server of its own, with a silent sound device, a fresh
// preference file and the trace kept; `clicks` come from outside, through the X server, as a
// person's would.
PlayRun play(const std::string& name, const std::string& args, const std::vector<Act>& acts = {},
             const std::string& environment = "") {
  fs::path prefs = scratch(name + ".prefs"), trace = scratch(name + ".trace"), err = scratch(name + ".err");
  fs::remove(prefs);
  std::string game = std::string(DEEPFALL_BINARY) + " play --prefs " + prefs.string() + " --trace " + trace.string() +
                     " " + args + " >/dev/null 2>" + err.string();
  std::string inside = game;
  if (!acts.empty()) {
    inside = game + " & game=$!; window=$(xdotool search --sync --name Deepfall | head -1)";
    double at = 0;
    for (const Act& a : acts) {
      inside += "; sleep " + std::to_string(a.after - at) + "; xdotool " + a.xdotool;
      at = a.after;
    }
    inside += "; wait $game";
  }
  std::string command = environment +
                        // The software GL draws on the game's own thread: a window with a dozen rasteriser
                        // threads coming and going made the leak checker's stop of all threads fail under load.
                        " SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 LSAN_OPTIONS=suppressions=" DEEPFALL_LSAN_SUPPRESSIONS
                        " xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '" +
                        inside + "'";
  int raw = std::system(command.c_str());
  PlayRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(err), {}};
  std::istringstream lines(slurp(trace));
  for (std::string line; std::getline(lines, line);) run.trace.push_back(df::Json::parse(line));
  return run;
}

bool canRunWindow() {
#ifndef DEEPFALL_HAS_SDL
  return false;
#else
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
#endif
}

#define NEEDS_WINDOW() \
  if (!canRunWindow()) GTEST_SKIP() << "built without the window, or xvfb-run is missing"

TEST(PlayWindow, StartsAtTheMenuAndDrawsIt) {
  NEEDS_WINDOW();
  fs::path shot = scratch("menu.png");
  fs::remove(shot);
  PlayRun run = play("menu", "--screenshot 1 " + shot.string() + " --quit-after 1.5");
  ASSERT_EQ(run.status, 0) << run.err;
  const df::Json* scene = run.first("scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ((*scene)["index"], 0);
  ASSERT_NE(run.first("end"), nullptr);

  Picture picture;
  ASSERT_EQ(readPng(slurp(shot), picture), "");
  ASSERT_EQ(picture.width, 540);
  ASSERT_EQ(picture.height, 960);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 960; y += 2)
    for (int x = 0; x < 540; x += 2) colours.insert(picture.at(x, y));
  EXPECT_GT(colours.size(), 4u) << "the menu picture is blank";
}

// A restart shows the run it leaves until the new one has run its first frame: never the new
// scene as it is built, with the end menu's empty card and a full power meter its start-up hides.
TEST(PlayWindow, ARestartsFirstFrameShowsTheNewRunOnly) {
  NEEDS_WINDOW();
  fs::path script = scratch("restart.script");
  std::ofstream(script) << "0 set GameController.startWait 1000\n2 call DeathMenu.Restart\n";
  std::string shots;
  for (int i = 0; i < 4; ++i)
    shots += " --screenshot " + std::to_string(2 + i / 60.0) + " " +
             scratch("restart" + std::to_string(i) + ".png").string();
  PlayRun run = play("restart", "--scene 1 --pref tutv2=1 --pref firstStart=1 --script " + script.string() + shots +
                                    " --quit-after 2.4");
  ASSERT_EQ(run.status, 0) << run.err;
  for (int i = 0; i < 4; ++i) {
    Picture picture;
    ASSERT_EQ(readPng(slurp(scratch("restart" + std::to_string(i) + ".png")), picture), "");
    // The top of the power meter: the empty meter's dark frame, not the full meter's bright fill.
    const std::uint32_t top = picture.at(34, 345);
    const int red = static_cast<int>(top >> 16), blue = static_cast<int>(top & 0xff);
    EXPECT_LT(blue - red, 60) << "a full power meter in picture " << i;
  }
}

// A landscape window: the portrait picture sits in the middle with black bars on both sides.
TEST(PlayWindow, ScriptedTiltMovesTheCharacterInTheLetterboxedPicture) {
  NEEDS_WINDOW();
  fs::path before = scratch("before.png"), after = scratch("after.png"), script = scratch("tilt.script");
  fs::remove(before);
  fs::remove(after);
  std::ofstream(script) << "0.2 snapshot before\n0.3 tilt 1\n1.6 snapshot after\n1.8 quit\n";
  PlayRun run = play("tilt", "--scene 1 --window 800x600 --script " + script.string() + " --screenshot 0.2 " +
                                 before.string() + " --screenshot 1.6 " + after.string());
  ASSERT_EQ(run.status, 0) << run.err;
  const df::Json *a = run.first("snapshot", "before"), *b = run.first("snapshot", "after");
  ASSERT_TRUE(a && b);
  float x0 = (*a)["state"]["Bird.position"][0], x1 = (*b)["state"]["Bird.position"][0];
  EXPECT_GT(x1, x0 + 1) << "a full tilt to the right should carry the character right";

  Picture p0, p1;
  ASSERT_EQ(readPng(slurp(before), p0), "");
  ASSERT_EQ(readPng(slurp(after), p1), "");
  ASSERT_EQ(p0.width, 800);
  ASSERT_EQ(p0.height, 600);
  ASSERT_EQ(p1.width, 800);
  // 600 high shows 1080x1920 at 337.5 wide: bars of about 231 pixels each side.
  std::set<std::uint32_t> bars, middle;
  long differing = 0;
  for (int y = 0; y < 600; y += 2) {
    for (int x : {0, 100, 220, 580, 700, 799}) {
      bars.insert(p0.at(x, y));
      bars.insert(p1.at(x, y));
    }
    for (int x = 240; x < 560; x += 2) {
      middle.insert(p0.at(x, y));
      differing += p0.at(x, y) != p1.at(x, y);
    }
  }
  EXPECT_EQ(bars, std::set<std::uint32_t>{0});
  EXPECT_GT(middle.size(), 8u) << "the game picture is blank";
  EXPECT_GT(differing, 100) << "nothing moved on screen";
}

// A click on the Play button of the main menu (the reference screen's (540, 810)) starts the game,
// once the age question and the consent screen have been answered in an earlier start.
TEST(PlayInputWindow, ClickingPlayInTheMenuStartsTheGame) {
  NEEDS_WINDOW();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  PlayRun run =
      play("menuclick", "--pref PolicyPopup2=1 --pref ads.ageAnswered=1 --quit-after 3.5", {click(2, 270, 405)});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<int> scenes;
  for (const df::Json& line : run.trace)
    if (line["ev"] == "scene") scenes.push_back(line["index"]);
  EXPECT_EQ(scenes, (std::vector<int>{0, 1}));
}

// A click on the pause control at the top right of a 540x960 window (the reference screen's
// (990, 100)) opens the pause screen; F12 saves what the window shows into the data folder.
TEST(PlayInputWindow, ClickingThePauseControlPausesAndF12SavesAScreenshot) {
  NEEDS_WINDOW();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  fs::path script = scratch("pause.script"), data = scratch("data");
  fs::remove_all(data);
  std::ofstream(script) << "1.2 snapshot before\n3 snapshot after\n3.4 quit\n";
  PlayRun run = play("pause", "--scene 1 --pref tutv2=1 --script " + script.string(),
                     {click(2, 495, 50), key(2.6, "F12")}, "XDG_DATA_HOME=" + data.string());
  ASSERT_EQ(run.status, 0) << run.err;
  const df::Json *a = run.first("snapshot", "before"), *b = run.first("snapshot", "after");
  ASSERT_TRUE(a && b);
  EXPECT_EQ((*a)["state"]["PauseMenu.GameIsPaused"], false);
  EXPECT_EQ((*b)["state"]["PauseMenu.GameIsPaused"], true);
  EXPECT_EQ((*b)["state"]["PauseMenu.menuHolderObj"], true);

  std::vector<fs::path> shots;
  ASSERT_TRUE(fs::is_directory(data / "deepfall" / "screenshots")) << run.err;
  for (const auto& entry : fs::directory_iterator(data / "deepfall" / "screenshots")) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  Picture picture;
  ASSERT_EQ(readPng(slurp(shots[0]), picture), "");
  EXPECT_EQ(picture.width, 540);
}

// On a first start the age question covers the menu: a click on "18 or older" (the reference
// screen's (540, 1405)) answers it through the screen the window draws, and the answer is stored.
TEST(PlayInputWindow, ClickingAnAgeAnswersTheQuestionOverTheMenu) {
  NEEDS_WINDOW();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  PlayRun run = play("age", "--quit-after 3", {click(2, 270, 702)});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<int> answers;
  for (const df::Json& line : run.trace)
    if (line["ev"] == "pref" && line.value("key", "") == "ads.ageAnswered") answers.push_back(line["value"]);
  EXPECT_EQ(answers, std::vector<int>{18});
  const df::Json* end = run.first("end");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ((*end)["state"]["serviceScreen"], nullptr);
}

// A whole visit with the keyboard alone, real key presses through the X server: the age question
// and the consent screen answered, Play, a dash each way and a hold, the pause screen and Resume, and from
// the end-of-run menu back to the main menu. Only the death comes from the script (the pursuer
// comes down), so that the run ends at a known moment.
TEST(PlayInputWindow, AWholeVisitWithTheKeyboardAlone) {
  NEEDS_WINDOW();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  fs::path script = scratch("keys.script");
  std::ofstream(script) << "8 set shake.deathStrike 1\n22 quit\n";
  PlayRun run = play(
      "keys", "--pref tutv2=1 --script " + script.string(),
      // The age question starts with no answer in focus: down twice comes to "13 to 17".
      {key(1, "Down"), key(1.2, "Down"), key(1.4, "Return"), key(1.9, "Return"), key(2.5, "Return"), key(4.5, "x"),
       key(4.9, "z"), key(5.2, "space"), key(5.5, "Escape"), key(6, "Return"), key(18, "Down"), key(18.5, "Return")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<int> scenes;
  bool aged = false, accepted = false, paused = false, resumed = false, died = false;
  int dashes = 0;
  for (const df::Json& line : run.trace) {
    if (line["ev"] == "scene") scenes.push_back(line["index"]);
    if (line["ev"] == "pref" && line["key"] == "ads.ageAnswered") aged = line["value"] == 15;  // 13 to 17
    if (line["ev"] == "pref" && line["key"] == "PolicyPopup2") accepted = line["value"] == 1;
    if (line["ev"] == "sound" && line.value("clip", "").rfind("whoosh", 0) == 0) ++dashes;
    if (line["ev"] == "active" && line["object"] == "PauseMenu" && line["value"] == true) paused = true;
    if (line["ev"] == "active" && line["object"] == "pauseCountdown" && line["value"] == true) resumed = true;
    if (line["ev"] == "active" && line["object"] == "DeathMenu" && line["value"] == true) died = true;
  }
  EXPECT_TRUE(aged);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dashes, 2);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(died);
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 0}));
}

// The window runs the game at 60 frames a second whatever the display: every frame starts 1/60 s
// of the game's real clock after the one before (the schedule may start afresh after a stall of a
// loaded machine, never more than a couple of times here), so the run is the simulator's at 60.
TEST(PlayWindow, FramesArePacedAtSixtyASecond) {
  NEEDS_WINDOW();
  fs::path script = scratch("pace.script");
  {
    std::ofstream out(script);
    for (int i = 1; i <= 25; ++i) out << i * 0.1 << " snapshot s" << i << "\n";
  }
  PlayRun run =
      play("pace", "--scene 1 --pref tutv2=1 --pref firstStart=1 --script " + script.string() + " --quit-after 2.6");
  ASSERT_EQ(run.status, 0) << run.err;
  long lastFrame = -1;
  double lastT = 0;
  int restarts = 0, snapshots = 0;
  for (const df::Json& line : run.trace) {
    const long frame = line["frame"];
    const double t = line["t"];
    snapshots += line["ev"] == "snapshot";
    if (lastFrame >= 0 && frame > lastFrame) {
      const double late = (t - lastT) - static_cast<double>(frame - lastFrame) / 60;
      if (late > 0.2) {
        ++restarts;
      } else {
        ASSERT_NEAR(late, 0, 1e-6) << "frame " << frame << " at " << t << " s";
      }
    }
    lastFrame = frame;
    lastT = t;
  }
  EXPECT_EQ(snapshots, 25);
  EXPECT_LE(restarts, 2);
  if (restarts == 0) {
    EXPECT_EQ(lastFrame, 156);  // 2.6 s of 60 frames
  }
}

TEST(PlayCommandLine, WindowOptionsReachThePlayRun) {
  CommandLine c;
  ASSERT_EQ(parseCommandLine({"--window", "720x1280", "--fullscreen", "--screenshot", "3", "b.png", "--screenshot",
                              "1.5", "a.png", "--quit-after", "4", "--trace", "t.jsonl"},
                             c),
            "");
  EXPECT_EQ(c.options.scene, 0) << "a person starts at the main menu";
  EXPECT_EQ(c.play.windowWidth, 720);
  EXPECT_EQ(c.play.windowHeight, 1280);
  EXPECT_TRUE(c.play.fullscreen);
  EXPECT_EQ(c.play.screenshots, (std::vector<std::pair<double, std::string>>{{3, "b.png"}, {1.5, "a.png"}}));
  EXPECT_EQ(c.play.quitAfter, 4);
  EXPECT_EQ(c.options.traceFile, "t.jsonl");
  ASSERT_EQ(parseCommandLine({"sim"}, c), "");
  EXPECT_EQ(c.options.scene, 1);

  EXPECT_NE(parseCommandLine({"play", "--bench-frames", "0"}, c).find("--bench-frames \"0\""), std::string::npos);
  EXPECT_NE(parseCommandLine({"sim", "--bench-frames", "10"}, c).find("unknown option"), std::string::npos);
  ASSERT_EQ(parseCommandLine({"--help"}, c), "");
  EXPECT_TRUE(c.help);
  for (const char* option :
       {"--prefs",        "--seed",  "--script",     "--window",  "--fullscreen", "--screenshot", "--quit-after",
        "--bench-frames", "--trace", "--fps",        "--seconds", "--level",      "--screen",     "--safe-area",
        "--ads",          "--bot",   "--list-calls", "--pref",    "--scene",      "--version",    "levels check"})
    EXPECT_NE(helpText().find(option), std::string::npos) << option;
}

// The pointer's touch reaches the game unless a scripted touch is under way, and a released
// pointer leaves no touch behind.
TEST(PlayInput, ScriptedTouchHidesThePointerUntilItEnds) {
  df::Engine engine({}, {});
  ScriptRunner runner(engine, 1080, 1920);
  df::Input& input = engine.input();
  auto frame = [&](std::optional<df::Touch> pointer, const ScriptCommand* command = nullptr) {
    runner.beginFrame();
    if (command) runner.apply(*command);
    runner.endFrame(pointer);
    input.beginFrame();
    if (input.touchCount() == 0) return std::string("-");
    const df::Touch& t = input.getTouch(0);
    return std::to_string(static_cast<int>(t.phase)) + "@" + std::to_string(static_cast<int>(t.position.x));
  };
  df::Touch mouse{{100, 200}, df::TouchPhase::Began, 0};
  ScriptCommand tap;
  tap.kind = ScriptCommand::Kind::Tap;
  tap.x = 500;
  tap.y = 600;
  EXPECT_EQ(frame(mouse), "0@100");
  EXPECT_EQ(frame(df::Touch{{100, 200}, df::TouchPhase::Stationary, 0}, &tap), "0@500");
  EXPECT_EQ(frame(df::Touch{{100, 200}, df::TouchPhase::Stationary, 0}), "3@500");
  EXPECT_EQ(frame(df::Touch{{120, 200}, df::TouchPhase::Ended, 0}), "3@120");
  EXPECT_EQ(frame(std::nullopt), "-");
}

// Escape pauses as the pause control does, a second Escape resumes as the resume control does;
// a window taken away pauses the game, which stays paused when the window is back. The moments
// leave a second or more for a slow (sanitized) start between the keys and the snapshots.
TEST(PlayInputWindow, EscapeTogglesThePauseAndAHiddenWindowPauses) {
  NEEDS_WINDOW();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  fs::path script = scratch("escape.script");
  std::ofstream(script) << "3.5 snapshot paused\n6.5 snapshot resuming\n11 snapshot running\n14 snapshot hidden\n"
                           "16.5 snapshot back\n16.8 quit\n";
  PlayRun run = play("escape", "--scene 1 --pref tutv2=1 --pref firstStart=1 --script " + script.string(),
                     {key(2, "Escape"), key(5, "Escape"), {12, "windowunmap $window"}, {15, "windowmap $window"}});
  ASSERT_EQ(run.status, 0) << run.err;
  auto state = [&](const char* label) -> const df::Json& {
    const df::Json* line = run.first("snapshot", label);
    EXPECT_TRUE(line) << label;
    static const df::Json none = df::Json::object();
    return line ? (*line)["state"] : none;
  };
  EXPECT_EQ(state("paused")["PauseMenu.GameIsPaused"], true);
  EXPECT_EQ(state("paused")["PauseMenu.menuHolderObj"], true);
  EXPECT_EQ(state("resuming")["PauseMenu.menuHolderObj"], false);
  EXPECT_EQ(state("resuming")["PauseMenu.pauseCountdown"], true);
  EXPECT_EQ(state("running")["PauseMenu.GameIsPaused"], false);
  EXPECT_EQ(state("hidden")["PauseMenu.GameIsPaused"], true);
  EXPECT_EQ(state("back")["PauseMenu.GameIsPaused"], true);
  EXPECT_EQ(state("back")["PauseMenu.menuHolderObj"], true);
}

// A mouse swipe that rests before its release still dashes: on a mouse the swipe counts from
// the press.
TEST(PlayInputWindow, AMouseSwipeThatRestsStillDashes) {
  NEEDS_WINDOW();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  PlayRun run = play("mousedash", "--scene 1 --pref tutv2=1 --pref firstStart=1 --quit-after 4",
                     {{2, "mousemove --window $window 200 600 mousedown 1"},
                      {2.1, "mousemove --window $window 260 600"},
                      {2.2, "mousemove --window $window 330 600"},
                      {2.7, "mouseup 1"}});
  ASSERT_EQ(run.status, 0) << run.err;
  bool dashed = false;
  for (const df::Json& line : run.trace)
    if (line["ev"] == "sound" && line.value("clip", "").rfind("whoosh", 0) == 0) dashed = true;
  EXPECT_TRUE(dashed);
}

// With no display at all the window cannot open: one line says so, and the game exits 1.
TEST(PlayWindow, NoDisplayIsOneClearError) {
#ifndef DEEPFALL_HAS_SDL
  GTEST_SKIP() << "built without the window";
#endif
  fs::path err = scratch("nodisplay.err");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(DEEPFALL_BINARY) +
                        " play --prefs " + scratch("nodisplay.prefs").string() + " --quit-after 1 >/dev/null 2>" +
                        err.string();
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::string text = slurp(err);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("no display"), std::string::npos) << text;
}

// Under the green light of the second hell the world turns green, the character does not: the
// brightest pixel of its body stays near white.
TEST(PlayWindow, TheCharacterKeepsItsColoursUnderTheHellLight) {
  NEEDS_WINDOW();
  fs::path shot = scratch("hell.png"), script = scratch("hell.script");
  fs::remove(shot);
  std::ofstream(script) << "0.2 set Bird.dashCool 1\n5 set GameController.chosenScene 5\n"
                           "5 set GameController.sceneInterval 0\n12.5 snapshot shot\n12.7 quit\n";
  PlayRun run = play("hell", "--scene 1 --pref tutv2=1 --pref firstStart=1 --script " + script.string() +
                                 " --screenshot 12.5 " + shot.string());
  ASSERT_EQ(run.status, 0) << run.err;
  const df::Json* at = run.first("snapshot", "shot");
  ASSERT_TRUE(at);
  const df::Json& state = (*at)["state"];
  ASSERT_EQ(state["GameController.scene"], 5);
  ASSERT_GT(state["Light.intensity"].get<float>(), 1.0f);
  // From the world to the 540x960 window: half the reference screen's pixels.
  float size = state["Camera.orthographicSize"], ppu = 1920 / (2 * size);
  float cx = state["Camera.position"][0], cy = state["Camera.position"][1];
  float bx = state["Bird.position"][0], by = state["Bird.position"][1];
  int px = static_cast<int>((540 + (bx - cx) * ppu) / 2), py = static_cast<int>((960 - (by - cy) * ppu) / 2);
  Picture p;
  ASSERT_EQ(readPng(slurp(shot), p), "");
  int r = 0, g = 0, b = 0;
  for (int y = py - 10; y <= py + 10; ++y)
    for (int x = px - 10; x <= px + 10; ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      std::uint32_t c = p.at(x, y);
      int cr = static_cast<int>(c >> 16), cg = static_cast<int>(c >> 8 & 255), cb = static_cast<int>(c & 255);
      if (cr + cg + cb > r + g + b) r = cr, g = cg, b = cb;
    }
  EXPECT_GT(r + g + b, 600) << "no light body at the character's place";
  EXPECT_LT(g - std::max(r, b), 40) << "the character turned green: " << r << " " << g << " " << b;
}

// What the desktop sees of the window: its class is the menu entry's StartupWMClass, so a dock
// puts the running game under its entry, and its icon is the menu's painted one, pixel for pixel.
TEST(PlayWindow, TheDesktopMatchesTheWindowToItsMenuEntryAndShowsItsIcon) {
  NEEDS_WINDOW();
  if (std::system("command -v xprop >/dev/null 2>&1") != 0) GTEST_SKIP() << "xprop is missing";
  fs::path props = scratch("props.txt");
  fs::remove(props);
  std::string inside = std::string(DEEPFALL_BINARY) + " play --prefs " + scratch("props.prefs").string() +
                       " --quit-after 3 >/dev/null 2>&1 & window=$(xdotool search --sync --name Deepfall | head -1);"
                       " xprop -notype -id $window WM_CLASS 32c _NET_WM_ICON >" +
                       props.string() + "; wait";
  std::string command =
      "env -u SDL_VIDEO_X11_WMCLASS SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 "
      "LSAN_OPTIONS=suppressions=" DEEPFALL_LSAN_SUPPRESSIONS " xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '" +
      inside + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string text = slurp(props);

  std::string entry = slurp(fs::path(DEEPFALL_SOURCE_DIR) / "packaging" / "game.deepfall.Deepfall.desktop");
  std::size_t at = entry.find("StartupWMClass=");
  ASSERT_NE(at, std::string::npos);
  std::string wmClass = entry.substr(at + 15, entry.find('\n', at) - at - 15);
  EXPECT_NE(text.find("WM_CLASS = \"" + wmClass + "\", \"" + wmClass + "\""), std::string::npos) << text;

  // _NET_WM_ICON: width, height, then each pixel as 0xAARRGGBB.
  at = text.find("_NET_WM_ICON = ");
  ASSERT_NE(at, std::string::npos) << text;
  std::istringstream numbers(text.substr(at + 15));
  std::vector<std::uint32_t> icon;
  for (std::string n; std::getline(numbers, n, ',') && icon.size() < 2 + 128 * 128;)
    icon.push_back(static_cast<std::uint32_t>(std::stoul(n)));
  ASSERT_EQ(icon.size(), 2u + 128 * 128);
  ASSERT_EQ(icon[0], 128u);
  ASSERT_EQ(icon[1], 128u);
  const df::Sprite painted = gameIcon(128);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < painted.pixels.size(); ++i) {
    const std::uint32_t rgba = painted.pixels[i];
    // Transparent pixels carry no colour worth comparing.
    if ((rgba & 255) == 0 ? (icon[2 + i] >> 24) != 0 : icon[2 + i] != ((rgba & 255) << 24 | rgba >> 8)) ++differing;
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace deepfall
