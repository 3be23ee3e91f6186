#include "app/window/PlayMode.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/OutputFiles.h"
#include "app/board/GlobalBoardClient.h"
#include "app/board/GlobalBoardSetting.h"
#include "app/bots/Bots.h"
#include "app/driver/FrameDriver.h"
#include "app/driver/InputFile.h"
#include "app/driver/Numbers.h"
#include "app/driver/Script.h"
#include "app/driver/ScriptRunner.h"
#include "app/driver/Snapshot.h"
#include "app/driver/TraceFile.h"
#include "app/replays/ReplayCommands.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayRecorder.h"
#include "app/window/FramePacer.h"
#include "app/window/Gallery.h"
#include "art/ArtIcon.h"
#include "platform/core/SafeText.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/services/Device.h"
#include "platform/services/Leaderboard.h"
#include "platform/services/Resources.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {

// The window's icon: the menu's painted one, at a size docks scale down from cleanly.
constexpr int kWindowIconSize = 128;

using Clock = std::chrono::steady_clock;

// The bench's moment: the timed frames start this far into a run (on the fixed clock), just before
// the smash of the bench's script.
constexpr double kBenchWarmUpSeconds = 21.5;
constexpr int kBenchFps = 60;
// The game's per-frame steps are tuned for 60 frames a second (and the game asks for that rate):
// the window runs it at that rate on any display.
constexpr double kGameFps = 60;
// The bench's stretch paced as play paces it, after the frames timed flat out.
constexpr long kBenchPacedFrames = 180;
// How often the bench looks at the game's state while it times frames (outside the timing).
constexpr long kBenchLookEvery = 10;

// The bench's own input on its fixed clock, with the automatic player's sway and taps. The hold is
// pressed again every half second (a smash or a hit lets go of it), which keeps the pursuer at the
// top and the fall fast; a full meter and a double tap start a power smash early in the timed
// frames, whose flash and exploding walls and rocks are then drawn too.
std::string benchScript() {
  std::string script = "21 set PowerBar.power 1\n22 tap 540 960\n22.2 tap 540 960\n";
  for (int half = 1; half <= 240; ++half) script += std::to_string(half / 2) + (half % 2 ? ".5" : "") + " hold down\n";
  return script;
}
// Renewed before every frame of the bench: hazards push the character about but never hurt it.
constexpr const char* kBenchGrace = "Bird.dashCool";

double millisecondsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The value below which `share` of the sorted samples lie.
double percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(at, samples.size() - 1)];
}

