/*
 * Runs the game in a window, either played live or as a timed benchmark. `runPlay` builds one
 * session, whose `run` sets up the engine, window and script runner, hands over to `play` or
 * `bench`, and closes with an `end` trace line. Both loops go through `frame`, which fixes the
 * order of events, script commands, engine step, sound and drawing. Presenting is left to the
 * loops, so that `play` can take screenshots between drawing and presenting. `frame` returns false
 * to stop and leaves an error's exit status in `status_`.
 */
#include "app/PlayMode.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "app/Bots.h"
#include "app/InputFile.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/Snapshot.h"
#include "platform/Device.h"
#include "platform/PreferenceStore.h"
#include "platform/sdl/SdlBackend.h"

namespace deepfall {

namespace {

using Clock = std::chrono::steady_clock;

// A busy moment: this far into a run with the automatic player, the shaft is full of hazards.
constexpr double kBenchWarmUpSeconds = 20;
constexpr int kBenchFps = 60;

double millisecondsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The value below which `share` of the sorted samples lie.
double percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Picks the nearest rank: 100 samples at 0.99 give 0.99 * 99 + 0.5 = 98.51, cut to index 98, the
  // 99th smallest.
  auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(at, samples.size() - 1)];
}

// One run in the window.
class PlaySession {
 public:
  PlaySession(const CommandLine& command, Clock::time_point started) : command_(command), started_(started) {}
  ~PlaySession() {
    // The backend was opened on the engine, so it closes first. The engine's trace sink writes to
    // `trace_`, so the engine goes before the file is closed. Standard output is flushed but left
    // open, since the session did not open it.
    backend_.close();
    engine_.reset();
    if (trace_ && trace_ != stdout) std::fclose(trace_);
    if (trace_ == stdout) std::fflush(stdout);
  }
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  int run(df::GameRegistry registry) {
    // A failed set-up skips the `end` line; the destructor still releases what was opened.
    if (int status = setUp(std::move(registry)); status != 0) return status;
    int status = command_.play.benchFrames ? bench() : play();
    writeEnd();
    return status;
  }

 private:
  // Hands `status` back without storing it: the caller returns it or assigns it to `status_`.
  int fail(int status, const std::string& message) {
    std::cerr << "deepfall: " << message << '\n';
    return status;
  }

  // Checks the script, the scene and the trace file before the engine and window exist; these end
  // the run with 2, a window that does not open with 1. The script parser and the scene check read
  // `registry`, so both must come before it is moved into the engine.
  int setUp(df::GameRegistry registry) {
    const SimOptions& o = command_.options;
    Script script;
    if (o.scriptFile) {
      std::string text;
      if (!readInputFile(*o.scriptFile, text))
        return fail(2, "--script \"" + *o.scriptFile + "\": cannot read the file");
      if (std::string e = Script::parse(text, registry, script); !e.empty()) return fail(2, e);
    }
    commands_ = script.commands();
    // A benchmark plays scene 1 whatever scene the options name.
    int scene = command_.play.benchFrames ? 1 : o.scene;
    bool hasScene = false;
    for (const auto& s : registry.scenes) hasScene = hasScene || s.index == scene;
    if (!hasScene) return fail(2, "--scene \"" + std::to_string(scene) + "\": the game has no such scene");
    if (o.traceFile) {
      trace_ = *o.traceFile == "-" ? stdout : std::fopen(o.traceFile->c_str(), "w");
      if (!trace_) return fail(2, "--trace \"" + *o.traceFile + "\": cannot open the file for writing");
      sink_ = [f = trace_](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
      };
    }

    df::EngineConfig config;
    config.seed = o.seed;
    config.prefsFile = o.prefsFile.value_or(df::PreferenceStore::defaultPreferencesFile());
    config.traceSink = sink_;
    engine_ = std::make_unique<df::Engine>(config, std::move(registry));
    // Stored values the run starts from are set up, not played: the trace does not show them.
    engine_->trace().setSink({});
    for (const auto& [key, value] : o.prefs) engine_->prefs().setInt(key, value);
    if (sink_) engine_->trace().setSink(sink_);

    df::WindowOptions window;
    window.width = command_.play.windowWidth;
    window.height = command_.play.windowHeight;
    window.fullscreen = command_.play.fullscreen;
    window.vsync = !command_.play.benchFrames;  // frames are timed as fast as they go
    if (std::string e = backend_.open(*engine_, window); !e.empty()) return fail(1, e);
    if (std::string w = backend_.warnings(); !w.empty()) std::cerr << "deepfall: " << w << '\n';
    runner_ = std::make_unique<ScriptRunner>(*engine_, 1080.0f, 1920.0f);
    engine_->loadScene(scene);
    engine_->loadPendingScene();
    return 0;
  }

