#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/bots/Bots.h"
#include "app/driver/FrameDriver.h"
#include "app/driver/Script.h"
#include "app/driver/TraceFile.h"
#include "app/simulator/SimOptions.h"
#include "platform/core/Engine.h"

namespace deepfall {

// A headless run: the frame driver on a fixed frame clock (frame n starts at n / fps real
// seconds), for as many seconds as the options say, with the options' script, automatic player,
// trace and recording. Benchmarks drive it frame by frame with `step`.
class Simulation {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Reads the files the options name (script, level), opens the trace and sets up the engine;
  // every problem shows in `error()`, and a simulation with one runs no frame. `traceSink`, when
  // given, receives the trace lines instead of the file of `options.traceFile`.
  Simulation(const SimOptions& options, df::GameRegistry registry, Sink traceSink = {});
  // The same with a script already read, in place of `options.scriptFile`.
  Simulation(const SimOptions& options, df::GameRegistry registry, Script script, Sink traceSink = {});
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // Runs the next frame. Returns false, running nothing, once the run is over: its time is up,
  // it was told to quit, or something went wrong.
  bool step();
  // Runs every frame, then writes the `end` line. Returns the exit status: 0, or 2 with `error()`.
  int run();
  // Writes the `end` line (once) and flushes the trace.
  void finish();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  long framesRun() const { return frame_; }
  df::Engine& engine() { return driver_->engine(); }
  // Plays on with this automatic player (or none) in place of the one the options named.
  void setBot(std::unique_ptr<Bot> bot) { driver_->setBot(std::move(bot)); }

 private:
  void setUp(const SimOptions& options, df::GameRegistry registry, std::optional<Script> script, Sink sink);

  // When frame `frame` starts, in real seconds: n / fps, or on the window's paced clock.
  double clockAt(long frame) const;

  int fps_ = 60;
  double pace_ = 0;
  double seconds_ = 60;
  std::unique_ptr<FrameDriver> driver_;
  long frame_ = 0;
  bool over_ = false;
  std::string error_;

  TraceFile file_;
};

}  // namespace deepfall
