/*
 * Decides in two stages whether a replay counts as a run. `admit` reads the bytes once and checks
 * how the run was recorded, without playing it. `verify` plays it again under a budget and
 * translates the outcome into a verdict. Neither keeps state in the object between calls.
 */
#include "server/GameRunVerifier.h"

#include <string>

#include "app/replays/Replay.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayReader.h"
#include "app/replays/ReplayRules.h"
#include "scenes/GameRegistry.h"

namespace deepfall::server {

Admission GameRunVerifier::admit(std::string_view bytes) const {
  static const std::string backCall = gameRegistry().backCall;
  ReplayReader replay;
  PlayRules rules(backCall);
  // The rules have to be attached before `openBytes`, because they judge the frames as that pass
  // reads them.
  replay.inspect([&rules](const ReplayFrame& f, long index) { rules.look(f, index); });
  switch (replay.openBytes(bytes)) {
    case ReplayProblem::None:
      break;
    case ReplayProblem::OtherVersion:
      return {Admission::Kind::OtherVersion, replay.message()};
    // A changed one too: a whole replay is what was recorded, checksum and all.
    default:
      return {Admission::Kind::NotAReplay, replay.message()};
  }
  auto refuse = [](const char* code, std::string why) {
    Admission a{Admission::Kind::Refused, std::move(why)};
    a.code = code;
    return a;
  };
  const ReplayHeader& h = replay.header();
  const ReplayResult& r = replay.result();
  // From here on the first failed check names the reason, so the order decides which code a run
  // with several failings gets.
  if (!r.hasScore) return {Admission::Kind::NotAReplay, "the replay is of the main menu, not of a run that scores"};
  if (!rules.notPlay().empty()) return refuse("not-play", std::string(kNotPlay) + ": " + rules.notPlay());
  // Tested before the general window conditions, so that a bot's run gets its own code and not
  // "not-window".
  if (!h.bot.empty()) return refuse("bot", "the board ranks players' runs: " + rules.outsideWindowConditions(h));
  if (std::string why = rules.outsideWindowConditions(h); !why.empty())
    return refuse("not-window", "not recorded as the window records a run: " + why);
  // The limit is 4 * 3600 * 60 = 864000 frames: a session of exactly that many passes, and one of
  // 864001 is refused.
  if (r.frames > kMostSessionFrames)
    return refuse("over-budget", "the replay holds " + std::to_string(r.frames) +
                                     " frames; the board verifies sessions of at most " +
                                     std::to_string(kMostSessionFrames) + " (four hours of play)");
  if (h.ticket.empty())
    return refuse("no-ticket", "the run has no ticket from the board: it was played for the local board only");
  Admission a{Admission::Kind::Accepted, ""};
  // The ticket is the run's identity: a copy re-stamped or re-wrapped is still that run.
  a.identity = "ticket:" + h.ticket;
  a.ticket = h.ticket;
  a.seed = h.ticketSeed;
  a.runFrames = r.runFrames;
  a.sessionFrames = r.frames;
  // Measured from the start of the run, so time spent in the session before it does not count.
  a.runSeconds = replay.lastFrameTime() - replay.runStartTime();
  return a;
}

Verdict GameRunVerifier::verify(std::string_view bytes, const KeepGoing& keepGoing) const {
  VerifyBudget budget;
  budget.mostSceneLoads = kMostSceneLoads;
  budget.mostCpuSeconds = kMostCpuSeconds;
  budget.keepGoing = keepGoing;
  Verification v = verifyReplay(bytes, gameRegistry(), budget);
  Verdict out;
  out.reason = v.message;
  // Looked at before the status: a check that was stopped midway has proved nothing either way.
  if (v.interrupted) {
    out.kind = Verdict::Kind::Interrupted;
  } else if (v.status == 0 && v.found.hasScore) {
    out.kind = Verdict::Kind::Verified;
    out.score = v.found.score;
    out.frames = v.found.runFrames;
  } else if (v.status == 1) {
    out.kind = Verdict::Kind::Rejected;
    out.divergingFrame = v.divergingFrame;
  } else {
    // This also takes a replay that played through with status 0 but has no score.
    out.kind = Verdict::Kind::NotAReplay;
  }
  return out;
}

}  // namespace deepfall::server