  // Does nothing without a trace file, so callers need not check. An entry in `fields` replaces a
  // common key of the same name.
  void writeLine(long frame, double t, const char* ev, df::Json fields) {
    if (!sink_) return;
    df::Json line;
    line["frame"] = frame;
    line["t"] = t;
    line["gt"] = engine_->time().time;
    line["ev"] = ev;
    for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    sink_(line.dump());
  }

  void writeEnd() {
    if (!engine_) return;
    const df::Time& time = engine_->time();
    // The frame number is held at 0 for a session in which no frame ran.
    writeLine(time.frameCount > 0 ? time.frameCount - 1 : 0, time.unscaledTime, "end",
              {{"state", snapshotState(*engine_)}});
  }

  // Runs one frame starting at `now`: events, due commands, the frame, sound and picture.
  // Returns false once the run is over; `status_` tells how it ended.
  bool frame(double now, double delta, bool scripted, bool draw = true) {
    if (!backend_.pollEvents(static_cast<float>(delta))) return false;
    runner_->beginFrame();
    // Takes due commands in list order, and one slow frame may take several: with `now` at 2.1,
    // commands at 2.0 and 2.05 both run. The loop stops at the first that is not due, so a command
    // listed after a later one waits for it.
    while (scripted && next_ < commands_.size() && commands_[next_].time <= now) {
      const ScriptCommand& c = commands_[next_++];
      // Ends the run before this frame's engine step, with `status_` unchanged.
      if (c.kind == ScriptCommand::Kind::Quit) return false;
      if (c.kind == ScriptCommand::Kind::Snapshot) {
        writeLine(engine_->time().frameCount, now, "snapshot", {{"label", c.name}, {"state", snapshotState(*engine_)}});
        continue;
      }
      if (std::string e = runner_->apply(c); !e.empty()) {
        status_ = fail(2, e);
        return false;
      }
    }
    runner_->endFrame(backend_.pointerTouch());
    engine_->frame(now);
    // Asked after the engine step; an error ends the run with 2 before this frame's sound and
    // picture.
    if (!runner_->callError().empty()) {
      status_ = fail(2, runner_->callError());
      return false;
    }
    backend_.syncAudio();
    if (draw) {
      backend_.draw();
      if (!firstDrawnMs_) firstDrawnMs_ = millisecondsSince(started_);
    }
    return !engine_->quitRequested();
  }