// One run in the window.
class PlaySession {
 public:
  PlaySession(const CommandLine& command, Clock::time_point started)
      : command_(command), started_(started), shots_(command.play.screenshots) {
    std::stable_sort(shots_.begin(), shots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  ~PlaySession() {
    backend_.close();
    driver_.reset();  // the scene goes before the trace file, since its teardown may still write
  }
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  int run(df::GameRegistry registry) {
    if (int status = setUp(std::move(registry)); status != 0) return status;
    int status = command_.play.benchFrames ? bench() : command_.play.fixedClock ? fixedPlay() : play();
    if (std::string e = driver_->finish(lastNow_); !e.empty()) std::cerr << "deepfall: replays: " << e << '\n';
    handOverReplays();
    // A trace that did not reach its file fails the run, as in the simulator.
    if (std::string e = trace_.finish(); !e.empty() && status == 0) status = fail(2, e);
    return status;
  }

 private:
  int fail(int status, const std::string& message) {
    std::cerr << "deepfall: " << message << '\n';
    return status;
  }

  int setUp(df::GameRegistry registry) {
    const SimOptions& o = command_.options;
    const bool benching = command_.play.benchFrames.has_value();
    Script script;
    if (benching) {
      if (std::string e = Script::parse(benchScript(), registry, script); !e.empty()) return fail(2, "bench " + e);
    } else if (command_.play.scriptText) {
      if (std::string e = Script::parse(*command_.play.scriptText, registry, script); !e.empty()) return fail(2, e);
    } else if (o.scriptFile) {
      std::string text;
      if (std::string why = readInputFile(*o.scriptFile, text); !why.empty())
        return fail(2, "--script \"" + df::safetext::printable(*o.scriptFile) + "\": " + why);
      if (std::string e = Script::parse(text, registry, script); !e.empty()) return fail(2, e);
    }
    int scene = benching ? 1 : o.scene;
    bool hasScene = false;
    for (const auto& s : registry.scenes) hasScene = hasScene || s.index == scene;
    if (!hasScene) return fail(2, "--scene \"" + std::to_string(scene) + "\": the game has no such scene");
    // What the window writes is neither a device nor one of its own inputs.
    OutputFiles files;
    if (!benching && !command_.play.memoryPrefs)
      files.reads("--prefs", o.prefsFile.value_or(df::PreferenceStore::defaultPreferencesFile()));
    files.reads("--script", o.scriptFile);
    files.reads("--level", o.levelFile);
    files.writes("--trace", o.traceFile);
    for (const auto& [t, file] : command_.play.screenshots) files.writes("--screenshot", file);
    if (std::string e = files.problem(); !e.empty()) return fail(2, e);
    FrameDriver::Sink sink;
    if (o.traceFile) {
      if (std::string e = trace_.open(*o.traceFile); !e.empty()) return fail(2, e);
      sink = trace_.sink();
    }

    df::EngineConfig config;
    config.seed = o.seed;
    // The bench starts from an empty store in memory, whatever the player's file holds.
    if (!benching && !command_.play.memoryPrefs)
      config.prefsFile = o.prefsFile.value_or(df::PreferenceStore::defaultPreferencesFile());
    config.traceSink = sink;
    // The game makes its pictures and sounds while the window, renderer and sound device open.
    Clock::time_point engineFrom = Clock::now();
    std::future<std::unique_ptr<df::Engine>> made =
        std::async(std::launch::async, [&config, &registry, &engineFrom, this] {
          auto engine = std::make_unique<df::Engine>(config, std::move(registry));
          // The window shows and plays what the game only named.
          if (std::string differing = engine->resources().makeAll(); !differing.empty())
            std::cerr << "deepfall: pictures or sounds differ from what the build measured: " << differing << "\n";
          engineMs_ = millisecondsSince(engineFrom);
          return engine;
        });

    df::WindowOptions window;
    window.width = command_.play.windowWidth;
    window.height = command_.play.windowHeight;
    window.fullscreen = command_.play.fullscreen;
    window.vsync = !benching;  // frames are timed as fast as they go
    window.icon = deepfall::gameIcon(kWindowIconSize);
    std::string opened = backend_.open(window);
    driver_ = std::make_unique<FrameDriver>(made.get(), sink);
    df::Engine& engine = driver_->engine();
    if (!opened.empty()) return fail(1, opened);
    // Two running games in one preference file would undo each other's writes; any other file the
    // store cannot use leaves this run's values in memory, which the player is told once.
    if (const std::string& why = engine.prefs().refusal(); !why.empty()) {
      const std::string file = df::safetext::printable(*config.prefsFile);
      if (engine.prefs().inUseElsewhere())
        return fail(2, "the preference file " + file + " " + why + "; close the other game first");
      std::cerr << "deepfall: the preference file " << file << " " << why
                << "; it is left untouched and this run's preferences stay in memory\n";
    }
    // The gallery's screens keep their store in memory and speak to no server.
    if (!benching && config.prefsFile) {
      GlobalBoardSetting board;
      GlobalBoardSetting::Change change{command_.play.leaderboard, command_.play.playerName, command_.play.boardCa,
                                        command_.play.allowPlainHttp};
      if (std::string e = GlobalBoardSetting::resolve(*config.prefsFile, change, board); !e.empty()) return fail(2, e);
      ServerAddress address;
      std::string unusable = board.url ? ServerAddress::parse(*board.url, address, board.plainHttp) : "";
      if (!unusable.empty())
        std::cerr << "deepfall: the board setting's URL " << unusable << "; the local board only\n";
      if (command_.play.renewBoardToken && (!board.url || !unusable.empty()))
        return fail(2, "--renew-board-token needs a board: give --leaderboard https://...");
      if (board.url && unusable.empty()) {
        // Its worker thread speaks to the server; what goes wrong there is told on stderr, not in
        // the game's log, which belongs to the frames (and to their replays).
        globalBoard_ = std::make_unique<GlobalBoardClient>(
            address, GlobalBoardSetting::accountFile(*config.prefsFile), GlobalBoardSetting::outbox(*config.prefsFile),
            board.name, [](const std::string& line) { std::cerr << "deepfall: " + line + "\n"; },
            board.ca.value_or(""));
        if (command_.play.renewBoardToken) globalBoard_->renewToken();
        engine.leaderboard().useGlobal(globalBoard_.get());
      }
    }
    // The bench's run: the tutorial done and the quick start of a restart, so that hazards come at once.
    std::vector<std::pair<std::string, int>> prefs;
    if (benching) prefs = {{"tutv2", 1}, {"firstStart", 1}};
    // Starting in full screen is choosing it, as F11 and the settings screen do: it is kept.
    if (command_.play.fullscreen) prefs.emplace_back(SettingsScreen::kFullscreenKey, 1);
    prefs.insert(prefs.end(), o.prefs.begin(), o.prefs.end());
    driver_->setUpPrefs(prefs);
    backend_.attach(engine);
    if (!benching && !command_.play.fullscreen && engine.prefs().getInt(SettingsScreen::kFullscreenKey) == 1)
      backend_.setFullscreen(true);
    if (std::string w = backend_.warnings(); !w.empty()) std::cerr << "deepfall: " << w << '\n';
    driver_->setScript(script.commands());
    // The bench plays with the automatic player's sway and taps.
    if (benching)
      driver_->setBot(makeBot("wobble", o.seed, engine.device().screenWidth(), engine.device().screenHeight()));
    // A player's runs are recorded, into the replay folder next to the preference file; the
    // bench's and the gallery's are tools' runs, and so is a run that a script drives with a
    // developer's commands, which a replay never holds.
    auto tool = std::find_if(script.commands().begin(), script.commands().end(),
                             [](const ScriptCommand& c) { return scriptOnly(c.kind) != nullptr; });
    if (!benching && !command_.play.fixedClock && tool != script.commands().end())
      std::cerr << "deepfall: replays: script line " << tool->line << " has `" << scriptOnly(tool->kind)
                << "`, which is not play; this session is not recorded\n";
    else if (!benching && !command_.play.fixedClock)
      startRecording(scene);
    driver_->start(scene);
    return 0;
  }

  void startRecording(int scene) {
    ReplayHeader h;
    h.pace = kGameFps;
    driver_->record(h, command_.options.seed, scene,
                    ReplayRecorder::Target{replayFolder(command_.options.prefsFile), {}});
    // A run for the global board plays on a ticket fetched beforehand; with none at hand it is a
    // local run, and nothing waits.
    if (globalBoard_)
      driver_->recorder()->ticketFor = [this]() -> std::optional<ReplayRecorder::RunTicket> {
        std::optional<BoardTicket> t = globalBoard_->takeTicket();
        driver_->engine().leaderboard().setRunForGlobal(t.has_value());
        if (!t) return std::nullopt;
        return ReplayRecorder::RunTicket{t->id, t->seed};
      };
  }

  // Each run for the global board, once its replay is written, goes there: only its path is
  // handed over here, the board's worker thread copies and sends it.
  void handOverReplays() {
    if (!driver_->recorder()) return;
    const std::vector<ReplayRecorder::Written>& written = driver_->recorder()->written();
    for (; handedOver_ < written.size(); ++handedOver_)
      if (globalBoard_ && written[handedOver_].ticketed) globalBoard_->submitFile(written[handedOver_].path);
  }

  // Runs one frame starting at `now`: the window's events, then the driver's frame with the
  // window's pointer, sound and picture. Returns false once the run is over; `status_` tells how
  // it ended.
  bool frame(double now, bool draw = true) {
    lastNow_ = now;
    if (!backend_.pollEvents()) return false;
    const bool ran = driver_->frame(now, backend_.pointerTouch());
    handOverReplays();
    if (!driver_->error().empty()) {
      status_ = fail(2, driver_->error());
      return false;
    }
    if (!ran) return false;
    // A trace can be followed while the window runs.
    trace_.flush();
    backend_.syncAudio();
    if (draw) {
      backend_.draw();
      if (!firstDrawnMs_) firstDrawnMs_ = millisecondsSince(started_);
    }
    return !driver_->over();
  }

  // A frame as the window shows it: run and drawn as `frame` does, then the screenshots due by
  // then taken of its picture, which is then shown. `shotMs_` keeps what the screenshots took.
  bool shownFrame(double now, bool draw = true) {
    const bool going = frame(now, draw);
    shotMs_ = 0;
    if (!draw) return going;
    const Clock::time_point from = Clock::now();
    for (; nextShot_ < shots_.size() && shots_[nextShot_].first <= now; ++nextShot_)
      if (std::string e = backend_.screenshot(shots_[nextShot_].second); !e.empty()) status_ = fail(1, e);
    shotMs_ = millisecondsSince(from);
    backend_.present();
    return going;
  }

  // Screenshots the run ended before.
  int missedShots() {
    for (; nextShot_ < shots_.size(); ++nextShot_)
      status_ = fail(1, "screenshot \"" + shots_[nextShot_].second + "\" at " +
                            std::to_string(shots_[nextShot_].first) + " s was not taken: the run ended before");
    return status_;
  }

  int play() {
    const Clock::time_point begin = Clock::now();
    FramePacer pacer(kGameFps);
    while (true) {
      const double now = waitForFrame(pacer, begin);
      const FramePacer::Frame f = pacer.take(now);
      const bool going = shownFrame(f.time, f.draw);
      if (!going) break;
      if (command_.play.quitAfter && f.time >= *command_.play.quitAfter) break;
    }
    return missedShots();
  }

  // Sleeps until the pacer's next frame is due; returns the seconds since `begin` then.
  static double waitForFrame(const FramePacer& pacer, Clock::time_point begin) {
    auto since = [begin] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
    if (since() < pacer.nextDue())
      std::this_thread::sleep_until(
          begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacer.nextDue())));
    return since();
  }

