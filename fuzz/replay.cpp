// The replay reader and verifier: any bytes are a replay or one line saying what is wrong, in
// bounded time, and a replay that reads plays to a verdict. The checksum is set right before
// reading, so that changed bytes reach the records instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "app/replays/Replay.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayReader.h"
#include "scenes/GameRegistry.h"

namespace {

constexpr std::string_view kEnd = "DFRPEND!";

// The bytes with the checksum of what they hold, when they end as a whole replay does.
void fixChecksum(std::string& bytes) {
  if (bytes.size() < 16 || std::string_view(bytes).substr(bytes.size() - kEnd.size()) != kEnd) return;
  const std::size_t body = bytes.size() - 16;
  std::uint64_t sum = deepfall::fnv1a(std::string_view(bytes).substr(0, body));
  for (int i = 0; i < 8; ++i) bytes[body + static_cast<std::size_t>(i)] = static_cast<char>((sum >> (8 * i)) & 0xff);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fixChecksum(bytes);

  deepfall::ReplayReader reader;
  deepfall::ReplayProblem problem = reader.openBytes(bytes);
  requireOneLine(reader.message(), "a replay's problem");
  require((problem == deepfall::ReplayProblem::None) == reader.message().empty(), "a problem without a message");
  if (problem != deepfall::ReplayProblem::None) return 0;

  // What reads is written back the same: the records mean one thing.
  deepfall::Replay replay;
  std::string message;
  require(deepfall::readReplay(bytes, replay, message) == deepfall::ReplayProblem::None,
          "a checked replay does not read");
  deepfall::Replay again;
  require(deepfall::readReplay(deepfall::encodeReplay(replay), again, message) == deepfall::ReplayProblem::None,
          "a replay written back does not read");
  require(again.header.prefs == replay.header.prefs && again.result == replay.result &&
              again.frames.size() == replay.frames.size(),
          "a replay written back reads otherwise");

  static const df::GameRegistry registry = deepfall::gameRegistry();
  deepfall::Verification v = deepfall::verifyReplay(bytes, registry);
  requireOneLine(v.message, "a verdict");
  require(v.status >= 0 && v.status <= 2, "a verdict out of range");
  return 0;
}
