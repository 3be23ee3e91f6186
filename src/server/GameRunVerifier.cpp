#include "server/GameRunVerifier.h"

#include <string>

#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "scenes/GameRegistry.h"

namespace deepfall::server {

Admission GameRunVerifier::admit(std::string_view bytes) const {
  Replay replay;
  std::string message;
  switch (readReplay(bytes, replay, message)) {
    case ReplayProblem::None:
      break;
    // Whole and of this version, but changed since it was recorded: taken in, so that verifying it
    // refuses it for what it is.
    case ReplayProblem::Changed:
      return {Admission::Kind::Accepted, ""};
    case ReplayProblem::OtherVersion:
      return {Admission::Kind::OtherVersion, message};
    default:
      return {Admission::Kind::NotAReplay, message};
  }
  if (!replay.result.hasScore)
    return {Admission::Kind::NotAReplay, "the replay is of the main menu, not of a run that scores"};
  // The same run is the same replay whenever it was recorded: the date is left out of its identity.
  replay.header.recordedAt = 0;
  return {Admission::Kind::Accepted, "", encodeReplay(replay)};
}

Verdict GameRunVerifier::verify(std::string_view bytes) const {
  Verification v = verifyReplay(std::string(bytes), gameRegistry());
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
