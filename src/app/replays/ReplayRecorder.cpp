#include "app/replays/ReplayRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "app/replays/ReplayReader.h"
#include "platform/core/Engine.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/StoredFile.h"
#include "ui/StoredKeys.h"

namespace deepfall {

namespace fs = std::filesystem;

namespace {

// The folder keeps runs of the game, not visits to the main menu (those are in every later run's
// replay anyway, as part of its session).
constexpr int kMenuScene = 0;
constexpr long kFlushFrames = 60;

std::string stamp(std::time_t when) {
  char text[32];
  std::tm utc{};
  gmtime_r(&when, &utc);
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%SZ", &utc);
  return text;
}

// Runs of one session sort in order by name.
std::string number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", n);
  return text;
}

// A new file of its own under `path`: what is there already is written over only when it is a plain
// file (a left-over of a run killed while recording), never through a link or into a device.
std::FILE* openPart(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    errno = EEXIST;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

bool isRunName(const std::string& name) {
  return name.rfind("run-", 0) == 0 &&
         (name.ends_with(kReplayExtension) || name.ends_with(std::string(kReplayExtension) + ".part"));
}

}  // namespace

ReplayRecorder::ReplayRecorder(df::Engine& engine, ReplayHeader header, Target target)
    : engine_(&engine), header_(std::move(header)), target_(std::move(target)), encoder_(header_.fps, header_.pace) {
  header_.prefs = engine.prefs().entries();
  df::ServiceScreens& screens = engine.screens();
  header_.serviceScreens = screens.hooked();
  // Answers given during a frame (keys, focus) follow from the frame's input; those given between
  // frames (a touch on the screen) are kept.
  screens.onAnswer = [this](int choice) {
    if (engine_ && engine_->inFrame()) return;
    pending_.push_back(ReplayEvent::of(ReplayEvent::Kind::ScreenAnswer, choice));
  };
  if (target_.folder) {
    std::error_code ec;
    fs::create_directories(*target_.folder, ec);
    if (ec) fail("cannot make the replay folder " + *target_.folder + ": " + ec.message());
  }
  // A store holding keys this game never writes (a hand-edited file) would make replays that no
  // reader takes: none are written then, and the reason is said once.
  bool foreign = header_.prefs.size() > kMostStoredValues;
  for (const auto& [key, value] : header_.prefs) foreign = foreign || key.size() > ReplayLimits::kMostKey;
  if (foreign)
    fail("the stored values hold more keys than this game writes (" + std::to_string(header_.prefs.size()) +
         ", at most " + std::to_string(kMostStoredValues) + " of at most " + std::to_string(ReplayLimits::kMostKey) +
         " bytes); runs are not recorded");
  engine.setFrameObserver(this);
}

ReplayRecorder::~ReplayRecorder() {
  if (file_) closeRun(false);
  if (engine_) {
    engine_->setFrameObserver(nullptr);
    engine_->screens().onAnswer = nullptr;
  }
}

void ReplayRecorder::fail(const std::string& what) {
  if (problem_.empty()) problem_ = what;
  stopped_ = true;
  if (file_) closeRun(false);
}

void ReplayRecorder::encode(const ReplayFrame& f) {
  if (stopped_) return;
  std::size_t from = session_.size();
  encoder_.frame(f, frames_, session_);
  if (session_.size() > kMostBytes) {
    fail("the session is too long to record (over " + std::to_string(kMostBytes >> 20) + " MB); recording stopped");
    return;
  }
  if (!file_) return;
  write(session_.substr(from));
  // What a crash leaves behind is at most a second short; the reader tells it is unfinished.
  if (frames_ % kFlushFrames == 0) std::fflush(file_);
}

void ReplayRecorder::frameStarts(df::Engine& engine, double realNow) {
  if (reseed_) engine.random().reseed(*std::exchange(reseed_, std::nullopt));
  if (inRun_ && (frames_ - runStart_) % kCheckpointFrames == 0)
    checkpoints_.emplace_back(frames_ - runStart_, hasher_(engine));
  const df::Input& input = engine.input();
  ReplayFrame f;
  f.realNow = realNow;
  f.events = std::move(pending_);
  pending_.clear();
  if (input.nextTouches().size() != touches_.size() ||
      !std::equal(touches_.begin(), touches_.end(), input.nextTouches().begin(), [](const auto& a, const auto& b) {
        return a.phase == b.phase && a.position.x == b.position.x && a.position.y == b.position.y &&
               a.fingerId == b.fingerId;
      })) {
    touches_ = input.nextTouches();
    f.touches = touches_;
  }
  df::Vec3 a = input.nextAcceleration();
  if (a.x != acceleration_.x || a.y != acceleration_.y || a.z != acceleration_.z) {
    acceleration_ = a;
    f.acceleration = a;
  }
  f.keys = input.nextKeyEvents();
  f.actions = input.queued();
  encode(f);
  ++frames_;
}

void ReplayRecorder::sceneLoads(df::Engine&, int index) {
  if (inRun_) endRun(true);
  startRun(index);
}

void ReplayRecorder::startRun(int scene) {
  inRun_ = true;
  runStart_ = frames_;
  checkpoints_.clear();
  header_.runStart = runStart_;
  header_.runScene = scene;
  header_.recordedAt = static_cast<std::int64_t>(std::time(nullptr));
  header_.ticket.clear();
  header_.ticketSeed = 0;
  if (stopped_ || (target_.folder && scene == kMenuScene)) return;
  if (std::optional<RunTicket> ticket = scene != kMenuScene && ticketFor ? ticketFor() : std::nullopt) {
    // The generator takes the seed as the run's first frame starts, where the replay's player
    // meets the ticket too.
    reseed_ = ticket->seed;
    ReplayEvent e = ReplayEvent::of(ReplayEvent::Kind::RunTicket);
    e.name = ticket->id;
    e.seed = ticket->seed;
    pending_.push_back(std::move(e));
    header_.ticket = ticket->id;
    header_.ticketSeed = ticket->seed;
  }
  ++runCount_;
  if (target_.folder)
    final_ = (fs::path(*target_.folder) / ("run-" + stamp(static_cast<std::time_t>(header_.recordedAt)) + "-" +
                                           std::to_string(::getpid()) + "-" + number(runCount_) + kReplayExtension))
                 .string();
  else
    final_ = df::storedfile::followLinks(*target_.file);  // a linked file is written through
  part_ = final_ + ".part";
  file_ = openPart(part_);
  if (!file_) {
    fail("cannot write the replay " + part_ + ": " + std::strerror(errno));
    return;
  }
  checksum_ = fnv1a("");
  write(ReplayEncoder::header(header_));
  write(session_);
  std::fflush(file_);
  // A run on the folder's list from its start: a crash leaves it there, reported as unfinished.
  if (target_.folder) prune();
}

void ReplayRecorder::write(const std::string& bytes) {
  if (!file_) return;
  checksum_ = fnv1a(bytes, checksum_);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    fail("cannot write the replay " + part_ + ": " + std::strerror(errno));
}

void ReplayRecorder::endRun(bool bySceneLoad) {
  inRun_ = false;
  if (!file_) return;
  ReplayResult r;
  readOutcome(*engine_, r);
  r.frames = frames_;
  r.runFrames = frames_ - runStart_;
  r.endedBySceneLoad = bySceneLoad;
  r.checkpoints = checkpoints_;
  std::string end = ReplayEncoder::endOfFrames();
  write(end);
  write(ReplayEncoder::end(r, checksum_));
  if (!file_) return;
  closeRun(true);
  if (!target_.folder || !r.hasScore) return;
  // The best run is kept apart from the last ones.
  fs::path best = fs::path(*target_.folder) / kBestFile;
  ReplayReader kept;
  bool better = kept.openFile(best.string()) != ReplayProblem::None || r.score > kept.result().score;
  std::error_code ec;
  if (better) {
    // Copied under a name of its own and renamed, so that the best is always whole; a copy that
    // fails (a full disk) leaves nothing behind.
    const std::string part = best.string() + ".part";
    fs::remove(part, ec);  // a left-over, or a link: never written through
    fs::copy_file(final_, part, ec);
    if (!ec) fs::rename(part, best, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(part, ignored);
      fail("cannot keep the best replay " + best.string() + ": " + ec.message());
    }
  }
}

void ReplayRecorder::closeRun(bool keep) {
  bool ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  std::error_code ec;
  if (keep && ok) {
    // Whole once renamed: the trailer is on disk before the file takes its name.
    fs::rename(part_, final_, ec);
    if (!ec) {
      written_.push_back({final_, !header_.ticket.empty()});
      return;
    }
  }
  if (keep) fail("cannot finish the replay " + final_ + (ec ? ": " + ec.message() : std::string()));
  fs::remove(part_, ec);
}

std::vector<ReplayRecorder::StoredRun> ReplayRecorder::storedRuns(const std::string& folder) {
  std::vector<StoredRun> runs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!isRunName(entry.path().filename().string())) continue;
    std::error_code kind;
    if (!fs::is_regular_file(entry.symlink_status(kind))) continue;  // a link, a folder: not ours
    ReplayReader r;
    ReplayProblem p = r.openFile(entry.path().string(), true);
    if (p != ReplayProblem::None && p != ReplayProblem::Unfinished && p != ReplayProblem::OtherVersion &&
        p != ReplayProblem::Damaged)
      continue;
    runs.push_back({entry.path().string(), r.header().recordedAt, p == ReplayProblem::None});
  }
  std::sort(runs.begin(), runs.end(), [](const StoredRun& a, const StoredRun& b) {
    return a.recordedAt != b.recordedAt ? a.recordedAt < b.recordedAt : a.path < b.path;
  });
  return runs;
}

void ReplayRecorder::prune() {
  // The one under way is the newest and always stays.
  std::vector<StoredRun> runs = storedRuns(*target_.folder);
  std::erase_if(runs, [this](const StoredRun& r) { return r.path == part_; });
  std::error_code ec;
  for (std::size_t i = 0; i + kKeptRuns < runs.size() + 1; ++i) fs::remove(runs[i].path, ec);
}

void ReplayRecorder::finish(double realNow) {
  if (!engine_) return;
  if (!pending_.empty()) {
    ReplayFrame last;
    last.runs = false;
    last.realNow = realNow;
    last.events = std::move(pending_);
    pending_.clear();
    encode(last);
  }
  if (inRun_) endRun(false);
  engine_->setFrameObserver(nullptr);
  engine_->screens().onAnswer = nullptr;
  engine_ = nullptr;
}

}  // namespace deepfall