  int play() {
    std::vector<std::pair<double, std::string>> shots = command_.play.screenshots;
    // The loop below walks the shots with a single index, so they must be in order of time. The
    // stable sort keeps shots of equal time as given.
    std::stable_sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t nextShot = 0;
    const Clock::time_point begin = Clock::now();
    double last = 0;
    while (true) {
      const Clock::time_point frameStart = Clock::now();
      double now = std::chrono::duration<double>(frameStart - begin).count();
      bool going = frame(now, now - last, true);
      last = now;
      // With a nonzero status the end comes at once. With status 0, the last frame still gets its
      // due screenshots and is presented.
      if (!going && status_ != 0) break;
      // One picture serves every shot that has come due: with `now` at 1.02, shots at 1.00 and
      // 1.01 both get this frame. A failed save sets the status but does not stop the run.
      for (; nextShot < shots.size() && shots[nextShot].first <= now; ++nextShot)
        if (std::string e = backend_.screenshot(shots[nextShot].second); !e.empty()) status_ = fail(1, e);
      backend_.present();
      if (!going) break;
      // Tested after the screenshots: with a shot and the quit both at 3 s, a frame at 3.01 saves
      // the shot and then ends the run.
      if (command_.play.quitAfter && now >= *command_.play.quitAfter) break;
      // The display's refresh paces frames with vsync; this keeps to the game's frame rate without it.
      int fps = engine_->device().targetFrameRate();
      // A rate of 0 or less counts as 60, a period of about 16.7 ms. The wait is measured from
      // `frameStart`, so the frame's own work shortens it and an overrun frame does not sleep.
      auto period = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
      std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(period));
    }
    for (; nextShot < shots.size(); ++nextShot)
      status_ = fail(1, "screenshot \"" + shots[nextShot].second + "\" at " + std::to_string(shots[nextShot].first) +
                            " s was not taken: the run ended before");
    return status_;
  }

  // Lets the automatic player act on the runner, as in the simulator.
  struct BotActions : Bot::Actions {
    BotActions(df::Engine& e, ScriptRunner& r) : engine(e), runner(r) {}
    void tilt(float x) override { engine.input().setAcceleration({x, 0, 0}); }
    void tap(float x, float y) override { runner.tap(x, y); }
    df::Engine& engine;
    ScriptRunner& runner;
  };

  int bench() {
    const long frames = *command_.play.benchFrames;
    // Shares the engine's seed, and the 1080 by 1920 size of the runner that receives its taps.
    std::unique_ptr<Bot> bot = makeBot("wobble", command_.options.seed, 1080, 1920);
    BotActions actions(*engine_, *runner_);
    // The frame clock is fixed, so the game reaches the same moment however fast frames draw.
    long n = 0;
    // The warm-up draws only its first frame, which gives the start-up time.
    auto step = [&](bool timed) {
      // `n` runs on from the warm-up into the timed frames: after 20 * 60 = 1200 warm-up frames,
      // the first timed one is at 20 s.
      double now = static_cast<double>(n) / kBenchFps;
      if (bot) bot->act(n, now, actions);
      bool drawn = timed || n == 0;
      bool going = frame(now, 1.0 / kBenchFps, false, drawn);
      if (drawn) backend_.present();
      ++n;
      return going;
    };
    const long warmUp = static_cast<long>(kBenchWarmUpSeconds * kBenchFps);
    for (long i = 0; i < warmUp; ++i)
      if (!step(false)) return fail(1, "the bench run ended during its warm-up");
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (long i = 0; i < frames; ++i) {
      Clock::time_point t0 = Clock::now();
      // An early end shortens the sample instead of failing, and the frame that ended the run is
      // not counted. The report prints how many frames were timed.
      if (!step(true)) break;
      times.push_back(millisecondsSince(t0));
    }
    std::printf(
        "deepfall bench: %dx%d window, %zu frames from %.0f s into a run: median %.2f ms, 99th percentile "
        "%.2f ms; first frame drawn %.0f ms after start (%s renderer)\n",
        command_.play.windowWidth, command_.play.windowHeight, times.size(), kBenchWarmUpSeconds,
        percentile(times, 0.5), percentile(times, 0.99), firstDrawnMs_.value_or(0), backend_.rendererName().c_str());
    std::fflush(stdout);
    return 0;
  }

  // Held by reference, so the command must outlive the session.
  const CommandLine& command_;
  Clock::time_point started_;
  std::unique_ptr<df::Engine> engine_;
  df::SdlBackend backend_;
  std::unique_ptr<ScriptRunner> runner_;
  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  std::FILE* trace_ = nullptr;
  // Empty without a trace file; `setUp` and `writeLine` test for that.
  std::function<void(const std::string&)> sink_;
  std::optional<double> firstDrawnMs_;
  int status_ = 0;
};

}  // namespace

int runPlay(const CommandLine& command, df::GameRegistry registry, Clock::time_point started) {
  PlaySession session(command, started);
  return session.run(std::move(registry));
}

}  // namespace deepfall
