#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "server/BoardMetrics.h"
#include "server/HttpListener.h"
#include "server/RateLimiter.h"
#include "server/RunStore.h"
#include "server/RunVerifier.h"

namespace httplib {
class Stream;
struct Request;
}  // namespace httplib

namespace deepfall::server {

class VerificationPool;
class RoutedServer;

struct ServerConfig {
  std::string host = "127.0.0.1";  // behind a proxy that terminates TLS
  int port = 8080;                 // 0: any free port
  int workers = 1;                 // verification threads
  // Requests answered at once. Workers only ever see whole requests (the listener gathers
  // them), so slow clients do not count here: this is sized for the store.
  int httpThreads = 16;
  std::size_t maxReplayBytes = 2u << 20;
  int headerTimeoutSeconds = 5;  // a request's head arrives within this, or the connection is closed
  int bodyTimeoutSeconds = 30;   // and its body within this after the head
  int maxConnections = 4096;     // open at once; more wait in the listen backlog
  RateLimit submits{30, 10};     // POSTs and PUTs per client
  RateLimit reads{1200, 400};
  int leaseSeconds = 60;     // after this, a run another instance was verifying is taken over
  bool trustProxy = false;   // the client is the last X-Forwarded-For address, as the proxy says
  bool accessLog = true;     // a line per answered request
  int keepRejectedDays = 7;  // rejected runs' replays are kept this long, for an operator to look at
  std::string instance;      // this instance's name in the job queue
  std::string webFolder;     // the browser game's page folder, served at / (none: no page)
};

// A run for the board starts with a ticket: the board chooses the seed the run is played on, and
// the run carries the ticket in its replay. A ticket serves one run, of the player it was issued
// to, no longer than kTicketLifeSeconds after it was issued and no sooner than the run's own
// length (with kRunTimeSlack), so that a run is played in real time on a seed the board chose.
inline constexpr std::int64_t kTicketLifeSeconds = 8 * 3600;
// A player's open tickets (the game keeps two at hand and one for the run under way); a newer one
// spends the oldest.
inline constexpr int kMostOpenTickets = 4;
inline constexpr double kRunTimeSlackSeconds = 1, kRunTimeSlackShare = 0.01;

// The board's HTTP API (JSON over HTTP/1.1):
// clang-format off
//   POST /v1/tickets?player=ID | ?name=NAME                         -> 200 {"ticket", "seed", "expires", ["player", "token"]}
//   POST /v1/runs?player=ID  body: a replay played on a ticket      -> 202 {"id", "status"}
//   GET  /v1/runs/ID                                                -> {"id", "status", "score", ...}
//   GET  /v1/leaderboard?top=N[&offset=M] | ?around=PLAYER&count=N  -> {"entries": [{"rank", "name", "score", "run", "player"}]}
//   GET  /v1/players/ID                                             -> {"id", "name", "best"}
//   GET  /v1/players/ID/runs?count=N&offset=M                       -> {"player", "runs": [run, newest first]}
//   PUT  /v1/players/ID  body: {"name": NAME}                       -> {"id", "name"}
//   POST /v1/players/ID/token                                       -> {"player", "token"}: the old token is revoked
//   GET  /v1/health                                                 -> {"status": "ok"}: the process answers
//   GET  /v1/ready                                                  -> 200, or 503 when the store takes no write
//   GET  /v1/stats                                                  -> every run counted by status, and players
//   GET  /metrics                                                   -> Prometheus text
// clang-format on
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
  int port() const { return listener_.port(); }
  // Serves until `stop`.
  void serve();
  bool running() const;
  void stop();

 private:
  void routes();
  bool answer(httplib::Stream& stream, bool last);
  std::string clientOf(const httplib::Request& req) const;

  RunStore& store_;
  const RunVerifier& verifier_;
  ServerConfig config_;
  Log log_;
  RateLimiter submits_, reads_;
  std::unique_ptr<RoutedServer> http_;
  HttpListener listener_;
  std::unique_ptr<VerificationPool> pool_;
  BoardMetrics metrics_;
  std::mutex readyMutex_;
  bool readyKnown_ = false;
  std::chrono::steady_clock::time_point readyAt_;
  std::string readyProblem_;
};

}  // namespace deepfall::server
