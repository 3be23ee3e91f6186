/*
 * Turns the bytes of a recorded replay into a header, frames and a result, refusing input that is
 * cut short, altered or out of range. An open call leads to `check`, which decodes the whole body
 * through a Stream and compares the hash of the bytes with the one in the trailer. `next` then
 * decodes the same bytes again through a second Stream, one record per call, and compares the hash
 * once more at the end. Both passes share readHeader and readRecord, so they take the same path
 * through the bytes. Decoding helpers report errors by marking the Stream bad, and their callers
 * look at that mark before using what was read.
 */
#include "app/replays/ReplayReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/CommandLine.h"
#include "app/replays/ReplayFormat.h"
#include "platform/core/SafeText.h"
#include "ui/StoredKeys.h"

namespace deepfall {

using namespace replayformat;

// The bytes of a replay from one place to a limit, read a piece at a time (from the open file or
// from memory) and hashed as they are read. Any read past the limit, any value out of range and any
// text that is not UTF-8 makes it bad, with the first reason kept.
class ReplayReader::Stream {
 public:
  Stream(ReplayReader& source, std::uint64_t from, std::uint64_t limit)
      : source_(source), pos_(from), limit_(limit), hash_(fnv1a("")) {}

  bool bad() const { return bad_; }
  // Whether it ran out of bytes (rather than finding something wrong in them).
  bool ranOut() const { return ranOut_; }
  const std::string& why() const { return why_; }
  // `pos_` is where the next piece starts, so the bytes fetched but not yet handed out are taken
  // off. With a first piece of 65536 bytes of which 100 are used, this is 65536 - (65536 - 100) =
  // 100.
  std::uint64_t pos() const { return pos_ - (piece_.size() - at_); }
  // Covers whole pieces as they were fetched, not just the bytes handed out, so it stands for the
  // full range only after `drain` has returned true.
  std::uint64_t hash() const { return hash_; }
  bool more() const { return at_ < piece_.size() || pos_ < limit_; }
  // Everything up to the limit goes through the hash; false when it does not read.
  bool drain() {
    // The rest of the current piece was hashed when it was fetched, so it is skipped and not
    // hashed twice. The reading place is lost here: take `pos()` and `more()` before draining.
    at_ = piece_.size();
    while (pos_ < limit_)
      if (!refill()) return false;
    return true;
  }

  void fail(std::string why) {
    // One broken value tends to cause further errors behind it, so later reasons are dropped and
    // the message names the first.
    if (!bad_) why_ = std::move(why);
    bad_ = true;
  }

