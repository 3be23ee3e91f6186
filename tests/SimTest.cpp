/*
 * Checks the simulator at three levels: the parsers for the command line and for scripts, whole
 * runs held in memory, and the built program started through a shell. The run tests go through
 * runSim, which parses a script against a small two-scene registry, steps a Simulation, gathers
 * its JSON trace lines and copies out what the Probe component recorded. A test then compares the
 * trace, whose last line carries the end state, or the probe's lists, which hold one entry per
 * frame. The usual run has ten frames a second, so a command at 0.5 falls in frame 5.
 * Settings::difficulty and the temporary files outlive a single run, so the tests that use them
 * reset or overwrite them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/interface/HoldButton.h"
#include "platform/presentation/Camera.h"
#include "platform/services/Resources.h"

namespace deepfall {
namespace {

// A component that lays open a few fields and writes down what it sees of the input each frame.
class Probe : public df::Component {
 public:
  using Component::Component;
  // This name is the part before the dot when a script or a snapshot speaks of a field, as in
  // "Probe.count"; the part after it comes from the field table.
  const char* className() const override { return "Probe"; }

  bool flag = false;
  int count = 0;
  float speed = 1.5f;
  std::string label = "start";
  df::Vec2 point{1, 2};
  // Goes up once per update, so its value in a snapshot or end state tells how many frames had run
  // by then. Many tests rest on it to prove where a run stopped.
  int ticks = 0;
  bool drawEachFrame = false;  // logs a draw of the game's generator every frame

  std::vector<std::string> touches;   // per frame: "began 10,20" or "-"
  std::vector<float> tilts;           // per frame
  std::vector<std::string> keyDowns;  // "a@3": key a went down in frame 3

  std::string level;                 // the level text as the scene found it; empty when there is none
  df::GameObject* holder = nullptr;  // the hold control's object, in the game scene only

  // The table is static and so built once for all probes; it holds pointers to members, not
  // values, and each read or write goes to the probe at hand. The holder is marked optional
  // because the menu scene leaves it null.
  const df::FieldTable& fields() const override {
    static const df::FieldTable table{
        {"flag", &Probe::flag},   {"count", &Probe::count},
        {"speed", &Probe::speed}, {"label", &Probe::label},
        {"point", &Probe::point}, {"ticks", &Probe::ticks},
        {"level", &Probe::level}, {"holder", &Probe::holder, df::Need::Optional},
    };
    return table;
  }

  // A missing "lvl1" text becomes an empty string, so a scene without a level still starts and the
  // field still shows up in snapshots.
  void onCreate() override { level = engine().resources().text("lvl1").value_or(""); }

  // Adds exactly one entry to touches and one to tilts per update, so an index in those lists is
  // the frame number. Key presses are sparse and carry their frame in the text instead.
  void onUpdate() override {
    ++ticks;
    df::Input& in = engine().input();
    // Indexed by the numeric value of the touch phase, so the order of these words must stay that
    // of the enum. A reordering would compile and log the wrong phase.
    static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
    // A frame without a touch still pushes a "-"; skipping it would shift all later entries away
    // from their frames. Only the first touch is written down when there are several.
    if (in.touchCount() == 0) {
      touches.push_back("-");
    } else {
      const df::Touch& t = in.getTouch(0);
      std::ostringstream s;
      s << phases[static_cast<int>(t.phase)] << " " << t.position.x << "," << t.position.y;
      touches.push_back(s.str());
    }
    tilts.push_back(in.acceleration().x);
    // The frame count already reads 1 during the first update, so one is taken off to number
    // frames from 0: a key sent at time 0 is logged as "a@0".
    long frame = time().frameCount - 1;
    // Only these five keys are watched, and in this order, so two keys that go down in the same
    // frame are listed alphabetically, whatever order the script gave them.
    for (const char* k : {"a", "b", "c", "d", "e"})
      if (in.keyDown(k)) keyDowns.push_back(std::string(k) + "@" + std::to_string(frame));
    // Puts the drawn number into the trace, so one draw more or fewer taken from the game's
    // generator anywhere else changes the lines that follow. The tests on repeatability and on
    // snapshots depend on that.
    if (drawEachFrame) engine().log().write("draw " + std::to_string(engine().random().range(0, 1000000)));
  }
};

// A component shown under a class name of our choosing, with one field.
class Named : public df::Component {
 public:
  // Keeps the pointer and not a copy of the text, so the name must outlive the component. The
  // string literals used in the registry do.
  Named(df::GameObject& owner, const char* name) : Component(owner), name_(name) {}
  const char* className() const override { return name_; }
  const df::FieldTable& fields() const override {
    static const df::FieldTable table{{"x", &Named::x}};
    return table;
  }
  int x = 3;

 private:
  const char* name_;
};

// A static field of the game, reset by each test that writes it.
struct Settings {
  // Lives for the whole process and not for one simulation, so a value written by a script would
  // leak into later tests unless it is put back to 0.
  static inline int difficulty = 0;
};

// Returns the first probe in the active scene, or null when there is none. It dereferences the
// active scene, so a caller must know that a scene is loaded.
Probe* probeOf(df::Engine& engine) {
  for (df::Component* c : engine.activeScene()->components())
    if (auto* p = dynamic_cast<Probe*>(c)) return p;
  return nullptr;
}

// Builds a fresh registry with a bare menu, scene 0, and a game scene, scene 1, whose objects each
// serve some check on snapshots or scripts. With draws set, the game scene's probe logs a random
// draw per frame; the menu's probe never does.
df::GameRegistry testRegistry(bool draws = false) {
  df::GameRegistry r;
  r.scenes.push_back({0, "Menu", [](df::Scene& s) { s.create("menu").add<Probe>(); }});
  r.scenes.push_back({1, "Game", [draws](df::Scene& s) {
                        Probe& probe = s.create("probe").add<Probe>();
                        probe.drawEachFrame = draws;
                        df::GameObject& holder = s.create("holder");
                        // The address stays good as long as the scene owns the object. Only the
                        // pointer's presence reaches the state: snapshots show it as true, and a
                        // script may not write it.
                        probe.holder = &holder;
                        auto& hold = holder.add<df::HoldButton>();
                        // The script's "hold down" and "hold up" become visible through the
                        // probe's flag. The callbacks capture the probe by reference, which works
                        // because probe and button belong to the same scene.
                        hold.onPress = [&probe] { probe.flag = true; };
                        hold.onRelease = [&probe] { probe.flag = false; };
                        df::GameObject& cam = s.create("Main Camera");
                        cam.transform().localPosition = {0, -3, -10};
                        cam.add<df::Camera>().orthographicSize = 7;
                        // The parent stands 10 up and the bird at (1, 2) inside it, so the bird's
                        // world position is (1, 12, 0) and its local one (1, 2, 0). With the
                        // parent at the origin a snapshot that mixed the two up would go
                        // unnoticed.
                        df::GameObject& rig = s.create("rig");
                        rig.transform().localPosition = {0, 10, 0};
                        df::GameObject& bird = s.create("bird", "Player", &rig);
                        bird.transform().localPosition = {1, 2, 0};
                        bird.add<Named>("Bird");
                        // Two live components share one class name on purpose: "Twin.x" is then
                        // ambiguous, so snapshots leave it out and a set on it is refused, while
                        // the single "Bird.x" works.
                        s.create("twin1").add<Named>("Twin");
                        s.create("twin2").add<Named>("Twin");
                        s.create("rock1", "Rock");
                        s.create("rock2", "Rock");
                        // The inactive rock is there to show that tag counts take in active
                        // objects only: three rocks exist and "count.Rock" is 2.
                        s.create("rock3", "Rock").setActive(false);
                      }});
  // A bound operation answers with an empty string for success and with a message for refusal, and
  // the message ends the run. Signs and fractions are refused too, because only the digits 0 to 9
  // pass.
  r.calls["Probe.Poke"] = [](df::Engine& e, const std::vector<std::string>& args) -> std::string {
    if (args.size() != 1 || args[0].find_first_not_of("0123456789") != std::string::npos)
      return "Poke takes one whole number";
    // The lookup is not checked for null; it relies on both scenes of this registry creating a
    // probe.
    probeOf(e)->count += std::stoi(args[0]);
    return "";
  };
  // Hands out the address of the static, so a script's set changes the variable itself and the
  // test can read it back directly.
  r.statics = {{"Settings.difficulty", [] { return &Settings::difficulty; }}};
  // Snapshots count these tags even in a scene that has no such objects, which is why the menu
  // reports 0 rocks rather than no entry.
  r.tags = {"Rock", "Player"};
  return r;
}

// Ten frames a second for one second gives frames 0 to 9, starting at 0.0 to 0.9. Many expected
// numbers below, such as 10 ticks at the end, follow from these two values.
SimOptions shortRun() {
  SimOptions o;
  o.fps = 10;
  o.seconds = 1;
  return o;
}

// Holds copies only, so it stays usable after the simulation is gone. Status 2 stands for bad
// input, and lines is empty when the run never got as far as a trace.
struct RunResult {
  int status = 0;
  std::string error;
  std::vector<std::string> lines;
  std::vector<std::string> touches;
  std::vector<float> tilts;
  std::vector<std::string> keyDowns;

  // An index past the last line throws, which fails the test instead of reading out of bounds.
  df::Json json(std::size_t i) const { return df::Json::parse(lines.at(i)); }
  // Relies on the end event being the last trace line; call it only on a result that has lines, as
  // back() on an empty list is undefined.
  df::Json endState() const { return df::Json::parse(lines.back())["state"]; }
  std::vector<df::Json> withEv(const std::string& ev) const {
    std::vector<df::Json> found;
    for (const auto& l : lines)
      if (auto j = df::Json::parse(l); j["ev"] == ev) found.push_back(j);
    return found;
  }
};

// Input can fail at three points, all reported through status and error: the script does not
// parse, the simulation cannot be set up, or a command is refused during the run. The first two
// return before any frame runs; the third still leaves a trace to inspect.
RunResult runSim(const std::string& scriptText, SimOptions options = shortRun(), bool draws = false) {
  RunResult r;
  Script script;
  if (std::string e = Script::parse(scriptText, testRegistry(draws), script); !e.empty()) {
    r.status = 2;
    r.error = e;
    return r;
  }
  // The callback writes into the local result by reference. The result is declared before the
  // simulation and therefore outlives it, including lines written while the simulation is being
  // built.
  Simulation sim(options, testRegistry(draws), script, [&r](const std::string& line) { r.lines.push_back(line); });
  if (sim.failed()) {
    r.status = 2;
    r.error = sim.error();
    return r;
  }
  r.status = sim.run();
  r.error = sim.error();
  // The scene is tested first because probeOf dereferences it. The lists are copied here since the
  // probe belongs to the simulation, which is destroyed on return.
  if (df::Scene* s = sim.engine().activeScene(); s && probeOf(sim.engine())) {
    Probe* p = probeOf(sim.engine());
    r.touches = p->touches;
    r.tilts = p->tilts;
    r.keyDowns = p->keyDowns;
  }
  return r;
}

// The process id in the directory name keeps test programs running at the same time apart. Within
// one process the same name is overwritten, so a caller must finish with a file before asking for
// that name again.
std::filesystem::path tempFile(const std::string& name, const std::string& content) {
  auto dir = std::filesystem::temp_directory_path() / ("deepfall-simtest-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before its path is returned.
  std::ofstream(path) << content;
  return path;
}

// ---- command line ----

TEST(SimCommandLine, ReadsEveryOptionAndKeepsDefaultsOtherwise) {
  CommandLine c;
  // With the command alone, the values below are the defaults. They matter beyond this test, since
  // other cases, such as the safe area held against 1080x1920, rest on them.
  ASSERT_EQ(parseCommandLine({"sim"}, c), "");
  EXPECT_EQ(c.mode, CommandLine::Mode::Sim);
  EXPECT_EQ(c.options.seed, 1u);
  EXPECT_EQ(c.options.fps, 60);
  EXPECT_EQ(c.options.seconds, 60);
  EXPECT_EQ(c.options.scene, 1);
  EXPECT_FALSE(c.options.prefsFile || c.options.levelFile || c.options.scriptFile || c.options.traceFile ||
               c.options.safeArea);
  EXPECT_EQ(c.options.screenWidth, 1080);
  EXPECT_EQ(c.options.screenHeight, 1920);
  EXPECT_TRUE(c.options.adsOk);
  EXPECT_EQ(c.options.bot, "none");

  ASSERT_EQ(parseCommandLine({"sim",
                              "--seed",
                              "18446744073709551615",
                              "--fps",
                              "1000",
                              "--seconds",
                              "0.5",
                              "--scene",
                              "0",
                              "--prefs",
                              "p.json",
                              "--pref",
                              "hi=-2147483648",
                              "--pref",
                              "b=7",
                              "--level",
                              "l.json",
                              "--script",
                              "-",
                              "--trace",
                              "t.jsonl",
                              "--screen",
                              "720x1280",
                              "--safe-area",
                              "0,40,720,1200",
                              "--ads",
                              "fail",
                              "--bot",
                              "wobble",
                              "--list-calls"},
                             c),
            "");
  // The largest unsigned 64-bit number, 2^64 - 1, which a parser going through a signed or
  // floating type would not keep exactly.
  EXPECT_EQ(c.options.seed, 18446744073709551615u);
  EXPECT_EQ(c.options.fps, 1000);
  EXPECT_EQ(c.options.seconds, 0.5);
  EXPECT_EQ(c.options.scene, 0);
  EXPECT_EQ(c.options.prefsFile, "p.json");
  // A repeated --pref adds to the list in the order given rather than replacing the last one. The
  // first value is the lowest 32-bit int, the edge of what is allowed.
  EXPECT_EQ(c.options.prefs, (std::vector<std::pair<std::string, int>>{{"hi", -2147483648}, {"b", 7}}));
  EXPECT_EQ(c.options.levelFile, "l.json");
  EXPECT_EQ(c.options.scriptFile, "-");
  EXPECT_EQ(c.options.traceFile, "t.jsonl");
  EXPECT_EQ(c.options.screenWidth, 720);
  EXPECT_EQ(c.options.screenHeight, 1280);
  // The area must fit the screen given in the same command: 40 + 1200 = 1240 is within 1280, so it
  // is accepted, and the test stops here if it is absent, before it is dereferenced.
  ASSERT_TRUE(c.options.safeArea);
  EXPECT_EQ(c.options.safeArea->y, 40);
  EXPECT_EQ(c.options.safeArea->height, 1200);
  EXPECT_FALSE(c.options.adsOk);
  EXPECT_EQ(c.options.bot, "wobble");
  EXPECT_TRUE(c.listCalls);
}

TEST(SimCommandLine, RejectsEveryBadArgumentNamingOptionAndValue) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Several cases sit one step past a limit: 1001 fps, a seed of 2^64, a preference of 2^31. The
  // safe area 10,10,600,600 would fit the default screen but reaches 610 on the 500x500 one given
  // after it, so the check has to wait until all options are read.
  const Case cases[] = {
      {{"sim", "--fsp", "3"}, "unknown option \"--fsp\""},
      {{"sim", "stray"}, "unexpected argument \"stray\""},
      {{"sim", "--fps"}, "--fps needs a value"},
      {{"sim", "--fps", "abc"}, "--fps \"abc\": not a whole number"},
      {{"sim", "--fps", "0"}, "--fps \"0\": out of range"},
      {{"sim", "--fps", "1001"}, "--fps \"1001\": out of range"},
      {{"sim", "--fps", "30.5"}, "--fps \"30.5\""},
      {{"sim", "--seed", "-1"}, "--seed \"-1\""},
      {{"sim", "--seed", "18446744073709551616"}, "--seed \"18446744073709551616\""},
      {{"sim", "--seconds", "-0.5"}, "--seconds \"-0.5\": must be 0 seconds or more"},
      {{"sim", "--seconds", "inf"}, "--seconds \"inf\": not a finite number"},
      {{"sim", "--seconds", "nan"}, "--seconds \"nan\""},
      {{"sim", "--seconds", "1e999"}, "--seconds \"1e999\""},
      {{"sim", "--scene", "2"}, "--scene \"2\": must be 0"},
      {{"sim", "--screen", "1080"}, "--screen \"1080\": must be WxH"},
      {{"sim", "--screen", "0x100"}, "--screen \"0x100\""},
      {{"sim", "--screen", "10x-5"}, "--screen \"10x-5\""},
      {{"sim", "--safe-area", "0,0,100"}, "--safe-area \"0,0,100\": must be X,Y,W,H"},
      {{"sim", "--safe-area", "0,0,1081,1920"}, "--safe-area \"0,0,1081,1920\": must lie inside the 1080x1920"},
      {{"sim", "--safe-area", "-1,0,10,10"}, "--safe-area \"-1,0,10,10\": must lie inside"},
      {{"sim", "--safe-area", "10,10,600,600", "--screen", "500x500"}, "inside the 500x500 screen"},
      {{"sim", "--safe-area", "0,0,0,10"}, "--safe-area \"0,0,0,10\": the width and height must be positive"},
      {{"sim", "--pref", "score"}, "--pref \"score\": must be KEY=INT"},
      {{"sim", "--pref", "=3"}, "--pref \"=3\": must be KEY=INT"},
      {{"sim", "--pref", "score=2147483648"}, "--pref \"score=2147483648\": the value must be a 32-bit"},
      {{"sim", "--pref", "score=1.5"}, "--pref \"score=1.5\""},
      {{"sim", "--ads", "maybe"}, "--ads \"maybe\": must be ok or fail"},
      {{"sim", "--bot", "chess"}, "--bot \"chess\": unknown bot (known: none, wobble, survivor)"},
      {{"sim", "--window", "800x600"}, "unknown option \"--window\" for deepfall sim"},
      {{"play", "--fps", "30"}, "unknown option \"--fps\" for deepfall play"},
      {{"play", "--window", "800"}, "--window \"800\": must be WxH"},
      {{"play", "--screenshot", "1"}, "--screenshot needs 2 values"},
      {{"play", "--screenshot", "-1", "a.png"}, "--screenshot \"-1\""},
      {{"--quit-after", "0"}, "--quit-after \"0\""},
      {{"simulate"}, "unknown command \"simulate\""},
      {{"sim", "--dialogs=yes"}, "--dialogs takes no value (given \"yes\")"},
      {{"play", "--fullscreen="}, "--fullscreen takes no value"},
      {{"sim", "--fps="}, "--fps \"\": not a whole number"},
  };
  for (const Case& c : cases) {
    CommandLine out;
    // The expected text need only occur somewhere in the error, so a case may quote just the
    // option and its value and leave the rest of the wording free.
    std::string error = parseCommandLine(c.args, out);
    EXPECT_NE(error.find(c.message), std::string::npos) << "args: " << c.args.back() << "\nerror: " << error;
    // The program prints the error as a single line on stderr, so no message may contain a line
    // break of its own.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// `--option=value` is `--option value`, for every option of every command; the value keeps its own
// '=' signs.
TEST(SimCommandLine, TakesValuesAfterAnEqualsSign) {
  CommandLine apart, joined;
  ASSERT_EQ(parseCommandLine({"sim", "--seed", "5", "--pref", "a=3", "--screen", "720x1280", "--bot", "wobble"}, apart),
            "");
  // Only the first '=' parts option from value: "--pref=a=3" becomes "--pref" and "a=3", which
  // then splits again into key and number.
  ASSERT_EQ(parseCommandLine({"sim", "--seed=5", "--pref=a=3", "--screen=720x1280", "--bot=wobble"}, joined), "");
  EXPECT_EQ(joined.options.seed, apart.options.seed);
  EXPECT_EQ(joined.options.prefs, apart.options.prefs);
  EXPECT_EQ(joined.options.screenWidth, 720);
  EXPECT_EQ(joined.options.bot, "wobble");
  // An option with two values takes the first from behind the '=' and the second from the next
  // argument, here 2 and "a.png".
  ASSERT_EQ(parseCommandLine({"play", "--screenshot=2", "a.png", "--window=720x1280"}, joined), "");
  EXPECT_EQ(joined.play.screenshots, (std::vector<std::pair<double, std::string>>{{2, "a.png"}}));

  // Tries the splitting step on its own: a plain word such as "file" stays as it is, and
  // "--prefs=p=q.json" gives the value "p=q.json".
  std::vector<std::string> args{"--prefs=p=q.json", "file", "--quit-after=3"};
  ASSERT_EQ(splitOptionValues(args, {}), "");
  EXPECT_EQ(args, (std::vector<std::string>{"--prefs", "p=q.json", "file", "--quit-after", "3"}));
}

// Every command answers --help with its own text, wherever it stands, and nothing else asks for help.
TEST(SimCommandLine, EveryCommandHasItsHelp) {
  struct Case {
    std::vector<std::string> args;
    const char* begins;
  };
  const Case cases[] = {
      {{"--help"}, "deepfall: a portrait arcade game."},
      {{"help"}, "deepfall: a portrait arcade game."},
      {{"--seed", "3", "-h"}, "deepfall: a portrait arcade game."},
      {{"play", "--help"}, "deepfall [play] [OPTIONS]"},
      {{"sim", "--seed=3", "--help"}, "deepfall sim [OPTIONS]"},
      {{"levels", "check", "--help"}, "deepfall levels check FILE"},
      {{"levels", "rules", "--help"}, "deepfall levels check FILE"},
      {{"gallery", "--help"}, "deepfall gallery WxH DIR"},
      {{"replays", "--help"}, "deepfall replays [OPTIONS]"},
      {{"replay", "a.dfreplay", "--help"}, "deepfall replay [FILE] [OPTIONS]"},
      {{"verify", "--help"}, "deepfall verify FILE..."},
  };
  for (const Case& c : cases) {
    std::optional<std::string> help = askedHelp(c.args);
    // Stops the test before the dereference below when no help came back.
    ASSERT_TRUE(help) << c.args.front();
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // and lets the rest of the help text change freely.
    EXPECT_EQ(help->rfind(c.begins, 0), 0u) << c.args.front() << ":\n" << *help;
  }
  EXPECT_FALSE(askedHelp({"verify", "a.dfreplay"}));
  EXPECT_FALSE(askedHelp({"sim", "--seed", "3"}));
  // The argument must match as a whole; one that merely begins with "--help" does not count.
  EXPECT_FALSE(askedHelp({"--help-me"}));
  EXPECT_FALSE(askedHelp({}));
}

TEST(SimCommandLine, PlayIsTheDefaultAndTakesItsWindowOptions) {
  CommandLine c;
  // No arguments at all, or options with no command word before them as in the next call, both
  // mean play.
  ASSERT_EQ(parseCommandLine({}, c), "");
  EXPECT_EQ(c.mode, CommandLine::Mode::Play);
  ASSERT_EQ(parseCommandLine({"--seed", "5", "--window", "540x960", "--fullscreen", "--screenshot", "2.5", "a.png",
                              "--screenshot", "3", "b.png", "--quit-after", "4", "--pref", "x=1"},
                             c),
            "");
  EXPECT_EQ(c.mode, CommandLine::Mode::Play);
  EXPECT_EQ(c.options.seed, 5u);
  ASSERT_EQ(parseCommandLine({"play", "--scene", "0", "--script", "s.txt", "--prefs", "p"}, c), "");
  EXPECT_EQ(c.options.scene, 0);
}

// ---- script ----

TEST(SimScript, RejectsBadLinesWithTheirNumber) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"0 tilt 1\n\n# fine\n1 tlt 3\n", "script line 4: unknown command \"tlt\""},
      {"x tilt 1", "script line 1: the time \"x\""},
      {"-1 tilt 1", "script line 1: the time \"-1\" is before the start"},
      {"inf tilt 1", "script line 1: the time \"inf\""},
      {"2", "script line 1: a command must follow the time"},
      {"1 tilt", "script line 1: tilt takes one value"},
      {"1 tilt 1 2", "script line 1: tilt takes one value"},
      {"1 tilt left", "script line 1: tilt: \"left\" is not a number"},
      {"1 touch pressed 1 2", "script line 1: touch: unknown phase \"pressed\""},
      {"1 touch began 1", "script line 1: touch takes a phase and a position"},
      {"1 touch began 1 y", "script line 1: touch: \"y\" is not a number"},
      {"1 tap 5", "script line 1: tap takes a position"},
      {"1 swipe", "script line 1: swipe takes one or two values"},
      {"1 swipe 1 2 3", "script line 1: swipe takes one or two values"},
      {"1 hold sideways", "script line 1: hold: \"sideways\" must be down or up"},
      {"1 call", "script line 1: call takes an operation"},
      {"1 call Probe.Kick", "script line 1: call: unknown operation \"Probe.Kick\""},
      {"1 key space", "script line 1: key takes a key name and down|up"},
      {"1 key space pressed", "script line 1: key: \"pressed\" must be down or up"},
      {"1 set Probe.count", "script line 1: set takes a field and a value"},
      {"1 set count 3", "script line 1: set: \"count\" is not of the form Class.field"},
      {"1 set Probe. 3", "script line 1: set: \"Probe.\" is not of the form Class.field"},
      {"1 ads banner ok", "script line 1: ads: unknown knob \"banner\""},
      {"1 ads init ready", "script line 1: ads: \"ready\" must be ok or fail"},
      {"1 ads rewarded ok", "script line 1: ads: \"ok\" must be ready or notready"},
      {"1 ads init", "script line 1: ads takes a knob and a value"},
      {"1 ads rewarded-seconds soon", "script line 1: ads: \"soon\" is not a number"},
      {"1 ads rewarded-seconds -1", "script line 1: ads: rewarded-seconds \"-1\" is below 0"},
      {"1 quit now", "script line 1: quit takes no values"},
  };
  for (const Case& c : cases) {
    Script s;
    std::string error = Script::parse(c.text, testRegistry(), s);
    EXPECT_NE(error.find(c.message), std::string::npos) << "script: " << c.text << "\nerror: " << error;
  }
}

TEST(SimScript, ReadsArgumentsAndOrdersByTimeThenLine) {
  Script s;
  // Mixes the awkward forms: a double space inside a label is kept, the comment after it and the
  // space before that are dropped, a carriage return at the line end is no part of the value, and
  // a line with only a comment gives no command.
  ASSERT_EQ(Script::parse("2 snapshot after  the jump # why\n"
                          "1 key anyKeyName down\n"
                          "\t# only a comment\n"
                          "1.0 set Probe.label two words\r\n"
                          "0.5 call Probe.Poke 3\n"
                          "1 swipe -40\n"
                          "2 snapshot\n",
                          testRegistry(), s),
            "");
  const auto& c = s.commands();
  ASSERT_EQ(c.size(), 6u);
  std::vector<int> lines;
  for (const auto& cmd : c) lines.push_back(cmd.line);
  EXPECT_EQ(lines, (std::vector<int>{5, 2, 4, 6, 1, 7}));
  EXPECT_EQ(c[0].args, (std::vector<std::string>{"3"}));
  EXPECT_EQ(c[1].name, "anyKeyName");
  EXPECT_EQ(c[2].value, "two words");
  EXPECT_EQ(c[3].x, -40);
  // A swipe with one value is horizontal, so the second distance is 0.
  EXPECT_EQ(c[3].y, 0);
  EXPECT_EQ(c[4].name, "after  the jump");
  EXPECT_EQ(c[5].name, "");
}

// ---- running ----

TEST(SimTiming, CommandsApplyAtTheFirstFrameAtOrAfterTheirTime) {
  // fps 10: frame n starts at n / 10. Summing 0.1 per frame would put 1.0 one frame late.
  RunResult r = runSim("1.0 key d down\n0.25 key b down\n0 key a down\n0.3 key c down\n0.95 key e down\n", [] {
    SimOptions o = shortRun();
    // One second would end with frame 9, before the commands at 0.95 and 1.0 fall due in frame 10.
    o.seconds = 1.2;
    return o;
  }());
  ASSERT_EQ(r.status, 0) << r.error;
  // Frame 2 starts at 0.2, too early for 0.25, so b waits for frame 3 at 0.3 and goes down
  // together with c. In the same way e, due at 0.95, lands in frame 10 beside d.
  EXPECT_EQ(r.keyDowns, (std::vector<std::string>{"a@0", "b@3", "c@3", "d@10", "e@10"}));
  EXPECT_EQ(r.touches.size(), 12u);  // frames 0..11: 11 / 10 < 1.2
}

TEST(SimTiming, SameTimeAppliesInTheOrderWritten) {
  RunResult r = runSim("0.5 set Probe.count 5\n0.3 set Probe.count 9\n0.5 set Probe.count 7\n");
  ASSERT_EQ(r.status, 0) << r.error;
  // Sorted by time the writes are 9, 5, 7: the one at 0.3 goes first though written second, and of
  // the two at 0.5 the later line wins.
  EXPECT_EQ(r.endState()["Probe.count"], 7);
}

TEST(SimInput, TouchTapAndSwipeFrameByFrame) {
  struct Case {
    std::string script;
    std::vector<std::string> frames;  // what the probe sees in frames 0..5
  };
  // A tap or swipe fills two frames, "began" and then "ended", and leaves no touch after that. A
  // touch that was begun by hand reads "stationary" in frames without a command until it is ended.
  // The swipe of 300 -50 ends at 540 + 300 = 840 and 960 - 50 = 910.
  const Case cases[] = {
      {"0.1 tap 10 20", {"-", "began 10,20", "ended 10,20", "-", "-", "-"}},
      {"0.1 touch began 5 6\n0.3 touch moved 7 8\n0.5 touch ended 9 9",
       {"-", "began 5,6", "stationary 5,6", "moved 7,8", "stationary 7,8", "ended 9,9"}},
      {"0 touch stationary 1 1\n0.2 touch ended 1 1\n0.4 tap 2 2",
       {"stationary 1,1", "stationary 1,1", "ended 1,1", "-", "began 2,2", "ended 2,2"}},
      // The screen is 1080x1920; the swipe starts at its centre.
      {"0.2 swipe 300 -50\n0.4 swipe -100",
       {"-", "-", "began 540,960", "ended 840,910", "began 540,960", "ended 440,960"}},
      // A touch command the frame after a tap wins over the tap's release.
      {"0 tap 1 1\n0.1 touch moved 3 3",
       {"began 1,1", "moved 3,3", "stationary 3,3", "stationary 3,3", "stationary 3,3", "stationary 3,3"}},
  };
  for (const Case& c : cases) {
    RunResult r = runSim(c.script);
    ASSERT_EQ(r.status, 0) << r.error;
    // The run lasts ten frames and the cases describe the first six, so the rest is cut off before
    // comparing.
    r.touches.resize(6);
    EXPECT_EQ(r.touches, c.frames) << c.script;
  }
}

TEST(SimInput, TiltKeysAndHoldStayUntilChanged) {
  // The first snapshot shares its time with "hold up" but shows what frame 2 left behind, when the
  // control was still held; by 0.5 the release has been through a frame.
  RunResult r = runSim("0.2 tilt -0.5\n0.4 tilt 0.25\n0.1 hold down\n0.3 snapshot held\n0.3 hold up\n0.5 snapshot\n");
  ASSERT_EQ(r.status, 0) << r.error;
  // The values are exact in binary, so plain equality is enough. A tilt set at 0.2 shows from
  // frame 2 on and holds until the next one at 0.4.
  EXPECT_EQ(r.tilts, (std::vector<float>{0, 0, -0.5f, -0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}));
  auto snaps = r.withEv("snapshot");
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[0]["label"], "held");
  EXPECT_EQ(snaps[0]["state"]["Probe.flag"], true);
  EXPECT_EQ(snaps[1]["label"], "");
  EXPECT_EQ(snaps[1]["state"]["Probe.flag"], false);
}

TEST(SimSet, WritesPlainFieldsOfSingleComponentsAndStatics) {
  // Cleared before the run, so that the check for 3 cannot pass on something an earlier test left.
  Settings::difficulty = 0;
  RunResult r = runSim(
      "0.1 set Probe.flag true\n0.1 set Probe.count -12\n0.1 set Probe.speed 0.1\n0.1 set Probe.label a b\n"
      "0.1 set Probe.point 3,-4.5\n0 set Settings.difficulty 3\n0.5 set Probe.flag 0\n");
  ASSERT_EQ(r.status, 0) << r.error;
  df::Json s = r.endState();
  // The flag was set with "true" at 0.1 and cleared with "0" at 0.5, so both spellings of a bool
  // are covered.
  EXPECT_EQ(s["Probe.flag"], false);
  EXPECT_EQ(s["Probe.count"], -12);
  // Compared as text because the float widened to double would print as 0.10000000149011612.
  EXPECT_EQ(s["Probe.speed"].dump(), "0.1");  // the float, shown as its shortest decimal
  EXPECT_EQ(s["Probe.label"], "a b");
  EXPECT_EQ(s["Probe.point"], df::Json::parse("[3,-4.5]"));
  EXPECT_EQ(s["Settings.difficulty"], 3);
  // Reads the variable itself, to show that the script changed the game's static and not just the
  // state that is reported.
  EXPECT_EQ(Settings::difficulty, 3);
  Settings::difficulty = 0;
}

TEST(SimSet, StopsTheRunNamingTheLineWhenTheFieldCannotBeWritten) {
  struct Case {
    std::string line;
    std::string message;
  };
  // These lines parse, since their form is right, and fail only when applied to the live scene.
  // The number 1e40 is finite as a double but beyond the largest float, about 3.4e38, so it is
  // refused rather than stored as infinity.
  const Case cases[] = {
      {"set Probe.count many", "set Probe.count: \"many\" is not a 32-bit int"},
      {"set Probe.count 1.5", "set Probe.count: \"1.5\" is not a 32-bit int"},
      {"set Probe.flag yes", "set Probe.flag: \"yes\" is not a bool"},
      {"set Probe.speed fast", "set Probe.speed: \"fast\" is not a finite float"},
      {"set Probe.speed 1e40", "set Probe.speed: \"1e40\" is not a finite float"},
      {"set Probe.point 1", "set Probe.point: \"1\" is not a 2D point"},
      {"set Probe.holder x", "set Probe.holder: the field only shows what it refers to"},
      {"set Probe.missing 1", "set Probe.missing: Probe has no field missing"},
      {"set Ghost.x 1", "set Ghost.x: no live Ghost component and no static field"},
      {"set Twin.x 1", "set Twin.x: there are 2 live Twin components"},
  };
  for (const Case& c : cases) {
    RunResult r = runSim("0.1 tilt 1\n0.3 " + c.line + "\n");
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_NE(r.error.find("script line 2: " + c.message), std::string::npos) << r.error;
    // The run stops before the frame the command was due in, and still ends its trace.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.json(r.lines.size() - 1)["ev"], "end");
    // The command at 0.3 was due in frame 3, so frames 0, 1 and 2 ran: three ticks.
    EXPECT_EQ(r.endState()["Probe.ticks"], 3);
  }
}

TEST(SimCall, RunsTheBoundOperationAtItsFrameAndStopsOnRefusal) {
  RunResult ok = runSim("0.2 call Probe.Poke 4\n0.2 snapshot\n0.3 snapshot\n");
  ASSERT_EQ(ok.status, 0) << ok.error;
  auto snaps = ok.withEv("snapshot");
  EXPECT_EQ(snaps[0]["state"]["Probe.count"], 0);  // queued: it runs as frame 2 starts
  EXPECT_EQ(snaps[1]["state"]["Probe.count"], 4);

  // With no argument, Poke refuses by returning its message, and the runner puts the script line
  // and the operation's name in front of it.
  RunResult bad = runSim("0.2 call Probe.Poke\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.error, "script line 1: call Probe.Poke: Poke takes one whole number");
  // The call was due in frame 2 and that frame still counts, giving ticks for frames 0, 1 and 2. A
  // refused set differs: it stops the run before its frame.
  EXPECT_EQ(bad.endState()["Probe.ticks"], 3);
}

TEST(SimSnapshot, ShowsTheStateThePreviousFrameLeft) {
  RunResult r = runSim("0 snapshot first\n0.5 snapshot mid\n");
  ASSERT_EQ(r.status, 0) << r.error;
  auto snaps = r.withEv("snapshot");
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[0]["frame"], 0);
  EXPECT_EQ(snaps[0]["state"]["scene"], 1);        // the first scene is built before the first frame
  EXPECT_EQ(snaps[0]["state"]["Probe.ticks"], 0);  // but none of its frames has run
  EXPECT_EQ(snaps[1]["frame"], 5);
  EXPECT_EQ(snaps[1]["t"], 0.5);
  // Frames 0 to 4 have run when frame 5's snapshot is taken. The clock in the state is likewise
  // frame 4's, 0.4, while the event itself carries the time of its own frame, 0.5.
  EXPECT_EQ(snaps[1]["state"]["Probe.ticks"], 5);
  EXPECT_EQ(snaps[1]["state"]["Time.unscaledTime"], 0.4);
  EXPECT_EQ(r.endState()["Probe.ticks"], 10);
}

TEST(SimSnapshot, HoldsTheFixedKeysAndOnlySingleInstances) {
  RunResult r = runSim("", shortRun(), false);
  ASSERT_EQ(r.status, 0) << r.error;
  df::Json s = r.endState();
  EXPECT_EQ(s["Bird.x"], 3);
  EXPECT_FALSE(s.contains("Twin.x"));
  EXPECT_EQ(s["Time.timeScale"], 1);
  EXPECT_EQ(s["Camera.orthographicSize"], 7);
  EXPECT_EQ(s["Camera.position"], df::Json::parse("[0,-3,-10]"));
  EXPECT_EQ(s["Bird.position"], df::Json::parse("[1,12,0]"));
  EXPECT_EQ(s["Bird.localPosition"], df::Json::parse("[1,2,0]"));
  EXPECT_EQ(s["shake.localPosition"], nullptr);
  EXPECT_EQ(s["count.Rock"], 2);
  EXPECT_EQ(s["count.Player"], 1);
  EXPECT_EQ(s["scene"], 1);
  EXPECT_EQ(s["prefs"], df::Json::object());
  EXPECT_EQ(s["Probe.level"], "");  // the test game registers no level text
  // A reference to an object is reported as whether it is set, not as the object's contents.
  EXPECT_EQ(s["Probe.holder"], true);

  SimOptions menu = shortRun();
  menu.scene = 0;
  df::Json m = runSim("", menu).endState();
  EXPECT_EQ(m["scene"], 0);
  // The menu creates neither a camera nor a bird, and their positions read as null instead of
  // stopping the snapshot.
  EXPECT_EQ(m["Camera.position"], nullptr);
  EXPECT_EQ(m["Bird.position"], nullptr);
  EXPECT_EQ(m["count.Rock"], 0);
}

TEST(SimSnapshot, TakingOneChangesNothingElseInTheTrace) {
  const std::string input = "0.1 tap 100 100\n0.35 tilt 0.4\n0.5 call Probe.Poke 2\n";
  SimOptions o = shortRun();
  o.bot = "wobble";
  o.seconds = 5;
  // Bot, input and a logged draw per frame all run at once, so a snapshot that used up a random
  // number or disturbed the input would alter some later line.
  RunResult plain = runSim(input, o, true);
  // The snapshots are appended after the shared input, so the commands before them keep their line
  // numbers and their order at equal times. The one at 4.9 falls in frame 49, the last of the run.
  RunResult watched = runSim(input + "0.1 snapshot a\n0.5 snapshot b\n2 snapshot c\n4.9 snapshot\n", o, true);
  ASSERT_EQ(plain.status, 0) << plain.error;
  ASSERT_EQ(watched.status, 0) << watched.error;
  std::vector<std::string> rest;
  for (const auto& l : watched.lines)
    if (l.find("\"ev\":\"snapshot\"") == std::string::npos) rest.push_back(l);
  // Shows that all four snapshots were written; without this, a run that dropped them would pass
  // the comparison below.
  EXPECT_EQ(watched.lines.size(), rest.size() + 4);
  EXPECT_EQ(rest, plain.lines);
}

TEST(SimRun, SameOptionsGiveTheSameTraceAndTheBotLeavesGameDrawsAlone) {
  SimOptions o = shortRun();
  o.seconds = 10;
  o.seed = 42;
  o.bot = "wobble";
  RunResult a = runSim("1 snapshot\n", o, true);
  // A second simulation in the same process with the same seed must give identical lines, which
  // also shows that nothing carries over from the first one.
  RunResult b = runSim("1 snapshot\n", o, true);
  ASSERT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.lines, b.lines);

  // The bot moves and taps...
  bool tilted = false, tapped = false;
  for (float t : a.tilts) tilted = tilted || t != 0;
  for (const auto& t : a.touches) tapped = tapped || t.rfind("began", 0) == 0;
  EXPECT_TRUE(tilted);
  EXPECT_TRUE(tapped);
  // ...without taking draws from the game's generator.
  o.bot = "none";
  // Same seed and script with the bot off. The traces as a whole may differ, so only the logged
  // draws are compared.
  RunResult still = runSim("1 snapshot\n", o, true);
  auto draws = [](const RunResult& r) {
    std::vector<std::string> d;
    for (const auto& l : r.withEv("log")) d.push_back(l["msg"]);
    return d;
  };
  EXPECT_EQ(draws(a), draws(still));
  // Ten seconds at ten frames give 100 draws. The count guards the comparison above, which two
  // empty lists would also satisfy.
  ASSERT_EQ(draws(a).size(), 100u);
}

TEST(SimRun, EndIsTheLastLineAndQuitStopsBeforeItsFrame) {
  RunResult whole = runSim("");
  ASSERT_EQ(whole.status, 0);
  df::Json first = whole.json(0), end = whole.json(whole.lines.size() - 1);
  EXPECT_EQ(first["ev"], "scene");
  EXPECT_EQ(first["name"], "Game");
  EXPECT_EQ(end["ev"], "end");
  // Ten frames numbered from 0 end at 9, and that frame started at 0.9, not at the full second.
  EXPECT_EQ(end["frame"], 9);
  EXPECT_EQ(end["state"]["Time.unscaledTime"], 0.9);

  // Both commands are due in frame 3, and the quit is written first, so the snapshot after it
  // never happens. Frame 2 is the last one in the trace.
  RunResult quit = runSim("0.3 quit\n0.3 snapshot never\n");
  ASSERT_EQ(quit.status, 0);
  EXPECT_TRUE(quit.withEv("snapshot").empty());
  EXPECT_EQ(quit.endState()["Probe.ticks"], 3);
  EXPECT_EQ(quit.json(quit.lines.size() - 1)["frame"], 2);

  // No time at all: the scene loads and the run ends before its first frame, commands due at 0 unapplied.
  SimOptions none = shortRun();
  CommandLine zero;
  // Goes through the real parser to show that 0 seconds is an accepted length, then carries the
  // parsed value into the run.
  ASSERT_EQ(parseCommandLine({"sim", "--seconds", "0"}, zero), "");
  none.seconds = zero.options.seconds;
  RunResult empty = runSim("0 snapshot never\n", none);
  ASSERT_EQ(empty.status, 0);
  EXPECT_EQ(empty.json(0)["ev"], "scene");
  EXPECT_TRUE(empty.withEv("snapshot").empty());
  EXPECT_EQ(empty.json(empty.lines.size() - 1)["ev"], "end");
  // The end event reports frame 0 here although no frame ran; the tick count below is what tells
  // the two cases apart.
  EXPECT_EQ(empty.json(empty.lines.size() - 1)["frame"], 0);
  EXPECT_EQ(empty.endState()["Probe.ticks"], 0);
}

TEST(SimRun, PrefsAndLevelComeFromTheOptions) {
  SimOptions o = shortRun();
  o.prefs = {{"highscore", 12}, {"coins", -3}};
  o.levelFile = tempFile("level.json", "{\"rocks\":[]}").string();
  // Placed beside the level file, in the directory that belongs to this process.
  o.prefsFile = (std::filesystem::path(*o.levelFile).parent_path() / "prefs.json").string();
  // Starts without a stored file, so the preferences in the end state can only come from the
  // options.
  std::filesystem::remove(*o.prefsFile);
  RunResult r = runSim("", o);
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(r.withEv("pref").empty());  // written before the run, not part of it
  EXPECT_EQ(r.endState()["prefs"], df::Json::parse(R"({"coins":-3,"highscore":12})"));
  // The file's text arrives unchanged as the "lvl1" resource that the probe read when it was
  // created.
  EXPECT_EQ(r.endState()["Probe.level"], "{\"rocks\":[]}");

  o.levelFile = "/nonexistent/level.json";
  RunResult missing = runSim("", o);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.error, "--level \"/nonexistent/level.json\": does not exist");
  // A level that cannot be read fails the setup, before a scene is loaded, so not even a scene or
  // end event is written.
  EXPECT_TRUE(missing.lines.empty());
}

// ---- the program ----

struct Outcome {
  // The program's exit code, or -1 when it did not exit by itself, for instance when a signal
  // ended it.
  int status;
  std::string out, err;
};

// Runs the built program through the shell and waits for it. The arguments are pasted in unquoted,
// so a space separates them and shell characters keep their meaning. Both output files are reused
// by the next call, so their text is read in before returning.
Outcome runBinary(const std::string& args) {
  auto out = tempFile("out.txt", ""), err = tempFile("err.txt", "");
  std::string command = std::string(DEEPFALL_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
  int raw = std::system(command.c_str());
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The result of std::system is a wait status rather than an exit code, so it has to be unpacked:
  // a program that exits with 2 would otherwise not compare equal to 2.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

TEST(SimBinary, BadInputExitsTwoWithOneLineOnStderr) {
  auto script = tempFile("bad.script", "0 tilt 1\n# comment\n1 jump\n");
  const std::pair<std::string, std::string> cases[] = {
      {"sim --fps 0", "--fps \"0\""},
      {"sim --script " + script.string(), "script line 3: unknown command \"jump\""},
      {"sim --script /nonexistent.script", "--script \"/nonexistent.script\": does not exist"},
      {"play --fps 2", "unknown option \"--fps\""},
  };
  for (const auto& [args, message] : cases) {
    Outcome o = runBinary(args);
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    // Exactly one line break means one complete line: neither a usage text after it nor a message
    // left without its end.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.out, "");
  }
  Outcome list = runBinary("sim --list-calls");
  // Listing the operations is a success of its own and leaves stderr empty.
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
}

}  // namespace
}  // namespace deepfall
