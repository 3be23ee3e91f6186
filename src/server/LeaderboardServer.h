#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/RateLimiter.h"
#include "server/RunStore.h"
#include "server/RunVerifier.h"

namespace httplib {
class Server;
}

namespace deepfall::server {

class VerificationPool;

struct ServerConfig {
  std::string host = "127.0.0.1";  // behind a proxy that terminates TLS
  int port = 8080;                 // 0: any free port
  int workers = 1;                 // verification threads
  int httpThreads = 8;
  std::size_t maxReplayBytes = 2u << 20;
  RateLimit submits{30, 10};  // POSTs and PUTs per client
  RateLimit reads{1200, 400};
  int leaseSeconds = 60;    // after this, a run another instance was verifying is taken over
  bool trustProxy = false;  // the client is the last X-Forwarded-For address, as the proxy says
  std::string instance;     // this instance's name in the job queue
};

// The board's HTTP API (JSON over HTTP/1.1):
//   POST /v1/runs[?player=ID|?name=NAME]  body: a replay           -> 202 {"id", "status", ["player", "token"]}
//   GET  /v1/runs/ID                                                -> {"id", "status", "score", ...}
//   GET  /v1/leaderboard?top=N | ?around=PLAYER&count=N             -> {"entries": [{"rank", "name", "score", "run"}]}
//   GET  /v1/players/ID                                             -> {"id", "name", "best"}
//   PUT  /v1/players/ID   body: {"name": NAME}                      -> {"id", "name"}
//   GET  /v1/health                                                 -> {"status": "ok", counts}
// A known player proves itself with "Authorization: Bearer TOKEN", the token its first
// submission was given. Every error is a 4xx or 5xx answer {"error": CODE, "message": TEXT}.
class LeaderboardServer {
 public:
  using Log = std::function<void(const std::string&)>;

  LeaderboardServer(RunStore& store, const RunVerifier& verifier, ServerConfig config, Log log);
  ~LeaderboardServer();
  LeaderboardServer(const LeaderboardServer&) = delete;
  LeaderboardServer& operator=(const LeaderboardServer&) = delete;

  // Binds the listening socket: "" or what went wrong. Queued runs are resumed from here on.
  std::string bind();
  int port() const { return port_; }
  // Serves until `stop`.
  void serve();
  bool running() const;
  void stop();

 private:
  void routes();

  RunStore& store_;
  const RunVerifier& verifier_;
  ServerConfig config_;
  Log log_;
  RateLimiter submits_, reads_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<VerificationPool> pool_;
  int port_ = 0;
};

}  // namespace deepfall::server
