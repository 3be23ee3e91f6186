#include "server/GameRunVerifier.h"

#include <string>

#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayReader.h"
#include "scenes/GameRegistry.h"

namespace deepfall::server {

Admission GameRunVerifier::admit(std::string_view bytes) const {
  ReplayReader replay;
  switch (replay.openBytes(bytes)) {
    case ReplayProblem::None:
      break;
    // Whole and of this version, but changed since it was recorded: taken in, so that verifying it
    // refuses it for what it is.
    case ReplayProblem::Changed:
      return {Admission::Kind::Accepted, ""};
    case ReplayProblem::OtherVersion:
      return {Admission::Kind::OtherVersion, replay.message()};
    default:
      return {Admission::Kind::NotAReplay, replay.message()};
  }
  if (!replay.result().hasScore)
    return {Admission::Kind::NotAReplay, "the replay is of the main menu, not of a run that scores"};
  // The same run is the same replay whenever it was recorded: the date is left out of its identity.
  // Only the header changes; the frames are copied as they are, then a new end and checksum.
  ReplayHeader header = replay.header();
  header.recordedAt = 0;
  std::string identity = ReplayEncoder::header(header), frames;
  if (!replay.copy(replay.headerEnd(), replay.framesEnd(), frames))
    return {Admission::Kind::NotAReplay, "the replay changed while it was read"};
  identity += frames;
  frames = std::string();
  return {Admission::Kind::Accepted, "", identity + ReplayEncoder::end(replay.result(), fnv1a(identity))};
}

Verdict GameRunVerifier::verify(std::string_view bytes) const {
  Verification v = verifyReplay(bytes, gameRegistry());
  Verdict out;
  out.reason = v.message;
  if (v.status == 0 && v.found.hasScore) {
    out.kind = Verdict::Kind::Verified;
    out.score = v.found.score;
    out.frames = v.found.runFrames;
  } else if (v.status == 1) {
    out.kind = Verdict::Kind::Rejected;
    out.divergingFrame = v.divergingFrame;
  } else {
    out.kind = Verdict::Kind::NotAReplay;
  }
  return out;
}

}  // namespace deepfall::server
