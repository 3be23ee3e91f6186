#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace deepfall::replayformat {

// The marks and record tags of a replay file, shared by its writer and its reader.
inline constexpr std::string_view kMagic = "DFREPLAY";
inline constexpr std::string_view kEndMagic = "DFRPEND!";
inline constexpr std::size_t kTrailer = 16;  // checksum and end magic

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
  kSideways = 1 << 7,  // with kAcceleration: only x, the others are 0 (a tilt)
};

}  // namespace deepfall::replayformat
