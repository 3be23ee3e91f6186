#pragma once

// A verifier for the board's benchmarks that takes every run for what it says ("run TICKET SEED"),
// so that the board's own work is what is measured.
#include <functional>
#include <string>
#include <string_view>

#include "server/RunVerifier.h"

namespace deepfall::server {

class TrustingVerifier : public RunVerifier {
 public:
  Admission admit(std::string_view r) const override {
    Admission a{Admission::Kind::Accepted, ""};
    std::string_view rest = r.substr(r.find(' ') + 1);
    a.ticket = std::string(rest.substr(0, rest.find(' ')));
    a.identity = a.ticket;
    a.seed = std::stoull(std::string(rest.substr(rest.find(' ') + 1)));
    return a;
  }
  Verdict verify(std::string_view r, const KeepGoing&) const override {
    Verdict v;
    v.kind = Verdict::Kind::Verified;
    v.score = static_cast<long long>(std::hash<std::string_view>()(r) % 100000);
    return v;
  }
};

}  // namespace deepfall::server
