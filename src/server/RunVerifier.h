#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace deepfall::server {

// What checking a submitted run came to.
struct Verdict {
  enum class Kind {
    Verified,    // the replay plays again to the result it claims: `score`, `frames`
    Rejected,    // it does not: `reason`, and `divergingFrame` where the replay parts from the game (-1: unknown)
    NotAReplay,  // not a whole replay of this game version: `reason`
    Interrupted  // stopped before it came to anything (the server is stopping): verified again later
  };
  Kind kind = Kind::NotAReplay;
  long long score = 0;
  long long frames = 0;
  std::string reason;
  long long divergingFrame = -1;
};

// What a quick look at a submission found, before it is accepted.
struct Admission {
  enum class Kind {
    Accepted,      // a whole replay of this game version: it will be verified
    NotAReplay,    // not a replay, or not a whole one
    OtherVersion,  // a replay of another version of the game, which this server cannot check
    Refused        // a whole replay that the board does not rank: `code` says why
  };
  Kind kind = Kind::NotAReplay;
  std::string message;  // one line, for the answer
  // What makes two submissions the same run, when that is less than every byte (a copy whose
  // date was changed is still the same run); empty: the bytes themselves.
  std::string identity = {};
  std::string code = {};  // Refused: "not-play", "not-window", "bot", "over-budget"
  // An accepted run: the board's ticket it names, the seed it played on, how long it lasted in
  // real seconds and in frames (the run's own, and the whole session's that its replay holds).
  std::string ticket = {};
  std::uint64_t seed = 0;
  double runSeconds = 0;
  long long runFrames = 0, sessionFrames = 0;
};

// Asked now and then while a run is verified: false stops the verification (the server is
// stopping, or the run is no longer this worker's).
using KeepGoing = std::function<bool()>;

// The one way the server learns whether a run is genuine. The game's own verifier plays the
// replay again with the game's code; tests may give a verifier of their own.
class RunVerifier {
 public:
  virtual ~RunVerifier() = default;

  // A quick look before the run is accepted (it reads the replay, it does not play it).
  // Called by many threads at once.
  virtual Admission admit(std::string_view replay) const = 0;
  // Plays the run again, within the verifier's budget, asking `keepGoing` every second or so of
  // play. Called by many threads at once, each with its own replay.
  virtual Verdict verify(std::string_view replay, const KeepGoing& keepGoing) const = 0;
};

}  // namespace deepfall::server
