#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/replays/Replay.h"

namespace deepfall {

// What a real run can put into a replay, so that a file that claims more is refused at once
// instead of costing hours or gigabytes. The recorder stops at ReplayRecorder::kMostBytes of
// frames; a whole file adds its header and its state hashes to that.
struct ReplayLimits {
  static constexpr std::uint64_t kMostBytes = 20u << 20;  // a whole file
  static constexpr std::size_t kMostVersion = 64;         // bytes of the version text
  static constexpr std::size_t kMostKey = 64;             // bytes of a stored key or a key's name
  static constexpr std::size_t kMostText = 1024;          // bytes of any other text
  static constexpr std::size_t kMostTouches = 10;         // at once: the fingers a screen follows
  static constexpr std::size_t kMostKeyEvents = 256;      // presses and releases in one frame
  static constexpr std::size_t kMostActions = 64;         // control actions in one frame
  static constexpr std::size_t kMostEvents = 1024;        // answers and commands between two frames
  static constexpr std::size_t kMostArgs = 16;            // arguments of one control action
};

// Reads a replay from a file or from bytes in memory in one pass and with a fixed amount of memory,
// whatever the file holds: `check` goes through every record once and keeps only the header, the
// recorded result and a few facts about the frames; `next` then hands out the frames one at a time
// for playing, from the same open file. All text is checked to be UTF-8. A file is looked at
// before it is opened: only a regular file of at most ReplayLimits::kMostBytes is read, so a
// folder, a device or a named pipe is refused rather than read or waited on.
class ReplayReader {
 public:
  ReplayReader();
  ~ReplayReader();
  ReplayReader(const ReplayReader&) = delete;
  ReplayReader& operator=(const ReplayReader&) = delete;

  // Shown every record as the check reads it, with the index of its frame (a rule that looks at
  // every frame, such as what a replay may hold, needs no pass of its own). Set before opening.
  void inspect(std::function<void(const ReplayFrame& f, long index)> look) { inspect_ = std::move(look); }

  // Opens the file `path` and checks it; the message names the file. With `headerOnly`, reads no
  // further than the header (None or Unfinished then say only that it is one of this game's).
  ReplayProblem openFile(const std::string& path, bool headerOnly = false);
  // Checks bytes in memory (a server's upload); they are not copied and must outlive the reader.
  ReplayProblem openBytes(std::string_view bytes);

  ReplayProblem problem() const { return problem_; }
  // One line saying what is wrong (naming the file), or empty; `reason` says it without the name.
  const std::string& message() const { return message_; }
  const std::string& reason() const { return reason_; }
  // Valid after a check that got past the header (an unfinished file still has one, for listing).
  const ReplayHeader& header() const { return header_; }
  const ReplayResult& result() const { return result_; }
  // The recorded clock of the run's first frame and of the session's last frame.
  double runStartTime() const { return runStartTime_; }
  double lastFrameTime() const { return lastFrameTime_; }
  // Where the header ends and where the frames end (the end record starts), in bytes.
  std::uint64_t headerEnd() const { return headerEnd_; }
  std::uint64_t framesEnd() const { return framesEnd_; }

  // After a check that found nothing wrong: the next record from the first, into `f` (whose room
  // is reused). Returns false, filling nothing, once the records are all read; the last one may be
  // what came after the last frame (`runs` false).
  bool next(ReplayFrame& f);
  // Whether the frames `next` read are not those that were checked: the file changed in between.
  bool changedSinceCheck() const { return changed_; }

  // The bytes of [from, to) one piece after the other (for copying a checked replay); false when
  // they no longer read.
  bool copy(std::uint64_t from, std::uint64_t to, std::string& out);

  // Fills `out` with every record (for tools and tests; a whole session's frames take memory).
  ReplayProblem readAll(Replay& out);

  // Its bytes as they are read (defined where they are).
  class Stream;

 private:
  ReplayProblem check();
  ReplayProblem fail(ReplayProblem p, std::string message);

  std::function<void(const ReplayFrame&, long)> inspect_;
  int format_ = kReplayFormat;
  bool headerOnly_ = false;
  int fd_ = -1;
  std::string_view bytes_;
  std::string name_;  // for messages: "\"FILE\": ", or empty
  std::uint64_t size_ = 0;
  ReplayProblem problem_ = ReplayProblem::NotAReplay;
  std::string message_, reason_;
  ReplayHeader header_;
  ReplayResult result_;
  double runStartTime_ = 0, lastFrameTime_ = 0;
  std::uint64_t headerEnd_ = 0, framesEnd_ = 0, checksum_ = 0;
  // The pass of `next`: where it is in the frames.
  std::unique_ptr<Stream> pass_;
  ReplayClock clock_;
  long index_ = 0;
  double lastClock_ = 0;
  bool afterLast_ = false, done_ = false, changed_ = false;
};

}  // namespace deepfall
