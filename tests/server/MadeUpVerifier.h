#pragma once

#include <atomic>
#include <charconv>
#include <string>
#include <string_view>

#include "BoardFixture.h"
#include "server/RunVerifier.h"

namespace deepfall::server::test {

// "RUN1 SCORE [ticket=TICKET seed=SEED] [seconds=S] [diverge FRAME]": a run of version 1 that
// scores SCORE (or parts at FRAME), played for S seconds on that ticket and seed.
class MadeUpVerifier : public RunVerifier {
 public:
  Admission admit(std::string_view r) const override {
    if (!r.starts_with("RUN")) return {Admission::Kind::NotAReplay, "not a replay"};
    if (!r.starts_with("RUN1 "))
      return {Admission::Kind::OtherVersion, "a replay of version " + std::string(r.substr(3, 1))};
    Admission a{Admission::Kind::Accepted, ""};
    a.ticket = word(r, " ticket=");
    if (a.ticket.empty()) {
      a.kind = Admission::Kind::Refused;
      a.code = "no-ticket";
      a.message = "no ticket";
      return a;
    }
    a.identity = "ticket:" + a.ticket;
    a.seed = std::stoull("0" + word(r, " seed="));
    a.runSeconds = std::stod("0" + word(r, " seconds="));
    a.runFrames = static_cast<long long>(a.runSeconds * 60);
    a.sessionFrames = a.runFrames;
    return a;
  }
  Verdict verify(std::string_view r, const KeepGoing&) const override {
    ++calls;
    Verdict v;
    long long score = 0, frame = 0;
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
  mutable std::atomic<int> calls{0};

 private:
  static std::string word(std::string_view r, std::string_view key) {
    std::size_t at = r.find(key);
    if (at == std::string_view::npos) return "";
    r.remove_prefix(at + key.size());
    return std::string(r.substr(0, r.find(' ')));
  }
};

// A made-up run of SCORE, `extra` saying more (its ticket, its length, where it parts).
inline std::string run(long long score, const std::string& extra = "") {
  return "RUN1 " + std::to_string(score) + extra;
}

// What a made-up run says of the ticket in `answer` (of POST /v1/tickets) it was played on.
inline std::string onTicket(const nlohmann::json& answer) {
  return " ticket=" + answer.value("ticket", std::string()) + " seed=" + std::to_string(answer.value("seed", 0ULL));
}

// A new player's first run of `score`, sent as the game sends one: a ticket asked for by name,
// then the run on it. The answer is the run's, with the new player's id and token added.
inline Answer newPlayersRun(Client& c, const std::string& name, long long score, const std::string& extra = "") {
  Answer t = c.ticket("?name=" + name);
  if (t.status != 200) return t;
  const long long player = t.body.value("player", 0LL);
  const std::string token = t.body.value("token", std::string());
  Answer a = c.submit(run(score, onTicket(t.body) + extra), "?player=" + std::to_string(player), token);
  if (a.body.is_object()) {
    a.body["player"] = player;
    a.body["token"] = token;
  }
  return a;
}

}  // namespace deepfall::server::test
