#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/driver/Snapshot.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/services/Device.h"

namespace deepfall {

// A replay: everything a run read from outside the game, frame by frame, so that the simulator
// can play it again exactly. A run is what happens between two scene loads; its replay holds the
// whole session that led to it (every frame since the game started), because what a session
// leaves behind for the next run (stored values, the advertising service's state, the random
// generator, the clocks) comes from playing those frames, not from a file.
//
// The file is binary: a header, one record per frame (a few bytes: only what changed), an end
// record with what the run came to, and a trailer with a checksum. It is written under a
// temporary name and renamed once the trailer is on disk, so a file without its trailer is a run
// that never finished (the game was closed or killed), never mistaken for a whole one.

// Something done to the game between two frames, in the order it happened.
struct ReplayEvent {
  enum class Kind : std::uint8_t {
    ScreenAnswer,  // a service's screen (advert, age question, leaderboard) was answered: choice `value`
    Command,       // a script's `set` or `ads` command (`command`, `name`, `text`, `on`, `x`)
    Snapshot,      // a script's `snapshot` with label `name`, written to the trace
    // The global board's ticket `name` for the run whose scene loaded just before this frame:
    // from this frame on the run plays on its seed `seed`.
    RunTicket,
  };
  Kind kind = Kind::Snapshot;
  int value = 0;
  std::uint64_t seed = 0;
  std::uint8_t command = 0;  // ScriptCommand::Kind
  std::string name, text;
  bool on = false;
  float x = 0;

  bool operator==(const ReplayEvent&) const = default;

  static ReplayEvent of(Kind kind, int value = 0) {
    ReplayEvent e;
    e.kind = kind;
    e.value = value;
    return e;
  }
};

// One frame as the engine took it. Input that did not change since the frame before is left out.
struct ReplayFrame {
  double realNow = 0;               // real seconds since the game started, as the engine was given them
  bool runs = true;                 // false only for the last record: what happened after the last frame
  std::vector<ReplayEvent> events;  // before the frame
  std::optional<std::vector<df::Touch>> touches;
  std::optional<df::Vec3> acceleration;
  std::vector<df::Input::KeyEvent> keys;  // presses and releases, in order
  std::vector<df::InputAction> actions;
};

// How the session was set up.
struct ReplayHeader {
  std::string version;  // of the game that recorded it
  std::uint64_t levelHash = 0;
  std::uint64_t seed = 1;
  int screenWidth = df::ScreenLayout::kReferenceWidth, screenHeight = df::ScreenLayout::kReferenceHeight;
  df::Rect safeArea{0, 0, df::ScreenLayout::kWidth, df::ScreenLayout::kHeight};
  int firstScene = 1;
  int fps = 0;      // the simulator's fixed frame rate: frame n starts at n / fps; 0 for a window
  double pace = 0;  // the window's paced rate: frames start at a start + k / pace, the start moving
                    // after a stall; 0 for none
  // The services asked through their screens (the window; the simulator with --dialogs), whose
  // answers the replay holds; else they answered at once.
  bool serviceScreens = false;
  bool adsInit = true, adsRewarded = true;
  std::map<std::string, int> prefs;  // stored values when the session started
  std::int64_t recordedAt = 0;       // Unix seconds at the run's start
  long runStart = 0;                 // the run's first frame (frames count from the session's start)
  int runScene = 1;
  // A run for the global board: the ticket the board gave for it, whose seed the generator takes
  // before the run's first frame. Empty for a run that stays on the local board.
  std::string ticket;
  std::uint64_t ticketSeed = 0;
  std::string bot;  // the built-in automatic player that made the run; empty for a player's
};

// What a run came to, recorded at its end and found again by re-simulating it.
struct ReplayResult {
  long frames = 0;                // of the whole session up to the run's end
  long runFrames = 0;             // of the run
  bool endedBySceneLoad = false;  // else the session ended with it
  bool hasScore = false;          // a run of the game scene
  int score = 0;                  // the run's whole metres
  int best = 0;                   // the stored best at the end
  std::uint64_t finalHash = 0;    // of the game state at the end
  // Hashes of the game state every kCheckpointFrames frames of the run: (run frame, hash).
  std::vector<std::pair<long, std::uint64_t>> checkpoints;

  bool operator==(const ReplayResult&) const = default;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;
  ReplayResult result;
};

// Why a file is not a replay that can be played.
enum class ReplayProblem {
  None,
  NotAReplay,    // some other file
  OtherVersion,  // recorded by another version of the game or format
  Unfinished,    // no end: the recording stopped before the run ended
  Damaged,       // whole, but its records do not read
  Changed,       // whole, but its checksum does not match: changed after it was recorded
  TooLarge,      // larger than any real run's replay
};

// Format 2 added the run's ticket and the bot mark to the header; format 1 files still read.
inline constexpr int kReplayFormat = 2;
inline constexpr int kOldestReplayFormat = 1;
// The longest ticket and bot name a header may hold.
inline constexpr std::size_t kMostTicketBytes = 64;
inline constexpr long kCheckpointFrames = 120;
inline constexpr const char* kReplayExtension = ".dfreplay";

// FNV-1a, 64 bits: the level data's hash, the state hashes and the checksum.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

// The run's score, the stored best and the state hash, as the game shows them now.
void readOutcome(df::Engine& engine, ReplayResult& into);
// The hash of the level data the game would load ("lvl1").
std::uint64_t levelHash(df::Engine& engine);

// Where the frames of a session fall on its clock, so that a frame on time takes no bytes: the
// simulator's n / fps, or the window's pace (start + k / pace) with the start moving after a stall.
struct ReplayClock {
  int fps = 0;
  double pace = 0;
  double start = 0;
  long k = -1;
  // When the frame `index` starts if it is on time; nothing without a clock.
  std::optional<double> onTime(long index) const {
    if (fps > 0) return static_cast<double>(index) / fps;
    if (pace > 0) return start + static_cast<double>(k + 1) * (1.0 / pace);
    return std::nullopt;
  }
  void tick() { ++k; }
  void restart(double at) {
    start = at;
    k = 0;
  }
};

// Writes replay records one after the other; a session's frames carry their changes from the
// frame before, so one encoder sees every frame of a session in order.
class ReplayEncoder {
 public:
  explicit ReplayEncoder(int fps = 0, double pace = 0) : clock_{fps, pace} {}
  static std::string header(const ReplayHeader& h);
  // Appends one frame (or the last record) to `out`.
  void frame(const ReplayFrame& f, long index, std::string& out);
  // The end record and the trailer; `checksum` is the running hash of every byte before them.
  static std::string end(const ReplayResult& r, std::uint64_t checksum);
  static std::string endOfFrames();

 private:
  ReplayClock clock_;
};

// The whole file of a replay (what the recorder writes bit by bit).
std::string encodeReplay(const Replay& replay);

// Reads a replay file's bytes, every frame into `out` (ReplayReader reads one without keeping its
// frames). Returns None, or the problem with `message` saying it in one line. An unfinished file
// still gives its header.
ReplayProblem readReplay(std::string_view bytes, Replay& out, std::string& message);
// Reads a file; the message names it.
ReplayProblem readReplayFile(const std::string& path, Replay& out, std::string& message);

}  // namespace deepfall
