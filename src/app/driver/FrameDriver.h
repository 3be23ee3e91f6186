#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/bots/Bots.h"
#include "app/driver/Script.h"
#include "app/driver/ScriptRunner.h"
#include "app/replays/ReplayRecorder.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace deepfall {

// The steps around the engine's frame that every way of running the game shares: the simulator,
// the window (play, the gallery, the window's bench), the replay viewer and the benchmarks. It
// sets a run up (stored values, automatic player, script, recording, first scene), then runs one
// frame each time it is asked, with the clock its caller gives: nothing here waits or loops, so a
// browser's main loop, a window's paced loop and a simulator's fixed clock all call the same
// `frame`. What is the caller's own stays with the caller: reading its files, pacing, drawing,
// its window's events and screenshots.
//
// One frame: the script runner's touch carries over, the automatic player acts, the commands due
// by then apply in order (a snapshot writes its trace line, `quit` ends the run), the frame's
// first touch is routed through the interface (a scripted one, else the window's pointer), and
// the engine runs its frame.
class FrameDriver {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Drives `engine`, which has not loaded a scene yet. `trace` receives the driver's own trace
  // lines (snapshots and the `end` line), like the engine's; may be unset.
  FrameDriver(std::unique_ptr<df::Engine> engine, Sink trace);
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // --- set-up, before `start` --------------------------------------------------------------
  // Stored values the run starts from, written in order: set up, not played, so the trace does
  // not show them.
  void setUpPrefs(const std::vector<std::pair<std::string, int>>& prefs);
  // Commands that apply at the first frame starting at or after their time.
  void setScript(std::vector<ScriptCommand> commands) { commands_ = std::move(commands); }
  // Plays on with this automatic player (or none); may change between frames.
  void setBot(std::unique_ptr<Bot> bot) { bot_ = std::move(bot); }
  // Records the session from its first scene on. `header` needs only what is the caller's own
  // (the clock it paces by, the advertising answers it starts with); the rest is filled in here.
  void record(ReplayHeader header, std::uint64_t seed, int firstScene, ReplayRecorder::Target target);
  // Loads the first scene before the first frame, so that commands due at 0 s find it.
  void start(int scene);

  // --- frames ------------------------------------------------------------------------------
  // Runs the frame that starts at `now` real seconds. `pointer` is the window's touch, seen when
  // no scripted touch is under way. Returns false, with the frame not run, once the run is over
  // (a `quit`, the game asked to quit, or a failed command: see `error`).
  bool frame(double now, const std::optional<df::Touch>& pointer = std::nullopt);
  // Only the engine's frame, for a caller that brings the frame's input itself (a replay's
  // recorded input): the checks after it are the same as in `frame`.
  void runFrame(double now);

  // The session ends: a recording is finished (`lastNow`: when the frame that did not run would
  // have started) and the `end` line written, once. Returns "" or what went wrong recording.
  std::string finish(double lastNow);

  bool over() const { return over_; }
  const std::string& error() const { return error_; }
  df::Engine& engine() { return *engine_; }
  ScriptRunner& runner() { return *runner_; }
  ReplayRecorder* recorder() { return recorder_.get(); }

  // A trace line of the driver's own: `frame`, `t`, `gt`, `ev`, then `fields`.
  void writeLine(long frame, double t, const char* ev, df::Json fields);
  // A `snapshot` line: the state as the previous frame left it.
  void writeSnapshot(double now, const std::string& label);

 private:
  struct BotInput;
  void apply(const ScriptCommand& c, double now);

  std::unique_ptr<df::Engine> engine_;
  std::unique_ptr<ScriptRunner> runner_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<Bot> bot_;
  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  Sink trace_;
  bool over_ = false;
  bool ended_ = false;
  std::string error_;
};

}  // namespace deepfall