  // The run on the simulator's clock, every frame drawn, until its last screenshot is taken.
  int fixedPlay() {
    for (long n = 0; nextShot_ < shots_.size(); ++n)
      if (!shownFrame(static_cast<double>(n) / kBenchFps)) break;
    return missedShots();
  }

  // What the bench saw of the game while it timed frames.
  struct BenchSeen {
    long looks = 0, smashing = 0;
    int rocks = 0, walls = 0, spikes = 0, coins = 0;
    double sprites = 0, particles = 0, texts = 0;  // sums over the timed frames
    int mostSprites = 0, mostParticles = 0;
    bool died = false;

    void look(df::Engine& engine) {
      df::Json state = snapshotState(engine);
      auto count = [&](const char* key) { return state.value(key, 0); };
      ++looks;
      rocks = std::max(rocks, count("count.Hazard1"));
      walls = std::max(walls, count("count.Wall Ob"));
      spikes = std::max(spikes, count("count.Hazard"));
      coins = std::max(coins, count("count.Bronze Coin"));
      if (state.value("PowerBar.smash", false)) ++smashing;
      // The character's object goes some seconds after its death; gone counts as dead.
      auto dead = state.find("Bird.PlayerDead");
      if (dead == state.end() || !dead->is_boolean() || dead->get<bool>()) died = true;
    }
    void drew(const df::DrawCounts& c) {
      sprites += c.sprites;
      particles += c.particles;
      texts += c.texts;
      mostSprites = std::max(mostSprites, c.sprites);
      mostParticles = std::max(mostParticles, c.particles);
    }
  };

