/*
 * Turns a recorded session into the bytes of a replay file, and takes the hashes and end figures
 * that such a file carries. Small put helpers append to the caller's string, and the encoder
 * composes them into a header, a tagged record per frame, an end mark and an end record. Its clock
 * moves with the frames, so each has to be passed once, in order and with its index. The end
 * record comes last because its checksum covers every byte before it.
 */
#include "app/replays/Replay.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "app/Version.h"
#include "app/driver/Snapshot.h"
#include "app/replays/ReplayFormat.h"
#include "platform/services/Resources.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

using namespace replayformat;

namespace {

// Seven bits a byte, lowest first, the top bit meaning that more follow: 300 becomes 0xAC 0x02.
// Zero still takes one byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void putSigned(std::string& out, std::int64_t v) {
  // Zigzag, so that small negative values stay short: 0, -1, 1, -2 become 0, 1, 2, 3. The left
  // shift works on the unsigned value so that no sign bit is shifted out of a signed one.
  putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
void putU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putF32(std::string& out, float f) {
  // The bit pattern is written, not a rounded value, so the very same float comes back. Shifts
  // pick the bytes lowest first, whatever the machine's byte order.
  std::uint32_t v = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putF64(std::string& out, double d) { putU64(out, std::bit_cast<std::uint64_t>(d)); }
void putText(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

void putTouch(std::string& out, const df::Touch& t) {
  out.push_back(static_cast<char>(t.phase));
  putF32(out, t.position.x);
  putF32(out, t.position.y);
  putSigned(out, t.fingerId);
}

void putAction(std::string& out, const df::InputAction& a) {
  out.push_back(static_cast<char>(a.kind));
  putVarint(out, a.control);
  putF32(out, a.value);
  putText(out, a.name);
  putVarint(out, a.args.size());
  for (const std::string& s : a.args) putText(out, s);
  // A negative line is stored as 0; cast as it is, it would become a huge number and a ten-byte
  // varint.
  putVarint(out, static_cast<std::uint64_t>(std::max(0, a.line)));
}

void putEvent(std::string& out, const ReplayEvent& e) {
  out.push_back(static_cast<char>(e.kind));
  // Only the fields that a kind uses are written; whatever else the event holds is dropped.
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
    case ReplayEvent::Kind::RunTicket:
      putText(out, e.name);
      putU64(out, e.seed);
      break;
  }
}

}  // namespace

// Passing an earlier result as `hash` continues it: the hash of A, carried into B, equals the hash
// of A followed by B. The checksum relies on this.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) {
    // Without the cast, a signed char from 0x80 up would spread its sign over the high bits and
    // change the hash.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

void readOutcome(df::Engine& engine, ReplayResult& into) {
  df::Json state = snapshotState(engine);
  into.finalHash = stateHash(engine);
  auto score = state.find("Score.hsint");
  // A state without a whole-number score gives 0, and `hasScore` tells that from a real score of
  // 0.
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
  // Three flags share a byte: no service screens with both advert flags set gives 6.
  out.push_back(static_cast<char>((h.serviceScreens ? 1 : 0) | (h.adsInit ? 2 : 0) | (h.adsRewarded ? 4 : 0)));
  putVarint(out, h.prefs.size());
  for (const auto& [key, value] : h.prefs) {
    putText(out, key);
    putSigned(out, value);
  }
  putSigned(out, h.recordedAt);
  putVarint(out, static_cast<std::uint64_t>(h.runStart));
  putSigned(out, h.runScene);
  putText(out, h.ticket);
  putU64(out, h.ticketSeed);
  putText(out, h.bot);
  return out;
}

void ReplayEncoder::frame(const ReplayFrame& f, long index, std::string& out) {
  std::uint8_t tag = 0;
  if (!f.runs) {
    // Always with its events (maybe none), so that it never reads as the end of the frames.
    tag = kNoFrame | kEvents;
  } else if (std::optional<double> due = clock_.onTime(index); due && *due == f.realNow) {
    tag = kClockOnTime;
    clock_.tick();
  } else if (clock_.pace > 0) {
    tag = kClockRestart;
    // The pace now counts from this frame: at 50 a second, a restart at 2.0 expects the next frame
    // at about 2.02.
    clock_.restart(f.realNow);
  } else {
    tag = kClockRaw;
  }
  if (!f.events.empty() || !f.runs) tag |= kEvents;
  if (f.touches) tag |= kTouches;
  if (f.acceleration) tag |= kAcceleration;
  // Negative zero equals 0 but has another bit pattern, so it is written in full rather than read
  // back as plain zero.
  const bool sideways = f.acceleration && f.acceleration->y == 0 && f.acceleration->z == 0 &&
                        !std::signbit(f.acceleration->y) && !std::signbit(f.acceleration->z);
  if (sideways) tag |= kSideways;
  if (!f.keys.empty()) tag |= kKeys;
  if (!f.actions.empty()) tag |= kActions;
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
  // The sections have no marks of their own: the tag says which are there, and their order is
  // fixed.
  if (tag & kEvents) {
    putVarint(out, f.events.size());
    for (const ReplayEvent& e : f.events) putEvent(out, e);
  }
  // An engaged but empty list is written with count 0: the touches changed to none, which differs
  // from no change.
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

// The bare tag is 3, while a last record with events has 7, so the two cannot be confused.
std::string ReplayEncoder::endOfFrames() { return std::string(1, static_cast<char>(kNoFrame)); }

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
  // The hash is taken before its own eight bytes are appended; they and the end magic stay outside
  // it and make up the 16 bytes of kTrailer.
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
    // A last record that runs no frame adds 0, so the index counts real frames only.
    index += f.runs;
  }
  out += ReplayEncoder::endOfFrames();
  return out + ReplayEncoder::end(replay.result, fnv1a(out));
}

}  // namespace deepfall
