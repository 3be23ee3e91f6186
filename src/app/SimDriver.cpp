#include "app/SimDriver.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include "app/CommandLine.h"
#include "app/InputFile.h"
#include "app/Snapshot.h"
#include "platform/AdService.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/SafeText.h"
#include "platform/Scene.h"
#include "platform/ServiceScreens.h"
#include "platform/StoredFile.h"

namespace deepfall {

namespace {

// The first frame whose start, n / fps, is at least `t`, computed from the same division the
// frame clock uses, so that a command never lands a frame early or late by rounding.
long firstFrameAt(double t, int fps) {
  double guess = std::ceil(t * fps);
  if (guess > 1e15) return std::numeric_limits<long>::max();
  long n = static_cast<long>(guess);
  while (n > 0 && static_cast<double>(n - 1) / fps >= t) --n;
  while (static_cast<double>(n) / fps < t) ++n;
  return n;
}

// `--option "value"` for a message, on one line whatever the value holds.
std::string optionValue(const char* option, const std::string& value) {
  return std::string(option) + " \"" + df::safetext::printable(value) + "\"";
}

}  // namespace

struct Simulation::BotInput : Bot::Actions {
  explicit BotInput(Simulation& s) : sim(s) {}
  void tilt(float x) override { sim.engine_->input().setAcceleration({x, 0, 0}); }
  void tap(float x, float y) override { sim.runner_->tap(x, y); }
  void swipe(float dx) override { sim.runner_->swipe(dx, 0); }
  // A control that is not in the scene is no reason to stop a run: the bot simply finds nothing.
  void press(const std::string& control) override { sim.runner_->press(control); }
  void hold(bool down) override { sim.runner_->hold(down); }
  Simulation& sim;
};

Simulation::Simulation(const SimOptions& options, df::GameRegistry registry, Sink traceSink) {
  setUp(options, std::move(registry), std::nullopt, std::move(traceSink));
}

Simulation::Simulation(const SimOptions& options, df::GameRegistry registry, Script script, Sink traceSink) {
  setUp(options, std::move(registry), std::move(script), std::move(traceSink));
}

Simulation::~Simulation() {
  recorder_.reset();
  runner_.reset();  // it lets go of the engine's hook
  // The scene goes before the trace file, since its teardown may still write.
  engine_.reset();
  if (file_ && file_ != stdout)
    std::fclose(file_);
  else if (file_)
    std::fflush(file_);
}

void Simulation::setUp(const SimOptions& options, df::GameRegistry registry, std::optional<Script> script, Sink sink) {
  fps_ = options.fps;
  seconds_ = options.seconds;
  over_ = true;  // until everything below has worked

  // Every input is checked before anything is written, so that a bad run leaves no trace and
  // no changed preference file behind.
  if (!script) {
    script.emplace();
    if (options.scriptFile) {
      std::string text;
      if (std::string why = readInputFile(*options.scriptFile, text); !why.empty()) {
        error_ = optionValue("--script", *options.scriptFile) + ": " + why;
        return;
      }
      if (std::string e = Script::parse(text, registry, *script); !e.empty()) {
        error_ = e;
        return;
      }
    }
  }
  commands_ = script->commands();
  for (const ScriptCommand& c : commands_) due_.push_back(firstFrameAt(c.time, fps_));

  std::optional<std::string> level;
  if (options.levelFile) {
    level.emplace();
    if (std::string why = readInputFile(*options.levelFile, *level); !why.empty()) {
      error_ = optionValue("--level", *options.levelFile) + ": " + why;
      return;
    }
  }
  bool hasScene = false;
  for (const auto& s : registry.scenes) hasScene = hasScene || s.index == options.scene;
  if (!hasScene) {
    error_ = "--scene \"" + std::to_string(options.scene) + "\": the game has no such scene";
    return;
  }

  // A preference file the store could not use would leave the run's stored values in memory only:
  // a bad argument like any other, found before the trace is opened.
  if (options.prefsFile) {
    using Status = df::storedfile::ReadResult::Status;
    df::storedfile::ReadResult look = df::storedfile::readWhole(*options.prefsFile);
    if (look.status == Status::notAFile || look.status == Status::unreadable) {
      error_ = optionValue("--prefs", *options.prefsFile) + ": " + look.problem;
      return;
    }
  }

  if (sink) {
    out_ = std::move(sink);
  } else if (options.traceFile) {
    traceFile_ = *options.traceFile;
    file_ = *options.traceFile == "-" ? stdout : std::fopen(options.traceFile->c_str(), "w");
    if (!file_) {
      error_ = optionValue("--trace", *options.traceFile) + ": cannot open the file for writing";
      return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    out_ = [f = file_](const std::string& line) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fputc('\n', f);
    };
  }

  df::EngineConfig config;
  config.seed = options.seed;
  config.prefsFile = options.prefsFile;
  config.screenWidth = options.screenWidth;
  config.screenHeight = options.screenHeight;
  df::Rect safe = options.safeArea.value_or(
      df::Rect{0, 0, static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)});
  config.safeX = safe.x;
  config.safeY = safe.y;
  config.safeWidth = safe.width;
  config.safeHeight = safe.height;
  config.traceSink = out_;
  engine_ = std::make_unique<df::Engine>(config, std::move(registry));
  if (const std::string& why = engine_->prefs().refusal(); !why.empty()) {
    error_ = optionValue("--prefs", *options.prefsFile) + ": " + why;
    return;
  }
  runner_ = std::make_unique<ScriptRunner>(*engine_, static_cast<float>(options.screenWidth),
                                           static_cast<float>(options.screenHeight));