  std::uint8_t byte() {
    if (at_ == piece_.size() && !refill()) {
      // Set only when nothing was wrong before, so that a bad value followed by a short file does
      // not count as a file that was merely cut off.
      if (!bad_) ranOut_ = true;
      fail("the file ends early");
      // The zero lets callers go on without a check after each byte. It has no continuation bit,
      // so it also ends a varint that was cut off.
      return 0;
    }
    return static_cast<std::uint8_t>(piece_[at_++]);
  }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 0xAC 0x02 is 44 + (2
  // << 7) = 300. Ten bytes are the most it takes, with shifts 0 to 63.
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("a number runs on past 64 bits");
    return 0;
  }
  std::int64_t signedVarint() {
    std::uint64_t v = varint();
    // The lowest bit carries the sign, which keeps small negative numbers short: 0, 1, 2, 3 read
    // as 0, -1, 1, -2. For 3, v >> 1 is 1 and the mask is -1, and 1 ^ -1 is -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  // A count of at most `most` things, named `what` in the message.
  long count(std::uint64_t most, const char* what) {
    std::uint64_t v = varint();
    if (v > most) {
      fail(std::to_string(v) + " " + what + " (a run has at most " + std::to_string(most) + ")");
      // Zero rather than the claimed number, because callers pass the result straight to `resize`
      // or a loop: a false count then costs no memory or time.
      return 0;
    }
    return static_cast<long>(v);
  }
  int integer() {
    std::int64_t v = signedVarint();
    if (v < INT32_MIN || v > INT32_MAX) {
      fail("a number out of range (" + std::to_string(v) + ")");
      return 0;
    }
    return static_cast<int>(v);
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  float f32(const char* what) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    // The four bytes are the float's bit pattern, lowest byte first, so the value comes back
    // exactly as it was stored. Infinities and NaN mark the stream bad but are still returned.
    float f = std::bit_cast<float>(v);
    if (!std::isfinite(f)) fail(std::string(what) + " that is not a number");
    return f;
  }
  double f64(const char* what) {
    double d = std::bit_cast<double>(u64());
    if (!std::isfinite(d)) fail(std::string(what) + " that is not a number");
    return d;
  }
  // The next `n` bytes, appended to `out`.
  void append(std::string& out, std::uint64_t n) {
    // Copies whole runs out of each piece instead of going byte by byte. When the stream goes bad
    // halfway, `out` keeps what was appended up to then, so callers must look at `bad()`.
    while (n > 0 && !bad_) {
      if (at_ == piece_.size()) {
        byte();  // refills, or fails
        if (bad_) return;
        // `byte` was called for its refill and its error handling; the byte it took is given back
        // so that the copy below includes it.
        --at_;
      }
      std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, piece_.size() - at_));
      out.append(piece_.substr(at_, take));
      at_ += take;
      n -= take;
    }
  }
  // A text of at most `most` bytes of UTF-8, named `what` in the message.
  void text(std::string& out, std::size_t most, const char* what) {
    out.clear();
    std::uint64_t n = varint();
    // The length is checked before anything is appended, so a false one cannot make `out` grow.
    if (n > most) {
      fail(std::string(what) + " of " + std::to_string(n) + " bytes (at most " + std::to_string(most) + ")");
      return;
    }
    append(out, n);
    if (!bad_ && !df::safetext::isUtf8(out)) fail(std::string(what) + " that is not UTF-8 text");
  }
  std::string text(std::size_t most, const char* what) {
    std::string s;
    text(s, most, what);
    return s;
  }

 private:
  // Replaces the current piece with the next one and adds it to the hash. Returns false at the
  // limit or when no byte could be read, without marking the stream bad; `byte` and `drain` each
  // turn that into their own error. The old piece is gone afterwards, so nothing may keep a view
  // of it.
  bool refill() {
    at_ = 0;
    piece_ = {};
    if (pos_ >= limit_) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit_ - pos_, kPiece));
    if (source_.fd_ >= 0) {
      buffer_.resize(kPiece);
      std::size_t got = 0;
      while (got < want) {
        // Reads at a given offset and leaves the descriptor's own position alone, so the stream of
        // `next` and one made by `copy` can use the same open file without disturbing each other.
        ssize_t n = ::pread(source_.fd_, buffer_.data() + got, want - got, static_cast<off_t>(pos_ + got));
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error: what was read so far still counts as a piece, and the next
        // refill finds nothing at all if the file has really ended there.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (got == 0) return false;
      piece_ = std::string_view(buffer_.data(), got);
    } else {
      if (pos_ >= source_.bytes_.size()) return false;
      piece_ = source_.bytes_.substr(static_cast<std::size_t>(pos_), want);
    }
    // The hash continues from the previous piece, so it depends on the bytes and not on where the
    // pieces were split.
    hash_ = fnv1a(piece_, hash_);
    pos_ += piece_.size();
    return true;
  }

  static constexpr std::size_t kPiece = 1 << 16;
  ReplayReader& source_;
  std::vector<char> buffer_;
  std::string_view piece_;
  std::size_t at_ = 0;
  std::uint64_t pos_, limit_, hash_;
  bool bad_ = false, ranOut_ = false;
  std::string why_;
};

