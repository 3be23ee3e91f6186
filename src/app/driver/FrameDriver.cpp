/*
 * Gathers one frame's input from an automatic player, a script and a window's touch, then lets the
 * engine run on it. `frame` collects the input through the runner and passes on to `runFrame`,
 * which also looks for reasons to stop. Both paths report through the shared `over_`, after which
 * `frame` does nothing more. `finish` closes the recording first and writes the last trace line
 * after it.
 */
#include "app/driver/FrameDriver.h"

#include "app/Version.h"
#include "app/driver/Snapshot.h"
#include "platform/services/Device.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

// Lets the automatic player act on the frame's input as a script would.
struct FrameDriver::BotInput : Bot::Actions {
  explicit BotInput(FrameDriver& d) : driver(d) {}
  void tilt(float x) override { driver.engine_->input().setAcceleration({x, 0, 0}); }
  void tap(float x, float y) override { driver.runner_->tap(x, y); }
  void swipe(float dx) override { driver.runner_->swipe(dx, 0); }
  // A control that is not in the scene is no reason to stop a run: the bot simply finds nothing.
  void press(const std::string& control) override { driver.runner_->press(control); }
  void hold(bool down) override { driver.runner_->hold(down); }
  FrameDriver& driver;
};

FrameDriver::FrameDriver(std::unique_ptr<df::Engine> engine, Sink trace)
    : engine_(std::move(engine)), trace_(std::move(trace)) {
  // Read through `engine_`, because the parameter has been moved from and is null by now.
  const df::Device& device = engine_->device();
  runner_ = std::make_unique<ScriptRunner>(*engine_, static_cast<float>(device.screenWidth()),
                                           static_cast<float>(device.screenHeight()));
}

FrameDriver::~FrameDriver() {
  // The recorder and the runner were built on the engine, so both go before it.
  recorder_.reset();
  runner_.reset();  // it lets go of the engine's hook
  engine_.reset();  // the scene goes while the trace's sink is still there: its teardown may write
}

void FrameDriver::setUpPrefs(const std::vector<std::pair<std::string, int>>& prefs) {
  // An empty sink keeps the stored values out of the trace until the real one is put back.
  engine_->trace().setSink({});
  for (const auto& [key, value] : prefs) engine_->prefs().setInt(key, value);
  if (trace_) engine_->trace().setSink(trace_);
}

void FrameDriver::record(ReplayHeader h, std::uint64_t seed, int firstScene, ReplayRecorder::Target target) {
  const df::Device& device = engine_->device();
  h.version = kVersion;
  h.levelHash = levelHash(*engine_);
  h.seed = seed;
  h.screenWidth = device.screenWidth();
  h.screenHeight = device.screenHeight();
  h.safeArea = device.safeArea();
  h.firstScene = firstScene;
  recorder_ = std::make_unique<ReplayRecorder>(*engine_, h, std::move(target));
}

void FrameDriver::start(int scene) {
  engine_->loadScene(scene);
  engine_->loadPendingScene();
}

void FrameDriver::writeLine(long frame, double t, const char* ev, df::Json fields) {
  if (!trace_) return;
  df::Json line;
  line["frame"] = frame;
  line["t"] = t;
  line["gt"] = engine_->time().time;
  line["ev"] = ev;
  for (auto& [key, value] : fields.items()) line[key] = std::move(value);
  trace_(df::dumpLine(line));
}

void FrameDriver::writeSnapshot(double now, const std::string& label) {
  // Tested here as well as in `writeLine`, so that no state is gathered when nobody receives it.
  if (trace_)
    writeLine(engine_->time().frameCount, now, "snapshot", {{"label", label}, {"state", snapshotState(*engine_)}});
}

void FrameDriver::apply(const ScriptCommand& c, double now) {
  using K = ScriptCommand::Kind;
  switch (c.kind) {
    case K::Snapshot:
      writeSnapshot(now, c.name);
      break;
    case K::Quit:
      over_ = true;
      break;
    default:
      if (std::string e = runner_->apply(c); !e.empty()) {
        error_ = e;
        over_ = true;
      }
      break;
  }
}

bool FrameDriver::frame(double now, const std::optional<df::Touch>& pointer) {
  if (over_) return false;
  runner_->beginFrame();
  if (bot_) {
    BotInput actions(*this);
    bot_->act(engine_->time().frameCount, now, *engine_, actions);
  }
  // Catches up on everything due: at `now` 0.03, commands for 0.01 and 0.02 both apply. `next_`
  // moves on before the call, so none applies twice.
  while (next_ < commands_.size() && commands_[next_].time <= now) {
    apply(commands_[next_++], now);
    if (over_) return false;
  }
  runner_->endFrame(pointer);
  runFrame(now);
  return true;
}

void FrameDriver::runFrame(double now) {
  engine_->frame(now);
  // By now the frame has run, so `frame` still returns true for it and only the next call returns
  // false.
  if (!runner_->callError().empty()) {
    error_ = runner_->callError();
    over_ = true;
  }
  if (engine_->quitRequested()) over_ = true;
}

std::string FrameDriver::finish(double lastNow) {
  if (ended_) return "";
  // Set before the work, so a second call returns "" even if the first reported a problem.
  ended_ = true;
  std::string problem;
  if (recorder_) {
    recorder_->finish(lastNow);
    problem = recorder_->problem();
  }
  const df::Time& time = engine_->time();
  // The count is one past the number written: 10 gives 9, and 0 stays 0.
  writeLine(time.frameCount > 0 ? time.frameCount - 1 : 0, time.unscaledTime, "end",
            {{"state", snapshotState(*engine_)}});
  return problem;
}

}  // namespace deepfall