  if (level) engine_->resources().addText("lvl1", std::move(*level));
  engine_->ads().setInitSucceeds(options.adsOk);
  if (options.dialogs) engine_->screens().hook();
  // Stored values the run starts from; they are set up, not played, so the trace does not show them.
  engine_->trace().setSink({});
  for (const auto& [key, value] : options.prefs) engine_->prefs().setInt(key, value);
  if (out_) engine_->trace().setSink(out_);
  bot_ = makeBot(options.bot, options.seed, options.screenWidth, options.screenHeight);
  if (options.recordFile) {
    ReplayHeader h;
    h.version = kVersion;
    h.levelHash = levelHash(*engine_);
    h.seed = options.seed;
    h.screenWidth = options.screenWidth;
    h.screenHeight = options.screenHeight;
    h.safeArea = safe;
    h.firstScene = options.scene;
    h.fps = fps_;
    h.adsInit = options.adsOk;
    recorder_ = std::make_unique<ReplayRecorder>(*engine_, h, ReplayRecorder::Target{{}, options.recordFile});
    runner_->onDirectCommand = [this](const ScriptCommand& c) { recorder_->noteCommand(c); };
  }
  // The first scene is there before the first frame, so that commands due at 0 s find it.
  engine_->loadScene(options.scene);
  engine_->loadPendingScene();
  if (recorder_ && !recorder_->problem().empty()) {
    error_ = "--record \"" + *options.recordFile + "\": " + recorder_->problem();
    return;
  }
  over_ = false;
}

void Simulation::writeLine(long frame, double t, double gt, const char* ev, df::Json fields) {
  if (!out_) return;
  df::Json line;
  line["frame"] = frame;
  line["t"] = t;
  line["gt"] = gt;
  line["ev"] = ev;
  for (auto& [key, value] : fields.items()) line[key] = std::move(value);
  out_(df::dumpLine(line));
}

void Simulation::apply(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  df::Engine& engine = *engine_;
  switch (c.kind) {
    case K::Snapshot:
      if (recorder_) recorder_->noteSnapshot(c.name);
      if (out_)
        writeLine(frame_, static_cast<double>(frame_) / fps_, engine.time().time, "snapshot",
                  {{"label", c.name}, {"state", snapshotState(engine)}});
      break;
    case K::Quit:
      over_ = true;
      break;
    default:
      if (std::string e = runner_->apply(c); !e.empty()) error_ = e;
      break;
  }
}

bool Simulation::step() {
  if (over_ || failed()) return false;
  const double now = static_cast<double>(frame_) / fps_;
  if (!(now < seconds_)) {
    over_ = true;
    return false;
  }

  runner_->beginFrame();

  if (bot_) {
    BotInput actions(*this);
    bot_->act(frame_, now, *engine_, actions);
  }
  while (next_ < commands_.size() && due_[next_] <= frame_) {
    apply(commands_[next_++]);
    if (over_ || failed()) return false;
  }

  runner_->endFrame();

  engine_->frame(now);
  ++frame_;
  if (!runner_->callError().empty()) {
    error_ = runner_->callError();
    return true;
  }
  if (engine_->quitRequested()) over_ = true;
  return true;
}

int Simulation::run() {
  while (step()) {
  }
  finish();
  return failed() ? 2 : 0;
}

void Simulation::finish() {
  if (ended_ || !engine_) return;
  ended_ = true;
  if (recorder_) {
    recorder_->finish(static_cast<double>(frame_) / fps_);
    if (!recorder_->problem().empty() && error_.empty()) error_ = recorder_->problem();
  }
  if (out_) {
    const df::Time& time = engine_->time();
    writeLine(frame_ > 0 ? frame_ - 1 : 0, time.unscaledTime, time.time, "end", {{"state", snapshotState(*engine_)}});
  }
  // A trace that did not reach its file is a failed run (a full disk, a closed output).
  if (!file_) return;
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int err = errno;
  if ((!flushed || std::ferror(file_)) && error_.empty()) {
    error_ = optionValue("--trace", traceFile_) + ": cannot write the trace";
    if (err != 0) error_ += " (" + std::error_code(err, std::generic_category()).message() + ")";
  }
}

}  // namespace deepfall
