#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/Snapshot.h"
#include "app/replays/Replay.h"
#include "platform/core/FrameObserver.h"

namespace deepfall {

// Records a session into replays, one per run, from what the engine takes at the start of each
// frame: the clock, the input (touches, tilt, keys, control actions) and, between frames, the
// answers given on the services' screens (advert, age question, leaderboard) and the board's
// tickets. The window and `deepfall sim --record` use it alike; a script's direct commands (`set`,
// `call`, `ads`, `snapshot`) are not play and never reach it.
//
// Where the replays go:
// - a folder (the window's): every run of the game scene becomes a file named by its start time
//   in UTC;
//   the folder keeps the last kKeptRuns of them, and a copy of the best-scoring one as
//   kBestFile, so that it is bounded in size;
// - a file (`sim --record FILE`): the replay of the session's last run.
class ReplayRecorder : public df::FrameObserver {
 public:
  static constexpr std::size_t kKeptRuns = 10;
  static constexpr const char* kBestFile = "best.dfreplay";
  // A session longer than this (some hours of play) stops being recorded, so a replay stays small
  // enough to send and to check.
  static constexpr std::size_t kMostBytes = 16u << 20;

  // A replay this game wrote into a folder: recognised by its content, never by its name alone.
  struct StoredRun {
    std::string path;
    std::int64_t recordedAt = 0;  // Unix seconds
    bool finished = false;        // else under way, or cut off
  };
  // The runs of `folder` (files named run-*.dfreplay, or .part while recording), oldest first by
  // when they were recorded, whatever the names or the time zone say; links, folders and files
  // that are not replays of this game are left out, so nothing of the player's is ever pruned.
  static std::vector<StoredRun> storedRuns(const std::string& folder);

  struct Target {
    std::optional<std::string> folder;
    std::optional<std::string> file;
  };

  // Starts recording the session of `engine`, which has not loaded its first scene yet; the
  // header's stored values are the engine's now, as is whether the services ask through their
  // screens.
  ReplayRecorder(df::Engine& engine, ReplayHeader header, Target target);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // A run for the global board: the ticket the board gave for it and the seed the run plays on.
  struct RunTicket {
    std::string id;
    std::uint64_t seed = 0;
  };
  // Asked as each run of the game loads: a run given a ticket plays on its seed (the generator
  // takes it as the run's first frame starts) and carries it, in its header and in its frames, so
  // that a later run's replay plays this one again as it was. Unset, or nothing: a local run.
  std::function<std::optional<RunTicket>()> ticketFor;
  // The session ends after its last frame; `realNow` is when the frame that did not run would
  // have started. The run under way is finished and kept. Lets go of the engine.
  void finish(double realNow);

  // What went wrong writing replays, once; "" when nothing did.
  const std::string& problem() const { return problem_; }
  // The files written so far, in order, and whether each is a run for the global board.
  struct Written {
    std::string path;
    bool ticketed = false;
  };
  const std::vector<Written>& written() const { return written_; }

  void frameStarts(df::Engine& engine, double realNow) override;
  void sceneLoads(df::Engine& engine, int index) override;

 private:
  StateHasher hasher_;  // the checkpoints' hash, its lists kept from one to the next
  void encode(const ReplayFrame& f);
  void startRun(int scene);
  void endRun(bool bySceneLoad);
  void write(const std::string& bytes);
  void closeRun(bool keep);
  void prune();
  void fail(const std::string& what);

  df::Engine* engine_;
  ReplayHeader header_;
  Target target_;
  ReplayEncoder encoder_;
  std::string session_;  // every frame record so far
  long frames_ = 0;
  std::vector<ReplayEvent> pending_;  // since the last frame

  // What the last frame saw, to record only changes.
  std::vector<df::Touch> touches_;
  df::Vec3 acceleration_{};

  // The run under way.
  bool inRun_ = false;
  std::optional<std::uint64_t> reseed_;  // a ticket's seed, for the run's first frame
  long runStart_ = 0;
  std::vector<std::pair<long, std::uint64_t>> checkpoints_;
  std::FILE* file_ = nullptr;
  std::string part_, final_;
  std::uint64_t checksum_ = 0;
  int runCount_ = 0;

  bool stopped_ = false;  // too long, or the folder cannot be written
  std::string problem_;
  std::vector<Written> written_;
};

}  // namespace deepfall
