#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/FrameDriver.h"
#include "app/driver/Snapshot.h"
#include "app/replays/Replay.h"
#include "app/replays/ReplayReader.h"
#include "app/replays/ReplayRules.h"
#include "platform/core/FrameObserver.h"

namespace deepfall {

// Plays a replay again: the engine set up as the session was, then every frame with its recorded
// clock, input and answers. Needs no window; the simulator, `deepfall verify`, the window's
// `deepfall replay` and a leaderboard server use it alike.
class ReplayPlayer : public df::FrameObserver {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // `trace`, when set, receives the trace lines from the session's start, as the recording run
  // wrote them. `levelText` stands in for the built-in level data (a run recorded with `--level`).
  // `replay` has been checked and found whole; the player reads its frames as it plays them.
  ReplayPlayer(ReplayReader& replay, df::GameRegistry registry, Sink trace = {},
               std::optional<std::string> levelText = std::nullopt);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // A set-up problem (other level data): nothing can be played. One line.
  const std::string& error() const { return error_; }

  // Runs the next recorded frame with what came before it. Returns false, running nothing, once
  // every frame has run.
  bool step();
  // Runs every frame left, then what came after the last one, and writes the `end` line.
  void finish();

  // Where the re-simulation parted from the recording, if it did: the first frame whose state
  // differs from a recorded hash, or where a recorded answer found no screen to answer.
  struct Divergence {
    long frame;      // counted from the session's start, as in the trace
    long matchedAt;  // the last frame at which the state still matched (-1: none checked)
    std::string what;
  };
  const std::optional<Divergence>& divergence() const { return divergence_; }
  // The last frame at which the state still matched a recorded hash (-1: none did).
  long lastMatched() const { return lastMatched_; }
  // What the re-simulation came to (valid after `finish`).
  const ReplayResult& result() const { return found_; }

  df::Engine& engine() { return driver_->engine(); }
  long frame() const { return next_; }  // frames run so far
  long runStart() const { return header_.runStart; }
  long frames() const { return recorded_.frames; }
  long sceneLoads() const { return sceneLoads_; }  // so far, the first scene's included
  // The recorded clock of the next frame (of the last one once all have run).
  double nextRealNow() const { return ahead_.realNow; }

  void frameStarts(df::Engine& engine, double realNow) override;
  void sceneLoads(df::Engine& engine, int index) override;

 private:
  StateHasher hasher_;  // the checkpoints' hash, its lists kept from one to the next
  void applyEvents(const ReplayFrame& f);
  void diverge(long frame, std::string what);
  void readAhead();

  ReplayReader& replay_;
  const ReplayHeader& header_;
  const ReplayResult& recorded_;
  ReplayFrame ahead_;  // the next record
  bool hasAhead_ = false;
  Sink trace_;
  std::unique_ptr<FrameDriver> driver_;
  std::string error_;
  long next_ = 0;
  bool finished_ = false;
  std::size_t checkpoint_ = 0;
  long lastMatched_ = -1;
  bool runLoaded_ = false;
  long sceneLoads_ = 0;
  long loadedBefore_ = -1;  // the frame before which a scene loaded last
  bool ticketMet_ = false;  // the run's ticket came with its first frame
  ReplayResult found_;
  std::optional<Divergence> divergence_;
};

// What `deepfall verify` found. `status`: 0 reproduces, 1 does not, 2 not a whole replay of this
// version. `message`: one line. `divergingFrame`: where a run that does not reproduce parts from
// its recording (counted from the session's start), -1 when that is not known (a changed file).
struct Verification {
  int status = 2;
  std::string message;
  long divergingFrame = -1;
  ReplayResult found;
  bool interrupted = false;  // stopped by `VerifyBudget::keepGoing`: it came to nothing
};
// The most one verification may cost; a run over it is refused (status 1) where it went over.
struct VerifyBudget {
  long mostSceneLoads = 0;    // 0: any number
  double mostCpuSeconds = 0;  // of the verifying thread; 0: no limit
  // Asked every kAskEveryFrames frames; false interrupts the verification.
  std::function<bool()> keepGoing;
  static constexpr long kAskEveryFrames = 60;
};
// A replay that holds what is not play (ReplayRules) is not verified: status 2, "not a replay of
// play".
Verification verifyReplay(std::string_view bytes, df::GameRegistry registry, const VerifyBudget& budget = {});
// The same for a file, read as it plays; the message names it.
Verification verifyReplayFile(const std::string& path, df::GameRegistry registry);
// The same for an opened reader, which `rules` looked at as it was checked.
Verification verifyReplay(ReplayReader& replay, const PlayRules& rules, df::GameRegistry registry,
                          const VerifyBudget& budget = {});

}  // namespace deepfall
