#include "app/simulator/SimDriver.h"

#include "app/OutputFiles.h"
#include "app/driver/InputFile.h"
#include "app/replays/ReplayRules.h"
#include "platform/core/SafeText.h"
#include "platform/services/AdService.h"
#include "platform/services/Resources.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/StoredFile.h"

namespace deepfall {

namespace {

// `--option "value"` for a message, on one line whatever the value holds.
std::string optionValue(const char* option, const std::string& value) {
  return std::string(option) + " \"" + df::safetext::printable(value) + "\"";
}

}  // namespace

Simulation::Simulation(const SimOptions& options, df::GameRegistry registry, Sink traceSink) {
  setUp(options, std::move(registry), std::nullopt, std::move(traceSink));
}

Simulation::Simulation(const SimOptions& options, df::GameRegistry registry, Script script, Sink traceSink) {
  setUp(options, std::move(registry), std::move(script), std::move(traceSink));
}

// The scene goes before the trace file, since its teardown may still write.
Simulation::~Simulation() { driver_.reset(); }

void Simulation::setUp(const SimOptions& options, df::GameRegistry registry, std::optional<Script> script, Sink sink) {
  fps_ = options.fps;
  pace_ = options.windowClock ? kWindowPace : 0;
  seconds_ = options.seconds;
  over_ = true;  // until everything below has worked

  // Every input is checked before anything is written, so that a bad run leaves no trace and
  // no changed preference file behind.
  // What the run writes is neither a device nor one of its own inputs.
  OutputFiles files;
  files.reads("--prefs", options.prefsFile);
  files.reads("--script", options.scriptFile);
  files.reads("--level", options.levelFile);
  if (!sink) files.writes("--trace", options.traceFile);
  files.writes("--record", options.recordFile);
  if (std::string e = files.problem(); !e.empty()) {
    error_ = e;
    return;
  }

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

  if (options.recordFile)
    for (const ScriptCommand& c : script->commands())
      if (const char* tool = scriptOnly(c.kind)) {
        error_ = "--record: script line " + std::to_string(c.line) + ": `" + tool +
                 "` is not play, and a replay holds only play (touches, tilt, keys, the services' answers)";
        return;
      }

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

  if (!sink && options.traceFile) {
    if (std::string e = file_.open(*options.traceFile); !e.empty()) {
      error_ = e;
      return;
    }
    sink = file_.sink();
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
  config.traceSink = sink;
  driver_ = std::make_unique<FrameDriver>(std::make_unique<df::Engine>(config, std::move(registry)), sink);
  df::Engine& engine = driver_->engine();
  if (const std::string& why = engine.prefs().refusal(); !why.empty()) {
    error_ = optionValue("--prefs", *options.prefsFile) + ": " + why;
    return;
  }

  if (level) engine.resources().addText("lvl1", std::move(*level));
  engine.ads().setInitSucceeds(options.adsOk);
  if (options.dialogs) engine.screens().hook();
  driver_->setUpPrefs(options.prefs);
  driver_->setBot(makeBot(options.bot, options.seed, options.screenWidth, options.screenHeight));
  driver_->setScript(script->commands());
  if (options.recordFile) {
    ReplayHeader h;
    h.fps = pace_ > 0 ? 0 : fps_;
    h.pace = pace_;
    h.adsInit = options.adsOk;
    if (options.bot != "none") h.bot = options.bot;
    driver_->record(h, options.seed, options.scene, ReplayRecorder::Target{{}, options.recordFile});
    // The ticket goes to the first run of the game.
    if (options.ticket)
      driver_->recorder()->ticketFor =
          [ticket = std::optional(ReplayRecorder::RunTicket{*options.ticket, options.seed})]() mutable {
            return std::exchange(ticket, std::nullopt);
          };
  }
  driver_->start(options.scene);
  if (driver_->recorder() && !driver_->recorder()->problem().empty()) {
    error_ = "--record \"" + *options.recordFile + "\": " + driver_->recorder()->problem();
    return;
  }
  over_ = false;
}

bool Simulation::step() {
  if (over_ || failed()) return false;
  const double now = clockAt(frame_);
  if (!(now < seconds_)) {
    over_ = true;
    return false;
  }
  const bool ran = driver_->frame(now);
  if (ran) ++frame_;
  if (!driver_->error().empty()) error_ = driver_->error();
  if (driver_->over()) over_ = true;
  return ran;
}

double Simulation::clockAt(long frame) const {
  // The window's pacer counts its due times from its start in whole periods.
  if (pace_ > 0) return 0.0 + static_cast<double>(frame) * (1.0 / pace_);
  return static_cast<double>(frame) / fps_;
}

int Simulation::run() {
  while (step()) {
  }
  finish();
  return failed() ? 2 : 0;
}

void Simulation::finish() {
  if (!driver_) return;
  std::string recording = driver_->finish(clockAt(frame_));
  if (!recording.empty() && error_.empty()) error_ = recording;
  if (std::string e = file_.finish(); !e.empty() && error_.empty()) error_ = e;
}

}  // namespace deepfall