namespace {

using Stream = ReplayReader::Stream;

void readTouch(Stream& s, df::Touch& t) {
  std::uint8_t phase = s.byte();
  if (phase > static_cast<std::uint8_t>(df::TouchPhase::Canceled)) s.fail("a touch of no known phase");
  t.phase = static_cast<df::TouchPhase>(phase);
  t.position.x = s.f32("a touch position");
  t.position.y = s.f32("a touch position");
  t.fingerId = s.integer();
}

void readAction(Stream& s, df::InputAction& a) {
  std::uint8_t kind = s.byte();
  if (kind > static_cast<std::uint8_t>(df::InputAction::Kind::Call)) s.fail("a control action of no known kind");
  a.kind = static_cast<df::InputAction::Kind>(kind);
  a.control = static_cast<std::uint32_t>(s.count(UINT32_MAX, "as a control"));
  a.value = s.f32("a control value");
  s.text(a.name, ReplayLimits::kMostText, "a control action's name");
  long n = s.count(ReplayLimits::kMostArgs, "arguments of a control action");
  a.args.resize(static_cast<std::size_t>(n));
  for (std::string& arg : a.args) s.text(arg, ReplayLimits::kMostText, "a control action's argument");
  a.line = static_cast<int>(s.count(INT32_MAX, "as a script line"));
}

void readEvent(Stream& s, ReplayEvent& e) {
  std::uint8_t kind = s.byte();
  if (kind > static_cast<std::uint8_t>(ReplayEvent::Kind::RunTicket)) s.fail("an event of no known kind");
  // Each kind fills only some of the fields; the reset gives the others their defaults. An unknown
  // kind matches no case below and reads no further bytes.
  e = ReplayEvent{};
  e.kind = static_cast<ReplayEvent::Kind>(kind);
  switch (e.kind) {
    case ReplayEvent::Kind::ScreenAnswer:
      e.value = s.integer();
      break;
    case ReplayEvent::Kind::Command:
      e.command = s.byte();
      s.text(e.name, ReplayLimits::kMostText, "a command's name");
      s.text(e.text, ReplayLimits::kMostText, "a command's value");
      e.on = s.byte() != 0;
      e.x = s.f32("a command's number");
      break;
    case ReplayEvent::Kind::Snapshot:
      s.text(e.name, ReplayLimits::kMostText, "a snapshot label");
      break;
    case ReplayEvent::Kind::RunTicket:
      s.text(e.name, kMostTicketBytes, "a ticket");
      e.seed = s.u64();
      break;
  }
}

// The header after the version, of a file of `format`.
void readHeader(Stream& s, ReplayHeader& h, int format) {
  h.levelHash = s.u64();
  h.seed = s.u64();
  h.screenWidth = static_cast<int>(s.count(1 << 15, "pixels of screen width"));
  h.screenHeight = static_cast<int>(s.count(1 << 15, "pixels of screen height"));
  // The braces matter: a braced list evaluates its items from left to right, so the four floats
  // are read in file order. Arguments in parentheses would have no such guarantee.
  h.safeArea = {s.f32("a safe area"), s.f32("a safe area"), s.f32("a safe area"), s.f32("a safe area")};
  h.firstScene = s.integer();
  h.fps = static_cast<int>(s.count(100000, "frames per second"));
  h.pace = s.f64("a pace");
  if (!(h.pace >= 0 && h.pace <= 100000)) s.fail("a pace out of range");
  std::uint8_t flags = s.byte();
  h.serviceScreens = flags & 1;
  h.adsInit = flags & 2;
  h.adsRewarded = flags & 4;
  long prefs = s.count(kMostStoredValues, "stored values");
  h.prefs.clear();
  std::string key;
  // The number of values was claimed by the file, so the loop also stops at the first error
  // instead of storing empty entries.
  for (long i = 0; i < prefs && !s.bad(); ++i) {
    s.text(key, ReplayLimits::kMostKey, "a stored key");
    h.prefs[key] = s.integer();
  }
  // A repeated key overwrites its earlier entry, which leaves fewer entries than were read: three
  // values with two equal keys give a size of 2, and 2 != 3.
  if (!s.bad() && h.prefs.size() != static_cast<std::size_t>(prefs)) s.fail("a stored key given twice");
  h.recordedAt = s.signedVarint();
  // Half the 64-bit range, like the limit on the run's frames in `check`, so that the sum of the
  // two there cannot overflow.
  h.runStart = s.count(INT64_MAX / 2, "as the run's start");
  h.runScene = s.integer();
  // Earlier formats have none of these fields, and reading them would take bytes of the first
  // frames. They keep the defaults that the caller's fresh header has.
  if (format >= 2) {
    s.text(h.ticket, kMostTicketBytes, "a ticket");
    h.ticketSeed = s.u64();
    s.text(h.bot, kMostTicketBytes, "a bot's name");
  }
}

// One record of the frames into `f`. Returns false at the end of the frames.
bool readRecord(Stream& s, ReplayClock& clock, long index, double& lastClock, ReplayFrame& f) {
  std::uint8_t tag = s.byte();
  if (tag == kNoFrame || s.bad()) return false;
  switch (tag & 3) {
    case kClockOnTime:
      if (std::optional<double> due = clock.onTime(index)) {
        f.realNow = *due;
        clock.tick();
      } else {
        s.fail("a frame on a clock that the header does not give");
      }
      break;
    case kClockRestart:
      f.realNow = s.f64("a clock");
      clock.restart(f.realNow);
      break;
    default:
      // The clock is given outright, and the running one is neither restarted nor ticked.
      f.realNow = s.f64("a clock");
      break;
  }
  // Equal clocks pass. Both passes start `lastClock` at 0, so a first clock below zero is refused
  // too.
  if (!s.bad() && !(f.realNow >= lastClock)) s.fail("a clock that goes back");
  lastClock = f.realNow;
  f.runs = (tag & 3) != kNoFrame;
  f.events.clear();
  if (tag & kEvents) {
    f.events.resize(static_cast<std::size_t>(s.count(ReplayLimits::kMostEvents, "events between two frames")));
    for (ReplayEvent& e : f.events) readEvent(s, e);
  }
  // No touches recorded and a recorded list of none are different things: without the bit the
  // optional stays empty, while the bit with a count of 0 gives an empty list.
  f.touches.reset();
  if (tag & kTouches) {
    f.touches.emplace(static_cast<std::size_t>(s.count(ReplayLimits::kMostTouches, "touches at once")));
    for (df::Touch& t : *f.touches) readTouch(s, t);
  }
  f.acceleration.reset();
  if (tag & kAcceleration) {
    float x = s.f32("a tilt");
    // A sideways tilt stores x alone and the other two are zero. Otherwise y and z follow, read in
    // that order because of the braces.
    f.acceleration = tag & kSideways ? df::Vec3{x, 0, 0} : df::Vec3{x, s.f32("a tilt"), s.f32("a tilt")};
  } else if (tag & kSideways) {
    s.fail("a record of no known form");
  }
  f.keys.clear();
  if (tag & kKeys) {
    f.keys.resize(static_cast<std::size_t>(s.count(ReplayLimits::kMostKeyEvents, "key presses in one frame")));
    for (df::Input::KeyEvent& k : f.keys) {
      s.text(k.name, ReplayLimits::kMostKey, "a key's name");
      k.down = s.byte() != 0;
    }
  }
  f.actions.clear();
  if (tag & kActions) {
    f.actions.resize(static_cast<std::size_t>(s.count(ReplayLimits::kMostActions, "control actions in one frame")));
    for (df::InputAction& a : f.actions) readAction(s, a);
  }
  // Nothing comes after what followed the last frame but the end of the frames.
  if (!f.runs && !s.bad() && s.byte() != kNoFrame) s.fail("records after the last one");
  return !s.bad();
}

}  // namespace

