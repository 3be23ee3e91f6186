/*
 * Writes recorded runs as compact bytes and reads them back with checks. A replay is a magic word,
 * a format byte, the version, a header, tagged frame records, a bare end tag, the result and a
 * trailer. `ReplayEncoder` writes these parts separately, `encodeReplay` joins them, and
 * `readReplay` takes them apart in the same order. Writer and reader each advance a `ReplayClock`
 * by the same rules, because a frame that is on time stores no clock value. A change to the order
 * or width of a field on one side needs the same change on the other.
 */
#include "app/Replay.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/Snapshot.h"
#include "app/Version.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"

namespace deepfall {

namespace {

constexpr std::string_view kMagic = "DFREPLAY";
constexpr std::string_view kEndMagic = "DFRPEND!";
constexpr std::size_t kTrailer = 16;  // checksum and end magic

// Frame tags: the clock's form in the low two bits, then what the record holds.
enum : std::uint8_t {
  kClockOnTime = 0,   // where the session's clock puts it (ReplayClock)
  kClockRestart = 1,  // the double itself, from which the window's pace starts again
  kClockRaw = 2,      // the double itself, off the clock
  kNoFrame = 3,       // the last record: no frame runs (with events: what came after the last frame)
  kEvents = 1 << 2,
  kTouches = 1 << 3,
  kAcceleration = 1 << 4,
  kKeys = 1 << 5,
  kActions = 1 << 6,
  // A tilt on a frame that is on time has the tag 16 + 128 = 144 and, with no other input, takes
  // five bytes: the tag and x.
  kSideways = 1 << 7,  // with kAcceleration: only x, the others are 0 (a tilt)
};

// Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
// Small numbers take one byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit, so that small negative numbers stay short too: 0, -1, 1, -2
// become 0, 1, 2, 3.
void putSigned(std::string& out, std::int64_t v) {
  putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
// Lowest byte first, by shifts, so the file does not depend on the machine's byte order.
void putU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Stores the bit pattern rather than a decimal text, so the value reads back exactly.
void putF32(std::string& out, float f) {
  std::uint32_t v = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putF64(std::string& out, double d) { putU64(out, std::bit_cast<std::uint64_t>(d)); }
void putText(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

// Reads what the writer above wrote; any read past the end or out of range sets `bad`.
struct Reader {
  // A view only: the bytes must outlive the reader.
  std::string_view in;
  std::size_t at = 0;
  bool bad = false;

  bool more() const { return at < in.size(); }
  std::uint8_t byte() {
    // A read past the end gives 0, so callers can read a whole record and test `bad` afterwards.
    if (at >= in.size()) return fail(), 0;
    return static_cast<std::uint8_t>(in[at++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    // At most ten bytes, at shifts 0 to 63. A tenth byte that still announces another is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    return fail(), 0;
  }
  std::int64_t signedVarint() {
    std::uint64_t v = varint();
    // Undoes `putSigned`: 3 gives 1 ^ -1 = -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  // A number above `most` gives 0 as well as `bad`, so a loop over the count does not run.
  long count(std::uint64_t most) {
    std::uint64_t v = varint();
    if (v > most) return fail(), 0;
    return static_cast<long>(v);
  }
  int integer() {
    std::int64_t v = signedVarint();
    if (v < INT32_MIN || v > INT32_MAX) return fail(), 0;
    return static_cast<int>(v);
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  float f32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return std::bit_cast<float>(v);
  }
  double f64() { return std::bit_cast<double>(u64()); }
  std::string text() {
    std::uint64_t n = varint();
    // The length is compared with the bytes left before anything is copied, so a damaged length
    // cannot cause a large allocation.
    if (n > in.size() - std::min(at, in.size())) return fail(), std::string();
    std::string s(in.substr(at, n));
    at += n;
    return s;
  }
  // Moving to the end makes later byte reads fail too, so nothing is decoded from a position that
  // has lost its meaning.
  void fail() {
    bad = true;
    at = in.size();
  }
};

// The most items a record may claim, so that a damaged count cannot ask for the moon.
constexpr std::uint64_t kMostItems = 1 << 16;

void putTouch(std::string& out, const df::Touch& t) {
  out.push_back(static_cast<char>(t.phase));
  putF32(out, t.position.x);
  putF32(out, t.position.y);
  putSigned(out, t.fingerId);
}

df::Touch readTouch(Reader& r) {
  df::Touch t;
  std::uint8_t phase = r.byte();
  // An unknown phase marks the whole replay as bad; the reads below then yield zeros.
  if (phase > static_cast<std::uint8_t>(df::TouchPhase::Canceled)) r.fail();
  t.phase = static_cast<df::TouchPhase>(phase);
  t.position.x = r.f32();
  t.position.y = r.f32();
  t.fingerId = r.integer();
  return t;
}

void putAction(std::string& out, const df::InputAction& a) {
  out.push_back(static_cast<char>(a.kind));
  putVarint(out, a.control);
  putF32(out, a.value);
  putText(out, a.name);
  putVarint(out, a.args.size());
  for (const std::string& s : a.args) putText(out, s);
  // The varint is unsigned, so a negative line is stored as 0.
  putVarint(out, static_cast<std::uint64_t>(std::max(0, a.line)));
}

df::InputAction readAction(Reader& r) {
  df::InputAction a;
  std::uint8_t kind = r.byte();
  if (kind > static_cast<std::uint8_t>(df::InputAction::Kind::Call)) r.fail();
  a.kind = static_cast<df::InputAction::Kind>(kind);
  a.control = static_cast<std::uint32_t>(r.count(UINT32_MAX));
  a.value = r.f32();
  a.name = r.text();
  // The count may be as high as 65536 in a short file; testing `bad` ends the loop as soon as the
  // bytes run out.
  long n = r.count(kMostItems);
  for (long i = 0; i < n && !r.bad; ++i) a.args.push_back(r.text());
  a.line = static_cast<int>(r.count(INT32_MAX));
  return a;
}

// Stores only the fields that the event's kind uses; `readEvent` leaves the others at their
// defaults.
void putEvent(std::string& out, const ReplayEvent& e) {
  out.push_back(static_cast<char>(e.kind));
  switch (e.kind) {
    case ReplayEvent::Kind::ScreenAnswer:
      putSigned(out, e.value);
      break;
    case ReplayEvent::Kind::Command:
      out.push_back(static_cast<char>(e.command));
      putText(out, e.name);
      putText(out, e.text);
      out.push_back(e.on ? 1 : 0);
      putF32(out, e.x);
      break;
    case ReplayEvent::Kind::Snapshot:
      putText(out, e.name);
      break;
  }
}

ReplayEvent readEvent(Reader& r) {
  ReplayEvent e;
  std::uint8_t kind = r.byte();
  if (kind > static_cast<std::uint8_t>(ReplayEvent::Kind::Snapshot)) r.fail();
  e.kind = static_cast<ReplayEvent::Kind>(kind);
  switch (e.kind) {
    case ReplayEvent::Kind::ScreenAnswer:
      e.value = r.integer();
      break;
    case ReplayEvent::Kind::Command:
      e.command = r.byte();
      e.name = r.text();
      e.text = r.text();
      e.on = r.byte() != 0;
      e.x = r.f32();
      break;
    case ReplayEvent::Kind::Snapshot:
      e.name = r.text();
      break;
  }
  return e;
}

// Starts after the version, which `readReplay` has already read and compared. The fields follow
// the order of `ReplayEncoder::header`.
bool readHeader(Reader& r, ReplayHeader& h) {
  h.levelHash = r.u64();
  h.seed = r.u64();
  h.screenWidth = static_cast<int>(r.count(1 << 20));
  h.screenHeight = static_cast<int>(r.count(1 << 20));
  // Braces evaluate from left to right, so the four reads happen in file order; function arguments
  // would not promise that.
  h.safeArea = {r.f32(), r.f32(), r.f32(), r.f32()};
  h.firstScene = r.integer();
  h.fps = static_cast<int>(r.count(100000));
  h.pace = r.f64();
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(h.pace >= 0 && h.pace <= 100000)) r.fail();
  std::uint8_t flags = r.byte();
  h.serviceScreens = flags & 1;
  h.adsInit = flags & 2;
  h.adsRewarded = flags & 4;
  long prefs = r.count(kMostItems);
  for (long i = 0; i < prefs && !r.bad; ++i) {
    // Read on its own line, so that the key is taken from the bytes before its value.
    std::string key = r.text();
    h.prefs[key] = r.integer();
  }
  h.recordedAt = r.signedVarint();
  h.runStart = r.count(INT64_MAX / 2);
  h.runScene = r.integer();
  return !r.bad;
}

}  // namespace

// Passing an earlier result as `hash` carries on from it: hashing A and then B this way equals
// hashing A and B joined. The checksum relies on this.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::uint64_t stateHash(df::Engine& engine) { return fnv1a(snapshotState(engine).dump()); }

// Fills in the final hash, the score and the best only; the frame counts and checkpoints are left
// to the caller.
void readOutcome(df::Engine& engine, ReplayResult& into) {
  df::Json state = snapshotState(engine);
  into.finalHash = fnv1a(state.dump());
  auto score = state.find("Score.hsint");
  // A missing or non-integer score is recorded as `hasScore` false with score 0, which keeps it
  // apart from a real score of 0.
  into.hasScore = score != state.end() && score->is_number_integer();
  into.score = into.hasScore ? score->get<int>() : 0;
  into.best = engine.prefs().getInt("Highscore");
}

std::uint64_t levelHash(df::Engine& engine) { return fnv1a(engine.resources().text("lvl1").value_or("")); }

std::string ReplayEncoder::header(const ReplayHeader& h) {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kReplayFormat));
  putText(out, h.version);
  putU64(out, h.levelHash);
  putU64(out, h.seed);
  putVarint(out, static_cast<std::uint64_t>(h.screenWidth));
  putVarint(out, static_cast<std::uint64_t>(h.screenHeight));
  for (float f : {h.safeArea.x, h.safeArea.y, h.safeArea.width, h.safeArea.height}) putF32(out, f);
  putSigned(out, h.firstScene);
  putVarint(out, static_cast<std::uint64_t>(h.fps));
  putF64(out, h.pace);
  out.push_back(static_cast<char>((h.serviceScreens ? 1 : 0) | (h.adsInit ? 2 : 0) | (h.adsRewarded ? 4 : 0)));
  putVarint(out, h.prefs.size());
  for (const auto& [key, value] : h.prefs) {
    putText(out, key);
    putSigned(out, value);
  }
  putSigned(out, h.recordedAt);
  putVarint(out, static_cast<std::uint64_t>(h.runStart));
  putSigned(out, h.runScene);
  return out;
}

// Appends one record. `index` is the number of frames that ran before this one, and calls must
// come in order, since the clock carries over from record to record. Records that run no frame
// leave the clock alone, as they do in the reader.
void ReplayEncoder::frame(const ReplayFrame& f, long index, std::string& out) {
  std::uint8_t tag = 0;
  if (!f.runs) {
    // Always with its events (maybe none), so that it never reads as the end of the frames.
    tag = kNoFrame | kEvents;
  } else if (std::optional<double> due = clock_.onTime(index); due && *due == f.realNow) {
    // Chosen only when the predicted time equals the real one exactly, so the reader can compute
    // the same double from the tag alone.
    tag = kClockOnTime;
    clock_.tick();
  } else if (clock_.pace > 0) {
    tag = kClockRestart;
    clock_.restart(f.realNow);
  } else {
    // Without a pace there is nothing to restart, so the time is stored and the clock stays as it
    // was.
    tag = kClockRaw;
  }
  if (!f.events.empty() || !f.runs) tag |= kEvents;
  if (f.touches) tag |= kTouches;
  if (f.acceleration) tag |= kAcceleration;
  // -0.0 equals 0 but has other bits, and the short form reads back as +0. The sign test sends
  // -0.0 through the long form, so the acceleration returns bit for bit.
  const bool sideways = f.acceleration && f.acceleration->y == 0 && f.acceleration->z == 0 &&
                        !std::signbit(f.acceleration->y) && !std::signbit(f.acceleration->z);
  if (sideways) tag |= kSideways;
  if (!f.keys.empty()) tag |= kKeys;
  if (!f.actions.empty()) tag |= kActions;
  // The tag goes first because it tells the reader which parts follow; they are written in the
  // order in which `readReplay` tests for them.
  out.push_back(static_cast<char>(tag));
  switch (tag & 3) {
    case kClockRestart:
    case kClockRaw:
    case kNoFrame:
      putF64(out, f.realNow);
      break;
    default:
      break;
  }
  if (tag & kEvents) {
    putVarint(out, f.events.size());
    for (const ReplayEvent& e : f.events) putEvent(out, e);
  }
  if (tag & kTouches) {
    putVarint(out, f.touches->size());
    for (const df::Touch& t : *f.touches) putTouch(out, t);
  }
  if (tag & kAcceleration) {
    putF32(out, f.acceleration->x);
    if (!sideways) {
      putF32(out, f.acceleration->y);
      putF32(out, f.acceleration->z);
    }
  }
  if (tag & kKeys) {
    putVarint(out, f.keys.size());
    for (const df::Input::KeyEvent& k : f.keys) {
      putText(out, k.name);
      out.push_back(k.down ? 1 : 0);
    }
  }
  if (tag & kActions) {
    putVarint(out, f.actions.size());
    for (const df::InputAction& a : f.actions) putAction(out, a);
  }
}

// A tag of 3 with no flags. The record for events after the last frame has at least the tag 7, so
// the two cannot be confused.
std::string ReplayEncoder::endOfFrames() { return std::string(1, static_cast<char>(kNoFrame)); }

// `checksum` is the hash of all the bytes written before this part; the result's bytes are added
// to it here.
std::string ReplayEncoder::end(const ReplayResult& r, std::uint64_t checksum) {
  std::string out;
  putVarint(out, static_cast<std::uint64_t>(r.frames));
  putVarint(out, static_cast<std::uint64_t>(r.runFrames));
  out.push_back(r.endedBySceneLoad ? 1 : 0);
  out.push_back(r.hasScore ? 1 : 0);
  putSigned(out, r.score);
  putSigned(out, r.best);
  putU64(out, r.finalHash);
  putVarint(out, r.checkpoints.size());
  for (const auto& [frame, hash] : r.checkpoints) {
    putVarint(out, static_cast<std::uint64_t>(frame));
    putU64(out, hash);
  }
  // The argument is computed before `putU64` appends, so the checksum covers neither itself nor
  // the end magic.
  putU64(out, fnv1a(out, checksum));
  out.append(kEndMagic);
  return out;
}

std::string encodeReplay(const Replay& replay) {
  std::string out = ReplayEncoder::header(replay.header);
  ReplayEncoder encoder(replay.header.fps, replay.header.pace);
  long index = 0;
  for (const ReplayFrame& f : replay.frames) {
    encoder.frame(f, index, out);
    // Counts only frames that run, as the reader does; the clock's predictions depend on this
    // number.
    index += f.runs;
  }
  out += ReplayEncoder::endOfFrames();
  return out + ReplayEncoder::end(replay.result, fnv1a(out));
}

ReplayProblem readReplay(std::string_view bytes, Replay& out, std::string& message) {
  // Filled as far as the reading gets, even when a problem is returned: an unfinished replay can
  // still show its header. Only `None` means that the whole of `out` holds.
  out = Replay{};
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    message = "not a replay (it does not start as one)";
    return ReplayProblem::NotAReplay;
  }
  Reader r{bytes, kMagic.size()};
  int format = r.byte();
  // Tested before anything else is decoded, since another format may lay out the rest differently.
  if (format != kReplayFormat) {
    message = "a replay of another format (" + std::to_string(format) + "; this game reads " +
              std::to_string(kReplayFormat) + ")";
    return ReplayProblem::OtherVersion;
  }
  out.header.version = r.text();
  if (r.bad) {
    message = "unfinished: the file ends inside its header";
    return ReplayProblem::Unfinished;
  }
  if (out.header.version != kVersion) {
    message = "a replay of deepfall " + out.header.version + " (this is " + kVersion + ")";
    return ReplayProblem::OtherVersion;
  }
  // The end magic is the last thing written, so its absence marks a recording that stopped early
  // and has no checksum to compare.
  const bool whole = bytes.size() >= kTrailer && bytes.substr(bytes.size() - kEndMagic.size()) == kEndMagic;
  // The header alone, for listing an unfinished run.
  Reader head = r;
  if (!readHeader(head, out.header)) {
    message = "unfinished: the file ends inside its header";
    return ReplayProblem::Unfinished;
  }
  if (!whole) {
    message = "unfinished: the recording stopped before the run ended (the game was closed or stopped)";
    return ReplayProblem::Unfinished;
  }
  // In a file of 1000 bytes the body is bytes 0 to 983, the checksum 984 to 991 and the end magic
  // 992 to 999.
  const std::size_t body = bytes.size() - kTrailer;
  Reader sum{bytes.substr(body, 8)};
  if (fnv1a(bytes.substr(0, body)) != sum.u64()) {
    message = "changed after it was recorded: its checksum does not match its contents";
    return ReplayProblem::Changed;
  }
  // Carries on after the header, with the trailer cut off so that it cannot be read as records.
  r = head;
  r.in = bytes.substr(0, body);
  // Frames, each carrying on from the one before.
  std::vector<df::Touch> touches;
  // Must move exactly as in the encoder, or each later frame that is on time would get a wrong
  // time.
  long index = 0;
  ReplayClock clock{out.header.fps, out.header.pace};
  while (!r.bad) {
    std::uint8_t tag = r.byte();
    if (tag == kNoFrame || r.bad) break;  // the end of the frames
    ReplayFrame f;
    switch (tag & 3) {
      case kClockOnTime:
        if (std::optional<double> due = clock.onTime(index)) {
          f.realNow = *due;
          clock.tick();
        } else {
          // The encoder uses this tag only when its clock gives a time, so a clock without one
          // means damaged data.
          r.fail();
        }
        break;
      case kClockRestart:
        f.realNow = r.f64();
        clock.restart(f.realNow);
        break;
      default:
        // Reached by raw times and by the record that runs no frame; neither moves the clock.
        f.realNow = r.f64();
        break;
    }
    f.runs = (tag & 3) != kNoFrame;
    if (tag & kEvents) {
      long n = r.count(kMostItems);
      for (long i = 0; i < n && !r.bad; ++i) f.events.push_back(readEvent(r));
    }
    if (tag & kTouches) {
      long n = r.count(kMostItems);
      f.touches.emplace();
      for (long i = 0; i < n && !r.bad; ++i) f.touches->push_back(readTouch(r));
    }
    if (tag & kAcceleration) {
      float x = r.f32();
      // The braces fix the order of the reads, y before z.
      f.acceleration = tag & kSideways ? df::Vec3{x, 0, 0} : df::Vec3{x, r.f32(), r.f32()};
    } else if (tag & kSideways) {
      r.fail();
    }
    if (tag & kKeys) {
      long n = r.count(kMostItems);
      for (long i = 0; i < n && !r.bad; ++i) {
        std::string name = r.text();
        f.keys.push_back({std::move(name), r.byte() != 0});
      }
    }
    if (tag & kActions) {
      long n = r.count(kMostItems);
      for (long i = 0; i < n && !r.bad; ++i) f.actions.push_back(readAction(r));
    }
    const bool last = !f.runs;
    index += f.runs;
    out.frames.push_back(std::move(f));
    // A record that runs no frame is the last one, so the bare end tag must follow it directly.
    if (last) {
      // Nothing comes after what followed the last frame but the end of the frames.
      if (r.byte() != kNoFrame) r.fail();
      break;
    }
  }
  ReplayResult& res = out.result;
  res.frames = r.count(INT64_MAX / 2);
  res.runFrames = r.count(INT64_MAX / 2);
  res.endedBySceneLoad = r.byte() != 0;
  res.hasScore = r.byte() != 0;
  res.score = r.integer();
  res.best = r.integer();
  res.finalHash = r.u64();
  long checkpoints = r.count(1 << 24);
  for (long i = 0; i < checkpoints && !r.bad; ++i) {
    // Read into a variable first: the order in which the arguments of `emplace_back` are evaluated
    // is not fixed.
    long frame = r.count(INT64_MAX / 2);
    res.checkpoints.emplace_back(frame, r.u64());
  }
  long framesRun = 0;
  // Counted again from the records, to be compared with the total that the result claims.
  for (const ReplayFrame& f : out.frames) framesRun += f.runs;
  // Bytes left over between the result and the trailer are damage as well.
  if (r.more()) r.fail();
  // The run must reach from `runStart` to the last frame: a start at 300 and 1200 run frames need
  // a total of 1500. Both terms were capped at half of INT64_MAX on reading, so their sum cannot
  // overflow.
  if (r.bad || framesRun != res.frames || res.runFrames > res.frames ||
      out.header.runStart + res.runFrames != res.frames) {
    message = "damaged: its records do not read as a replay";
    return ReplayProblem::Damaged;
  }
  return ReplayProblem::None;
}

ReplayProblem readReplayFile(const std::string& path, Replay& out, std::string& message) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A file that cannot be opened shares its result with one that is not a replay; the message
    // tells them apart.
    message = "\"" + path + "\": cannot read the file";
    return ReplayProblem::NotAReplay;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReplayProblem p = readReplay(bytes, out, message);
  if (p != ReplayProblem::None) message = "\"" + path + "\": " + message;
  return p;
}

}  // namespace deepfall