  int bench() {
    const long frames = *command_.play.benchFrames;
    df::Engine& engine = driver_->engine();
    // The frame clock is fixed, so the game reaches the same moment however fast frames draw.
    long n = 0;
    // Every frame is drawn, the warm-up too, so that the pictures and texts a run has met by then
    // are ready as they would be in play. Returns how long the frame took, screenshots left out,
    // or nothing once the run is over.
    auto step = [&]() -> std::optional<double> {
      Clock::time_point from = Clock::now();
      writeField(engine, kBenchGrace, "1");
      // Screenshots on the bench's clock, of the picture just drawn, are not timed.
      bool going = shownFrame(static_cast<double>(n) / kBenchFps);
      double ms = millisecondsSince(from) - shotMs_;
      if (n++ == 0) firstShownMs_ = millisecondsSince(started_);
      return going ? std::optional<double>(ms) : std::nullopt;
    };
    auto ended = [&](const char* when) {
      return fail(1, status_ ? std::string("the bench's script failed") : std::string("the bench run ended ") + when);
    };
    const long warmUp = static_cast<long>(kBenchWarmUpSeconds * kBenchFps);
    for (long i = 0; i < warmUp; ++i)
      if (!step()) return ended("during its warm-up");
    BenchSeen seen;
    seen.look(engine);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (long i = 0; i < frames; ++i) {
      std::optional<double> ms = step();
      if (!ms) return ended("while timing");
      times.push_back(*ms);
      seen.drew(backend_.drawCounts());
      if ((i + 1) % kBenchLookEvery == 0 || i + 1 == frames) seen.look(engine);
    }
    if (seen.died)
      return fail(1, "the character died during the bench's timed frames: the figures would be of an empty shaft");

    // The same run on, paced as play paces it: frames due every 1/60 s of the real clock.
    FramePacer pacer(kGameFps);
    const Clock::time_point pacedFrom = Clock::now();
    const double pacedAt = static_cast<double>(n) / kBenchFps;
    double lastStart = 0;
    while (pacer.report().frames < kBenchPacedFrames) {
      lastStart = waitForFrame(pacer, pacedFrom);
      const FramePacer::Frame f = pacer.take(lastStart);
      writeField(engine, kBenchGrace, "1");
      ++n;
      if (!shownFrame(pacedAt + f.time, f.draw)) return ended("while pacing");
    }
    const FramePacer::Report& paced = pacer.report();
    // From the first frame's start to the last one's.
    const double pacedRate = lastStart > 0 ? static_cast<double>(paced.frames - 1) / lastStart : 0;
    std::vector<double> late;
    for (double s : paced.lateness) late.push_back(s * 1000);
    auto perFrame = [&](double sum) { return times.empty() ? 0.0 : sum / static_cast<double>(times.size()); };
    std::printf(
        "deepfall bench: %dx%d window, %zu frames from %.1f s into a run (%s renderer): median %.2f ms, 99th "
        "percentile %.2f ms\n"
        "  drawn per frame: %.0f sprites (up to %d), %.0f particles (up to %d), %.0f texts; seen: up to %d rocks, %d "
        "spike walls, %d side spikes, %d coins; smashing in %ld of %ld looks; the character alive throughout\n"
        "  start-up: first frame drawn %.0f ms, shown %.0f ms after start; made at once: game data %.0f ms | %s\n"
        "  paced as in play (%.0f Hz, no vsync here): %ld frames, %.2f a second from the first start to the last; "
        "frames started late by "
        "median %.2f ms, 99th percentile %.2f ms; %ld run undrawn to keep up, %ld restarts of the schedule\n",
        command_.play.windowWidth, command_.play.windowHeight, times.size(), kBenchWarmUpSeconds,
        backend_.rendererName().c_str(), percentile(times, 0.5), percentile(times, 0.99), perFrame(seen.sprites),
        seen.mostSprites, perFrame(seen.particles), seen.mostParticles, perFrame(seen.texts), seen.rocks, seen.walls,
        seen.spikes, seen.coins, seen.smashing, seen.looks, firstDrawnMs_.value_or(0), firstShownMs_.value_or(0),
        engineMs_, backend_.openTimes().c_str(), kGameFps, paced.frames, pacedRate, percentile(late, 0.5),
        percentile(late, 0.99), paced.undrawn, paced.restarts);
    std::fflush(stdout);
    return status_;
  }