// Defined here, not in the header, because `pass_` is a unique_ptr to Stream, which is a complete
// type only from this point on.
ReplayReader::ReplayReader() = default;

ReplayReader::~ReplayReader() {
  // The stream refers to this reader and its descriptor, so it goes before the file is closed.
  pass_.reset();
  if (fd_ >= 0) ::close(fd_);
}

ReplayProblem ReplayReader::fail(ReplayProblem p, std::string message) {
  problem_ = p;
  reason_ = std::move(message);
  message_ = name_ + reason_;
  return p;
}

ReplayProblem ReplayReader::openFile(const std::string& path, bool headerOnly) {
  headerOnly_ = headerOnly;
  name_ = "\"" + df::safetext::printable(path) + "\": ";
  // Looked at before it is opened: opening a named pipe waits for a writer, a device may do
  // anything, and /dev/zero never ends.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return fail(ReplayProblem::NotAReplay,
                errno == ENOENT ? "does not exist" : "cannot be read: " + std::string(std::strerror(errno)));
  auto notAFile = [&](mode_t mode) {
    return fail(ReplayProblem::NotAReplay, S_ISDIR(mode)                    ? "is a folder, not a replay file"
                                           : S_ISFIFO(mode)                 ? "is a named pipe, not a replay file"
                                           : S_ISCHR(mode) || S_ISBLK(mode) ? "is a device, not a replay file"
                                                                            : "is not a regular file");
  };
  if (!S_ISREG(info.st_mode)) return notAFile(info.st_mode);
  // O_NONBLOCK keeps the open from waiting should the path have become a named pipe since the look
  // above, and O_NOCTTY keeps a terminal from becoming the controlling one. The descriptor stays
  // open for `next` and `copy` until the destructor.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) return fail(ReplayProblem::NotAReplay, "cannot be read: " + std::string(std::strerror(errno)));
  // It may have been swapped for something else in between.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return notAFile(info.st_mode);
  // Every later limit comes from this size, so bytes added to the file after this point are not
  // read.
  size_ = static_cast<std::uint64_t>(info.st_size);
  return check();
}

