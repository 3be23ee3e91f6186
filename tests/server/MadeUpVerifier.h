/*
 * Lets the board tests run without playing the game: a replay is a short line of text that `run`
 * writes, and the verifier reads the outcome straight from it.
 */
#pragma once

#include <atomic>
#include <charconv>
#include <string>
#include <string_view>

#include "server/RunVerifier.h"

namespace deepfall::server::test {

// "RUN1 SCORE [diverge FRAME]": a run of version 1 that scores SCORE, or parts at FRAME.
class MadeUpVerifier : public RunVerifier {
 public:
  Admission admit(std::string_view r) const override {
    if (!r.starts_with("RUN")) return {Admission::Kind::NotAReplay, "not a replay"};
    if (!r.starts_with("RUN1 "))
      return {Admission::Kind::OtherVersion, "a replay of version " + std::string(r.substr(3, 1))};
    return {Admission::Kind::Accepted, ""};
  }
  Verdict verify(std::string_view r) const override {
    ++calls;
    Verdict v;
    long long score = 0, frame = 0;
    // Needs the "RUN1 " prefix that `admit` checks, as it skips those five characters. Parsing
    // stops at the first non-digit: "RUN1 300 diverge 42" gives score 300, then frame 42.
    std::from_chars(r.data() + 5, r.data() + r.size(), score);
    if (std::size_t at = r.find(" diverge "); at != std::string_view::npos) {
      std::from_chars(r.data() + at + 9, r.data() + r.size(), frame);
      v.kind = Verdict::Kind::Rejected;
      v.reason = "diverges";
      v.divergingFrame = frame;
      return v;
    }
    v.kind = Verdict::Kind::Verified;
    v.score = score;
    v.frames = score * 60;
    return v;
  }
  // Mutable because `verify` is const, atomic so that calls from several threads all count.
  mutable std::atomic<int> calls{0};
};

inline std::string run(long long score, const std::string& extra = "") {
  return "RUN1 " + std::to_string(score) + extra;
}

}  // namespace deepfall::server::test