  const CommandLine& command_;
  Clock::time_point started_;
  std::unique_ptr<GlobalBoardClient> globalBoard_;  // outlives the engine, whose board points to it
  TraceFile trace_;                                 // outlives the driver, whose scene may write to it
  std::unique_ptr<FrameDriver> driver_;
  df::SdlBackend backend_;
  std::size_t handedOver_ = 0;  // of the recorder's replays, those given to the global board
  double lastNow_ = 0;          // the start of the last frame begun, run or not
  // The screenshots to take, by real time, and the next one due.
  std::vector<std::pair<double, std::string>> shots_;
  std::size_t nextShot_ = 0;
  double shotMs_ = 0;  // what the last frame's screenshots took
  std::optional<double> firstDrawnMs_, firstShownMs_;
  double engineMs_ = 0;  // making the game: its pictures, sounds and level data
  int status_ = 0;
};

}  // namespace

int runReplayViewer(std::vector<std::string> args, df::GameRegistry registry) {
  if (std::string e = splitOptionValues(args, {}); !e.empty()) {
    std::cerr << "deepfall: replay: " << e << '\n';
    return 2;
  }
  std::optional<std::string> file, prefs;
  std::optional<double> quitAfter;
  // A picture of the frame that the window drew first at or after real second T of the session.
  std::optional<std::pair<double, std::string>> shot;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--prefs" || a == "--quit-after") && i + 1 >= args.size()) {
      std::cerr << "deepfall: " << a << " needs a value\n";
      return 2;
    }
    if (a == "--screenshot") {
      std::optional<double> at = i + 2 < args.size() ? readNumber(args[i + 1]) : std::nullopt;
      if (!at || *at < 0) {
        std::cerr << "deepfall: --screenshot needs a time of at least 0 seconds and a file\n";
        return 2;
      }
      shot = std::make_pair(*at, args[i + 2]);
      i += 2;
    } else if (a == "--prefs") {
      prefs = args[++i];
    } else if (a == "--quit-after") {
      quitAfter = readNumber(args[++i]);
      if (!quitAfter || *quitAfter <= 0) {
        std::cerr << "deepfall: --quit-after \"" << args[i] << "\": must be a finite number of seconds above 0\n";
        return 2;
      }
    } else if (!file && a.rfind("--", 0) != 0) {
      file = a;
    } else {
      std::cerr << "deepfall: " << (a.rfind("--", 0) == 0 ? "unknown option \"" : "unexpected argument \"") << a
                << "\" for deepfall replay\n";
      return 2;
    }
  }
  if (!file) {
    std::string folder = replayFolder(prefs);
    file = lastReplay(folder);
    if (!file) {
      std::cerr << "deepfall: replay: no recorded runs in " << folder << '\n';
      return 2;
    }
  }
  ReplayReader replay;
  if (replay.openFile(*file) != ReplayProblem::None) {
    std::cerr << "deepfall: replay " << replay.message() << '\n';
    return 2;
  }
  df::SdlBackend backend;
  df::WindowOptions window;
  window.viewOnly = true;
  window.icon = deepfall::gameIcon(kWindowIconSize);
  if (std::string e = backend.open(window); !e.empty()) {
    std::cerr << "deepfall: " << e << '\n';
    return 1;
  }
  int status = 0;
  {
    ReplayPlayer player(replay, std::move(registry));
    if (!player.error().empty()) {
      std::cerr << "deepfall: replay \"" << df::safetext::printable(*file) << "\": " << player.error() << '\n';
      return 2;
    }
    // The viewer shows what the window showed: the pictures the game only named are painted.
    if (std::string differing = player.engine().resources().makeAll(); !differing.empty())
      std::cerr << "deepfall: pictures or sounds differ from what the build measured: " << differing << "\n";
    backend.attach(player.engine());
    // What the session did before the run plays at once, unseen.
    while (player.frame() < player.runStart() && player.step()) {
    }
    const double runFrom = player.nextRealNow();
    double lastRun = -1;  // the real time of the last frame run
    double playhead = 0, speed = 1;
    bool paused = false;
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin;
    while (true) {
      const Clock::time_point frameStart = Clock::now();
      if (!backend.pollEvents()) break;
      bool quit = false;
      for (const std::string& key : backend.takeKeys()) {
        if (key == "space") paused = !paused;
        if (key == "right" || key == "=" || key == "+" || key == "keypad +") speed = std::min(16.0, speed * 2);
        if (key == "left" || key == "-" || key == "keypad -") speed = std::max(0.25, speed / 2);
        if (key == "escape" || key == "q") quit = true;
      }
      if (quit) break;
      if (!paused) playhead += std::chrono::duration<double>(frameStart - last).count() * speed;
      last = frameStart;
      // Every recorded frame whose time has come, at the recorded clock.
      // (A file changed under the player ends its frames early: step() runs nothing then.)
      // A picture asked for stops at the first frame at its time, as the window's picture did.
      auto shotDue = [&] { return shot && lastRun >= shot->first; };
      while (!shotDue() && player.frame() < player.frames() && player.nextRealNow() - runFrom <= playhead) {
        const double at = player.nextRealNow();
        if (!player.step()) break;
        lastRun = at;
      }
      backend.syncAudio();
      backend.draw();
      if (shotDue()) {
        if (std::string e = backend.screenshot(shot->second); !e.empty()) {
          std::cerr << "deepfall: " << e << '\n';
          status = 1;
        }
        shot.reset();
      }
      backend.present();
      if (quitAfter && std::chrono::duration<double>(Clock::now() - begin).count() >= *quitAfter) break;
      std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(16));
    }
    backend.close();
  }
  return status;
}