ReplayProblem ReplayReader::openBytes(std::string_view bytes) {
  bytes_ = bytes;
  size_ = bytes.size();
  return check();
}

// The order of the steps decides which problem is reported: size, start, format, version, a
// cut-off header, a missing trailer, the checksum, and last whatever value was out of range.
// Errors found in the header's values or the frames are therefore held in the stream until the
// checksum has been compared.
ReplayProblem ReplayReader::check() {
  header_ = ReplayHeader{};
  result_ = ReplayResult{};
  if (size_ > ReplayLimits::kMostBytes)
    return fail(ReplayProblem::TooLarge, "too large for a replay (" + std::to_string(size_ >> 20) +
                                             " MB; a replay is at most " +
                                             std::to_string(ReplayLimits::kMostBytes >> 20) + " MB)");
  // The trailer first: whether the recording finished decides how a short header reads.
  std::string trailer;
  // The size is compared first, since `size_ - kTrailer` would wrap around for a shorter file. The
  // trailer holds eight bytes of checksum and then the end mark, and is not itself part of the
  // hash.
  const bool whole = size_ >= kMagic.size() + kTrailer && copy(size_ - kTrailer, size_, trailer) &&
                     std::string_view(trailer).substr(8) == kEndMagic;
  const std::uint64_t body = whole ? size_ - kTrailer : size_;
  Stream s(*this, 0, body);
  std::string magic;
  for (std::size_t i = 0; i < kMagic.size() && !s.bad(); ++i) magic.push_back(static_cast<char>(s.byte()));
  if (s.bad() || magic != kMagic) return fail(ReplayProblem::NotAReplay, "not a replay (it does not start as one)");
  const int format = s.byte();
  format_ = format;
  if (format < kOldestReplayFormat || format > kReplayFormat)
    return fail(ReplayProblem::OtherVersion, "a replay of another format (" + std::to_string(format) +
                                                 "; this game reads " + std::to_string(kReplayFormat) + ")");
  s.text(header_.version, ReplayLimits::kMostVersion, "a version");
  // Asked before `bad`, which is also true when the bytes run out.
  if (s.ranOut()) return fail(ReplayProblem::Unfinished, "unfinished: the file ends inside its header");
  if (s.bad()) return fail(ReplayProblem::OtherVersion, "not a replay of this version: " + s.why());
  if (header_.version != kVersion)
    return fail(ReplayProblem::OtherVersion,
                "a replay of deepfall " + df::safetext::printable(header_.version, 64) + " (this is " + kVersion + ")");
  readHeader(s, header_, format);
  if (s.ranOut()) return fail(ReplayProblem::Unfinished, "unfinished: the file ends inside its header");
  headerEnd_ = s.pos();
  // A listing stops here: a bad value is reported at once, and neither the frames nor the checksum
  // are looked at.
  if (headerOnly_) {
    if (s.bad()) return fail(ReplayProblem::Damaged, "damaged: " + s.why());
    problem_ = whole ? ReplayProblem::None : ReplayProblem::Unfinished;
    return problem_;
  }
  if (!whole)
    return fail(ReplayProblem::Unfinished,
                "unfinished: the recording stopped before the run ended (the game was closed or stopped)");
  // Every frame once, kept only for the clocks that a listing shows.
  if (!s.bad()) {
    ReplayFrame f;
    ReplayClock clock{header_.fps, header_.pace};
    long index = 0;
    double last = 0;
    while (readRecord(s, clock, index, last, f)) {
      if (inspect_) inspect_(f, index);
      if (!f.runs) break;
      if (index == header_.runStart) runStartTime_ = f.realNow;
      lastFrameTime_ = f.realNow;
      ++index;
    }
    // Taken before `drain` moves the stream on. The kNoFrame byte that closes the frames has been
    // read by now, whether or not a record came after the last frame.
    framesEnd_ = s.pos();
    if (!s.bad()) {
      ReplayResult& r = result_;
      r.frames = s.count(INT64_MAX / 2, "as frames");
      r.runFrames = s.count(INT64_MAX / 2, "as the run's frames");
      r.endedBySceneLoad = s.byte() != 0;
      r.hasScore = s.byte() != 0;
      r.score = s.integer();
      r.best = s.integer();
      r.finalHash = s.u64();
      // The frames counted here, those recorded and the run's place among them must agree: a run
      // that starts at 100 and has 250 frames needs 350 recorded and 350 read.
      if (!s.bad() && (r.frames != index || r.runFrames > r.frames || header_.runStart + r.runFrames != r.frames))
        s.fail("its frames do not add up to the run it records (" + std::to_string(index) + " frames, " +
               std::to_string(r.frames) + " recorded)");
      // A state hash every kCheckpointFrames frames of the run, from its first.
      // Only once the frames add up: the count comes from the frames that are there.
      const long hashes = s.bad() ? 0 : (r.runFrames + kCheckpointFrames - 1) / kCheckpointFrames;
      // Rounded up, as a started stretch has its hash too: were kCheckpointFrames 100, a run of
      // 250 frames would have (250 + 99) / 100 = 3, at 0, 100 and 200. More than that fails inside
      // `count`, fewer fails here.
      if (s.count(static_cast<std::uint64_t>(hashes), "state hashes") != hashes && !s.bad())
        s.fail("fewer state hashes than its run has (" + std::to_string(hashes) + ")");
      r.checkpoints.reserve(static_cast<std::size_t>(hashes));
      for (long i = 0; i < hashes && !s.bad(); ++i) {
        long frame = s.count(INT64_MAX / 2, "as a frame");
        r.checkpoints.emplace_back(frame, s.u64());
        // These frames are counted from the run's first one, not from the session's start as
        // `index` is.
        if (!s.bad() && frame != i * kCheckpointFrames) s.fail("a state hash out of its place");
      }
      if (!s.bad() && s.more()) s.fail("bytes after its end");
    }
  }
  // A changed byte anywhere is said as that, before whatever it broke.
  const std::string why = s.why();
  const bool bad = s.bad();
  // The hash needs the whole body, even when decoding stopped early. This fails when the file has
  // become shorter than the size taken at opening.
  if (!s.drain()) return fail(ReplayProblem::Damaged, "damaged: it changed while it was read");
  std::uint64_t sum = 0;
  // Lowest byte first: 01 02 followed by six zero bytes is 1 + (2 << 8) = 513.
  for (int i = 0; i < 8; ++i) sum |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(trailer[i])) << (8 * i);
  checksum_ = s.hash();
  if (checksum_ != sum)
    return fail(ReplayProblem::Changed, "changed after it was recorded: its checksum does not match its contents");
  if (bad) return fail(ReplayProblem::Damaged, "damaged: " + why);
  problem_ = ReplayProblem::None;
  message_.clear();
  reason_.clear();
  return problem_;
}