int runPlay(const CommandLine& command, df::GameRegistry registry, Clock::time_point started) {
  PlaySession session(command, started);
  return session.run(std::move(registry));
}

int runGallery(const std::vector<std::string>& args, const std::function<df::GameRegistry()>& registry) {
  CommandLine command;
  std::string error = args.size() >= 2 ? "" : "gallery: needs a size and a folder: deepfall gallery WxH DIR [NAME]...";
  if (error.empty()) error = parseCommandLine({"--window", args[0]}, command);
  std::error_code ec;
  if (error.empty() && !std::filesystem::is_directory(args[1], ec) && !std::filesystem::create_directories(args[1], ec))
    error = "gallery: cannot make the folder \"" + args[1] + "\": " + ec.message();
  if (!error.empty()) {
    std::cerr << "deepfall: " << error << '\n';
    return 2;
  }
  // Named screens: only those, from the runs that show them.
  std::vector<std::string> only(args.begin() + 2, args.end());
  for (GalleryRun run : galleryRuns()) {
    if (!only.empty())
      std::erase_if(run.shots,
                    [&only](const auto& s) { return std::find(only.begin(), only.end(), s.second) == only.end(); });
    if (run.shots.empty()) continue;
    CommandLine shot = command;
    shot.options.scene = run.scene;
    shot.options.prefs = run.prefs;
    shot.play.scriptText = run.script;
    shot.play.memoryPrefs = true;
    shot.play.fixedClock = true;
    for (const auto& [t, name] : run.shots)
      shot.play.screenshots.emplace_back(t, (std::filesystem::path(args[1]) / (name + ".png")).string());
    if (int status = runPlay(shot, registry(), Clock::now()); status != 0) return status;
    for (const auto& [t, name] : run.shots)
      std::cout << (std::filesystem::path(args[1]) / (name + ".png")).string() << '\n';
  }
  return 0;
}

}  // namespace deepfall