bool ReplayReader::next(ReplayFrame& f) {
  if (problem_ != ReplayProblem::None || done_) return false;
  if (!pass_) {
    // Starts at byte 0 and not at `headerEnd_`, because the hash must cover the same bytes as in
    // `check` to be comparable at the end.
    pass_ = std::make_unique<Stream>(*this, 0, size_ - kTrailer);
    for (std::size_t i = 0; i < kMagic.size() + 1; ++i) pass_->byte();
    ReplayHeader again;
    pass_->text(again.version, ReplayLimits::kMostVersion, "a version");
    // Decoded into a throwaway header just to move past it; `header_` stays as it was checked, and
    // references to it keep their values.
    readHeader(*pass_, again, format_);
    clock_ = ReplayClock{header_.fps, header_.pace};
    index_ = 0;
    lastClock_ = 0;
    afterLast_ = false;
  }
  if (!afterLast_ && !pass_->bad() && readRecord(*pass_, clock_, index_, lastClock_, f)) {
    // Adds 1 for a frame and 0 for the record after the last one. After that record the closing
    // byte is already read, and reading on would take the recorded result for a tag, which
    // `afterLast_` prevents.
    index_ += f.runs;
    afterLast_ = !f.runs;
    return true;
  }
  done_ = true;
  // The rest goes through the hash too: the frames just played must be those that were checked.
  changed_ = pass_->bad() || !pass_->drain() || pass_->hash() != checksum_;
  pass_.reset();
  return false;
}

// Uses a Stream of its own, so it can be called between two calls of `next`. An empty range gives
// an empty `out` and true; on a failed read `out` may hold the first part.
bool ReplayReader::copy(std::uint64_t from, std::uint64_t to, std::string& out) {
  out.clear();
  if (to > size_ || from > to) return false;
  Stream s(*this, from, to);
  s.append(out, to - from);
  return !s.bad();
}

ReplayProblem ReplayReader::readAll(Replay& out) {
  out = Replay{};
  // Set before the problem is looked at, so the caller has whatever of the header was read even
  // from a refused replay.
  out.header = header_;
  if (problem_ != ReplayProblem::None) return problem_;
  out.result = result_;
  ReplayFrame f;
  while (next(f)) out.frames.push_back(f);
  // Known only after the last frame, so `out` already holds the frames when this is returned; the
  // caller must go by the result.
  if (changed_) return fail(ReplayProblem::Damaged, "damaged: it changed while it was read");
  return ReplayProblem::None;
}

ReplayProblem readReplay(std::string_view bytes, Replay& out, std::string& message) {
  ReplayReader reader;
  // The return value can be dropped: the reader remembers the problem, and `readAll` returns it
  // without reading frames.
  reader.openBytes(bytes);
  ReplayProblem p = reader.readAll(out);
  message = reader.message();
  return p;
}

ReplayProblem readReplayFile(const std::string& path, Replay& out, std::string& message) {
  ReplayReader reader;
  reader.openFile(path);
  ReplayProblem p = reader.readAll(out);
  message = reader.message();
  return p;
}

}  // namespace deepfall
