/*
 * Answers the board's HTTP API: requests gathered by the listener go through httplib's routing,
 * and results of the store and the verifier go back as JSON. The constructor registers the routes,
 * and bind() opens the port and creates the verification pool, which the run route wakes, so
 * bind() has to succeed before serving. A player's request meets the rate limit first, then its
 * handler; the error handler fills in error answers without a body, and the logger hands the
 * outcome to answer() for metrics and access log. A submitted run is queued here; its verdict
 * arrives through the pool's callback.
 */
#include "server/LeaderboardServer.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/board/PlayerName.h"
#include "server/Secrets.h"
#include "server/VerificationPool.h"
#include "server/WebRoutes.h"

namespace deepfall::server {

// The routes, answering requests that the listener has gathered.
class RoutedServer : public httplib::Server {
 public:
  // What the access log and the metrics learn of one answer.
  struct Answered {
    // Stays false when httplib never got as far as its logger, for instance on a connection that
    // closed without a request; such a call is neither counted nor logged.
    bool done = false;
    // The target is the request's own text and goes to the access log; the route comes from
    // BoardMetrics::routeOf and labels the metrics.
    std::string client, method, target, route;
    int status = 0;
  };

  // Answers the request; `answered` is filled in once the answer is written.
  bool answer(httplib::Stream& stream, bool last, Answered& answered) {
    // The logger finds its target through this thread-local pointer, so the whole answer has to be
    // made on the calling thread.
    current_ = &answered;
    bool closed = false;
    // True means the connection can carry another request: httplib handled this one and did not
    // mark the connection closed. `last` tells httplib to close after this answer.
    bool again = process_request(stream, last, closed, nullptr) && !closed;
    // `answered` lives on the caller's stack, so the pointer must not outlast the call.
    current_ = nullptr;
    return again;
  }
  // The request this thread is answering (for the logger, which httplib calls on it).
  static Answered* current() { return current_; }

 private:
  static thread_local Answered* current_;
};

thread_local RoutedServer::Answered* RoutedServer::current_ = nullptr;

namespace {

using nlohmann::json;

constexpr int kMostEntries = 100;
// Used when the query names no count; it has to lie within 1 to kMostEntries, because the default
// skips the range check.
constexpr int kDefaultEntries = 10;

void reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Bytes that are not UTF-8 (from a verifier's message, say) are replaced, never a broken answer.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  reply(res, status, {{"error", code}, {"message", message}});
}

// A whole positive number, or nothing.
std::optional<long long> number(const std::string& text) {
  // The whole text has to be digits: "12" gives 12, while "12a" stops before the end, "" has no
  // digits, "-3" and "0" are not positive, and a value too large for long long sets ec. Each of
  // these gives nothing, so a caller needs one test for all bad ids.
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The token after "Bearer ", or "" when the header is absent or uses another scheme. The
// comparison is exact, so "bearer x" counts as no token; callers answer "" with 401 and a wrong
// token with 403.
std::string bearer(const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  static constexpr std::string_view kScheme = "Bearer ";
  return header.rfind(kScheme, 0) == 0 ? header.substr(kScheme.size()) : std::string();
}

ListenerLimits listenerLimits(const ServerConfig& c) {
  ListenerLimits l;
  l.headerTimeout = std::chrono::seconds(c.headerTimeoutSeconds);
  l.bodyTimeout = std::chrono::seconds(c.bodyTimeoutSeconds);
  // The same limit is given to httplib in routes() and checked again by the run route, so the
  // three agree on what is too large.
  l.mostBodyBytes = c.maxReplayBytes;
  l.mostConnections = static_cast<std::size_t>(c.maxConnections);
  l.workers = c.httpThreads;
  return l;
}

json runJson(const RunRecord& r) {
  json body = {
      {"id", r.id}, {"player", r.player}, {"name", r.name}, {"status", r.status}, {"submitted", r.submittedAt}};
  // Score and frames mean something once a run is verified, and a reason once it is rejected; a
  // queued or verifying run shows neither.
  if (r.status == "verified") {
    body["score"] = r.score;
    body["frames"] = r.frames;
  }
  if (r.status == "rejected") {
    body["reason"] = r.reason;
    // The store gives -1 when there is no diverging frame; frame 0 is a real one and is shown.
    if (r.divergingFrame >= 0) body["divergingFrame"] = r.divergingFrame;
  }
  return body;
}

// How many entries a page may skip: 0 or a whole number up to kMostSkipped.
constexpr long long kMostSkipped = 1000000000;
std::optional<long long> skip(const std::string& text) {
  // number() refuses zero, which is a valid offset, so "0" is taken by itself here.
  if (text == "0") return 0;
  std::optional<long long> n = number(text);
  return n && *n <= kMostSkipped ? n : std::nullopt;
}

// Now in UTC to the millisecond, as the access log writes it.
std::string utcNow() {
  // The seconds and the milliseconds both come from this one instant; a second reading of the
  // clock could fall into the next second and leave a stamp almost a second off.
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // gmtime_r fills the caller's own tm, where gmtime would share one between the threads that
  // write the log.
  gmtime_r(&t, &tm);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return text;
}

// A client's bytes as a log may show them: no control characters that could forge a line.
std::string printable(std::string text) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there,
  // compare below 0x20, and turn every non-ASCII letter into question marks.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

json entriesJson(const std::vector<BoardEntry>& entries) {
  json list = json::array();
  for (const auto& e : entries)
    list.push_back({{"rank", e.rank}, {"name", e.name}, {"score", e.score}, {"run", e.run}, {"player", e.player}});
  return list;
}

// Ticket times are kept in the store and compared in later requests, perhaps by another process,
// so they need the wall clock; a steady clock has no meaning outside its own machine's run.
std::int64_t unixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// `config` is moved into config_ first, so the later members read config_, never the emptied
// parameter. That relies on config_ being declared before the limiters and the listener in the
// class.
LeaderboardServer::LeaderboardServer(RunStore& store, const RunVerifier& verifier, ServerConfig config, Log log)
    : store_(store),
      verifier_(verifier),
      config_(std::move(config)),
      log_(std::move(log)),
      submits_(config_.submits),
      reads_(config_.reads),
      http_(std::make_unique<RoutedServer>()),
      listener_(
          listenerLimits(config_), [this](httplib::Stream& s, bool last) { return answer(s, last); }, log_) {
  // The store tells by this name which instance holds a run, so instances that share a database
  // need different ones. Without a configured name, 16 characters of a fresh token serve.
  if (config_.instance.empty()) config_.instance = newToken().substr(0, 16);
  routes();
}

LeaderboardServer::~LeaderboardServer() {
  // Requests are stopped before the pool, because the run route calls into the pool. The pool is
  // null when bind() was never called or failed.
  stop();
  if (pool_) pool_->stop();
}

std::string LeaderboardServer::bind() {
  // The port comes first, so a server that cannot listen returns here without touching the queue
  // or starting workers.
  if (std::string problem = listener_.bind(config_.host, config_.port); !problem.empty()) return problem;
  // Whatever the previous server left queued or half-verified is verified now.
  store_.resumeAbandoned();
  pool_ = std::make_unique<VerificationPool>(
      store_, verifier_, config_.workers, config_.instance, config_.leaseSeconds,
      static_cast<std::int64_t>(config_.keepRejectedDays) * 86400, log_,
      [this](long long run, const Verdict& v, double seconds) {
        // The pool calls this with each verdict it reports; the metrics get the time in seconds,
        // and the log gets one line with the score or the reason.
        const bool verified = v.kind == Verdict::Kind::Verified;
        metrics_.verdict(verified, seconds);
        char took[32];
        std::snprintf(took, sizeof took, "%.2f s", seconds);
        if (verified)
          log_("run " + std::to_string(run) + " verified: score " + std::to_string(v.score) + ", " +
               std::to_string(v.frames) + " frames, in " + took);
        else
          log_("run " + std::to_string(run) + " rejected: " + v.reason +
               (v.divergingFrame >= 0 ? " (frame " + std::to_string(v.divergingFrame) + ")" : "") + ", in " + took);
      });
  return "";
}

bool LeaderboardServer::answer(httplib::Stream& stream, bool last) {
  // A steady clock, so that a change of the system time cannot make the logged duration negative
  // or huge.
  const auto started = std::chrono::steady_clock::now();
  RoutedServer::Answered answered;
  bool again = http_->answer(stream, last, answered);
  // Filled in by the logger during the call above, on this same thread. Metrics count the answer
  // even when the access log is off.
  if (answered.done) {
    metrics_.request(answered.route, answered.status);
    if (config_.accessLog) {
      char took[32];
      std::snprintf(took, sizeof took, "%.1f ms",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
      log_(utcNow() + " " + answered.client + " " + answered.method + " " + printable(answered.target) + " " +
           std::to_string(answered.status) + " " + took);
    }
  }
  return again;
}

// The address that the rate limiter counts by and the access log shows. X-Forwarded-For is read
// only with trustProxy, since a client can send that header itself; without it, or when the header
// is empty, the peer of the connection is taken.
std::string LeaderboardServer::clientOf(const httplib::Request& req) const {
  if (config_.trustProxy) {
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    if (!forwarded.empty()) {
      // A proxy appends the address it saw, so the last entry is the proxy's word and the earlier
      // ones are the client's. From "a, b" the part after the comma is " b", and the leading space
      // is cut to give "b". With no comma the whole header is the address.
      std::size_t comma = forwarded.rfind(',');
      std::string client = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
      client.erase(0, client.find_first_not_of(' '));
      return client;
    }
  }
  return req.remote_addr;
}

void LeaderboardServer::serve() { listener_.serve(); }

bool LeaderboardServer::running() const { return listener_.running(); }

void LeaderboardServer::stop() { listener_.stop(); }

void LeaderboardServer::routes() {
  httplib::Server& s = *http_;
  // httplib answers a larger body with a bare 413 before a handler runs; the error handler below
  // gives it its JSON.
  s.set_payload_max_length(config_.maxReplayBytes);

  // httplib's own answers (no such route, a body over the limit) get a JSON error too.
  s.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
    // httplib calls this for the handlers' own errors too; those already carry a body from
    // error(), which must not be overwritten.
    if (!res.body.empty()) return;
    switch (res.status) {
      case 404:
        error(res, 404, "not-found", "no such route");
        break;
      case 413:
        error(res, 413, "too-large", "the body is over " + std::to_string(config_.maxReplayBytes) + " bytes");
        break;
      default:
        // The status httplib chose is kept; only the body is added.
        error(res, res.status, "bad-request", "the request cannot be read");
        break;
    }
  });
  // Handlers do not catch what the store throws, so a failed database call ends here. The detail
  // goes to the log, and the client gets a general 503 that invites another try.
  s.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log_(req.method + " " + req.path + ": " + what);
    error(res, 503, "unavailable", "the board's storage failed; try again later");
  });
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    RoutedServer::Answered* a = RoutedServer::current();
    // Null when the request did not come through RoutedServer::answer, and then there is nowhere
    // to put the outcome.
    if (!a) return;
    *a = {true, clientOf(req), req.method, req.target, BoardMetrics::routeOf(req.method, req.path), res.status};
  });
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Probes and the metrics scraper are not players: they are never turned away.
    if (req.path == "/v1/health" || req.path == "/v1/ready" || req.path == "/metrics")
      return httplib::Server::HandlerResponse::Unhandled;
    std::string client = clientOf(req);
    // Reading and writing have separate budgets per client, so that someone browsing the board
    // does not use up the few submissions allowed. Methods other than GET and HEAD count as
    // submissions.
    RateLimiter& limiter = req.method == "GET" || req.method == "HEAD" ? reads_ : submits_;
    int retry = 0;
    // Unhandled lets httplib go on to the routes; Handled ends the request with the 429 below. On
    // a refusal `retry` holds the seconds to wait, sent both as a header and in the text.
    if (limiter.allow(client, RateLimiter::Clock::now(), retry)) return httplib::Server::HandlerResponse::Unhandled;
    res.set_header("Retry-After", std::to_string(retry));
    error(res, 429, "rate-limited", "too many requests; try again in " + std::to_string(retry) + " s");
    return httplib::Server::HandlerResponse::Handled;
  });

  // A known player proves itself with its token; "" when it does, else the error has been answered.
  auto knownPlayer = [this](const httplib::Request& req, httplib::Response& res, const char* what) {
    // The checks go from the id to the secret: 400 for a malformed id, 404 for an unknown one, 401
    // without a token and 403 for a wrong one. error() returns nothing, so the comma supplies the
    // empty optional that tells the caller to stop. The handlers capture this lambda by copy,
    // because it is a local of routes() and they outlive that call.
    std::optional<long long> id = number(req.get_param_value("player"));
    if (!id) return error(res, 400, "bad-player", "player must be a player's id"), std::optional<PlayerRecord>();
    std::optional<PlayerRecord> p = store_.player(*id);
    if (!p) return error(res, 404, "unknown-player", "no player has the id " + std::to_string(*id)), p;
    std::string given = bearer(req);
    if (given.empty())
      return error(res, 401, "no-token", std::string(what) + " need the player's token (Authorization: Bearer)"),
             std::optional<PlayerRecord>();
    // The store holds only the token's hash, so the given token is hashed before the comparison.
    if (!sameSecret(sha256Hex(given), p->tokenHash))
      return error(res, 403, "wrong-token", "the token is not this player's"), std::optional<PlayerRecord>();
    return p;
  };

  s.Post("/v1/tickets", [this, knownPlayer](const httplib::Request& req, httplib::Response& res) {
    TicketRequest t;
    std::string token;
    // With both parameters given, player wins and name is ignored.
    if (req.has_param("player")) {
      std::optional<PlayerRecord> p = knownPlayer(req, res, "a player's tickets");
      if (!p) return;
      if (p->banned) return error(res, 403, "banned", "this player's runs are off the board");
      t.player = p->id;
    } else {
      if (!req.has_param("name")) return error(res, 400, "no-player", "give player=ID, or name=NAME for a new player");
      std::string name = deepfall::normalName(req.get_param_value("name"));
      if (std::string problem = deepfall::nameProblem(name); !problem.empty())
        return error(res, 400, "bad-name", problem);
      // The token itself leaves only in this answer; the store gets its hash.
      token = newToken();
      t.newPlayerName = name;
      t.newTokenHash = sha256Hex(token);
    }
    // One random text serves twice: its first 32 characters are the ticket's id and the next 13,
    // read as hex digits, its seed. Thirteen digits hold 52 bits, so after adding 1 the seed runs
    // from 1 (all zeros) to 2^52 (all f) and is never 0.
    const std::string random = newToken();
    t.ticket.id = random.substr(0, 32);
    // Below 2^53, so that any JSON reader takes it exactly.
    t.ticket.seed = std::stoull(random.substr(32, 13), nullptr, 16) + 1;
    t.ticket.issuedMs = unixMs();
    // Milliseconds inside the server and the store, whole seconds in the answer: a life of 8 hours
    // adds 28,800,000 here.
    t.ticket.expiresMs = t.ticket.issuedMs + kTicketLifeSeconds * 1000;
    t.mostOpen = kMostOpenTickets;
    // Returns the id of the player the ticket belongs to, which for a new player exists only from
    // this call on.
    long long player = store_.issueTicket(t);
    json body = {{"ticket", t.ticket.id}, {"seed", t.ticket.seed}, {"expires", t.ticket.expiresMs / 1000}};
    if (t.newPlayerName) {
      body["player"] = player;
      body["token"] = token;
    }
    reply(res, 200, body);
  });

  s.Post("/v1/runs", [this, knownPlayer](const httplib::Request& req, httplib::Response& res) {
    if (req.body.empty()) return error(res, 400, "no-replay", "the body is empty; send the run's replay");
    if (req.body.size() > config_.maxReplayBytes)
      return error(res, 413, "too-large", "the replay is over " + std::to_string(config_.maxReplayBytes) + " bytes");
    if (!req.has_param("player")) {
      // A name alone was enough for a ticket but not for a run, so this case gets an answer that
      // says how to get the first ticket.
      if (req.has_param("name"))
        return error(res, 401, "no-ticket",
                     "a run for the board is played on the board's ticket: a new player gets its first with POST "
                     "/v1/tickets?name=NAME");
      return error(res, 400, "no-player", "give player=ID, the player the run's ticket was issued to");
    }
    std::optional<PlayerRecord> p = knownPlayer(req, res, "a player's runs");
    if (!p) return;

    // A first look at the replay, before anything is stored; the full verification happens in the
    // pool. It yields the ticket, seed and length that checkTicket compares below.
    Admission admission = verifier_.admit(req.body);
    if (admission.kind == Admission::Kind::NotAReplay) return error(res, 422, "not-a-replay", admission.message);
    if (admission.kind == Admission::Kind::OtherVersion) return error(res, 422, "other-version", admission.message);
    if (admission.kind == Admission::Kind::Refused) return error(res, 422, admission.code, admission.message);

    Submission sub;
    sub.player = p->id;
    // The store keeps one run per hash. When the verifier names an identity, two files with the
    // same identity count as the same run even if their bytes differ.
    sub.contentHash = sha256Hex(admission.identity.empty() ? req.body : admission.identity);
    sub.replay = req.body;
    sub.ticket = admission.ticket;
    int status = 422;
    std::string code;
    // The store calls this inside submit(), with the ticket it found or nothing, and a non-empty
    // answer refuses the run. It captures locals by reference, which is sound because submit()
    // returns before they go. The status and code for the answer travel back through `status` and
    // `code`.
    sub.checkTicket = [&](const std::optional<TicketRecord>& t) -> std::string {
      const std::int64_t now = unixMs();
      const double age = static_cast<double>(now - (t ? t->issuedMs : now)) / 1000;
      // The run may be slightly longer than the ticket's age, to allow for clocks that differ. A
      // ticket issued 100 s ago allows 100 * 1.01 + 1 = 102 s, and by the frame rule below at most
      // 102 * 60 + 1 = 6121 frames.
      const double allowed = age * (1 + kRunTimeSlackShare) + kRunTimeSlackSeconds;
      char seconds[96];
      std::snprintf(seconds, sizeof seconds, "the run lasts %.1f s, but its ticket was issued %.1f s ago",
                    admission.runSeconds, age);
      auto no = [&](int st, const char* c, std::string why) {
        status = st;
        code = c;
        return why;
      };
      // This test has to stay first, since the ones after it read the ticket.
      if (!t) return no(422, "unknown-ticket", "the board never issued the run's ticket");
      if (t->player != sub.player) return no(403, "not-your-ticket", "the run's ticket was issued to another player");
      if (t->spent)
        return no(409, "spent-ticket", "the run's ticket was used by another run, or a newer ticket took its place");
      if (now > t->expiresMs) return no(422, "expired-ticket", "the run's ticket has expired");
      if (t->seed != admission.seed) return no(422, "wrong-seed", "the run was not played on its ticket's seed");
      if (admission.runSeconds > allowed) return no(422, "too-fast", seconds);
      if (static_cast<double>(admission.runFrames) > allowed * 60 + 1)
        return no(422, "over-budget", "more frames than 60 a second since the ticket was issued");
      return "";
    };
    Submitted done = store_.submit(sub);  // committed: the run survives whatever happens next
    // `status` and `code` were set by checkTicket when it refused.
    if (!done.refusal.empty()) return error(res, status, code, done.refusal);
    // The same player sending a run again gets the first run's id, so a client that lost the
    // answer can repeat the request. Another player's copy is a conflict.
    if (done.duplicate) {
      if (done.owner != done.player)
        return error(res, 409, "already-submitted", "this run was submitted before by another player");
      return reply(res, 200, {{"id", done.run}, {"duplicate", true}});
    }
    // The run is committed by now, so a worker that wakes finds it in the queue.
    pool_->wake();
    reply(res, 202, {{"id", done.run}, {"status", "queued"}});
  });

  s.Get(R"(/v1/runs/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    // The pattern takes any text, not just digits, so a malformed id gets the same "unknown-run"
    // answer as an absent one instead of "no such route".
    std::optional<long long> id = number(req.matches[1]);
    std::optional<RunRecord> r = id ? store_.run(*id) : std::nullopt;
    if (!r) return error(res, 404, "unknown-run", "no run has the id " + std::string(req.matches[1]));
    reply(res, 200, runJson(*r));
  });

  s.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("top") && req.has_param("around"))
      return error(res, 400, "bad-query", "ask for top=N or around=PLAYER, not both");
    if (req.has_param("offset") && req.has_param("around"))
      return error(res, 400, "bad-query", "offset goes with top=N, not with around=PLAYER");
    auto count = [&](const char* param) -> std::optional<long long> {
      // A missing parameter means the default, while a malformed one, 0 or 101 gives nothing and
      // becomes a 400 that names the range.
      if (!req.has_param(param)) return kDefaultEntries;
      std::optional<long long> n = number(req.get_param_value(param));
      return n && *n <= kMostEntries ? n : std::nullopt;
    };
    if (req.has_param("around")) {
      std::optional<long long> id = number(req.get_param_value("around"));
      if (!id) return error(res, 400, "bad-player", "around must be a player's id");
      std::optional<long long> n = count("count");
      if (!n) return error(res, 400, "bad-count", "count must be 1 to " + std::to_string(kMostEntries));
      // Asked separately because around() returns an empty list for a player without a place on
      // the board; this tells such a player from an id that does not exist.
      if (!store_.player(*id)) return error(res, 404, "unknown-player", "no player has the id " + std::to_string(*id));
      return reply(res, 200, {{"entries", entriesJson(store_.around(*id, static_cast<int>(*n)))}});
    }
    std::optional<long long> n = count("top");
    if (!n) return error(res, 400, "bad-count", "top must be 1 to " + std::to_string(kMostEntries));
    std::optional<long long> offset = req.has_param("offset") ? skip(req.get_param_value("offset")) : 0;
    if (!offset) return error(res, 400, "bad-offset", "offset must be 0 to " + std::to_string(kMostSkipped));
    reply(res, 200, {{"entries", entriesJson(store_.top(static_cast<int>(*n), *offset))}});
  });

  s.Get(R"(/v1/players/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id = number(req.matches[1]);
    std::optional<PlayerRecord> p = id ? store_.player(*id) : std::nullopt;
    if (!p) return error(res, 404, "unknown-player", "no player has the id " + std::string(req.matches[1]));
    json body = {{"id", p->id}, {"name", p->name}, {"best", nullptr}};
    // "best" stays null for a player the board does not show, so clients find the key in either
    // case.
    if (std::optional<BoardEntry> b = store_.best(p->id))
      body["best"] = {{"rank", b->rank}, {"score", b->score}, {"run", b->run}};
    reply(res, 200, body);
  });

  s.Put(R"(/v1/players/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id = number(req.matches[1]);
    std::optional<PlayerRecord> p = id ? store_.player(*id) : std::nullopt;
    if (!p) return error(res, 404, "unknown-player", "no player has the id " + std::string(req.matches[1]));
    std::string given = bearer(req);
    if (given.empty()) return error(res, 401, "no-token", "renaming a player needs its token (Authorization: Bearer)");
    if (!sameSecret(sha256Hex(given), p->tokenHash))
      return error(res, 403, "wrong-token", "the token is not this player's");
    // With exceptions off, bad JSON yields a discarded value and a 400; a thrown parse error would
    // reach the exception handler and be reported as a storage failure.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return error(res, 400, "bad-json", "the body is not JSON");
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
      return error(res, 400, "bad-json", "the body must be {\"name\": TEXT}");
    // The same normalizing and checks as for a new player, and the answer returns the name as
    // stored, which may differ from the one sent.
    std::string name = deepfall::normalName(body["name"].get<std::string>());
    if (std::string problem = deepfall::nameProblem(name); !problem.empty())
      return error(res, 400, "bad-name", problem);
    store_.renamePlayer(p->id, name);
    reply(res, 200, {{"id", p->id}, {"name", name}});
  });

  // Liveness: the process answers. It touches nothing else, so that it stays cheap.
  s.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { reply(res, 200, {{"status", "ok"}}); });

  // Readiness: the store takes a write now. Asked often, so it is looked at once a second at most.
  s.Get("/v1/ready", [this](const httplib::Request&, httplib::Response& res) {
    std::string problem;
    {
      // Held during the store's check, so probes that arrive together wait for one write and share
      // its result instead of each making their own.
      std::lock_guard lock(readyMutex_);
      auto now = std::chrono::steady_clock::now();
      if (!readyKnown_ || now - readyAt_ >= std::chrono::seconds(1)) {
        readyProblem_ = store_.ready();
        readyAt_ = now;
        readyKnown_ = true;
      }
      // Copied under the lock, because another probe may replace the shared text while this answer
      // is built.
      problem = readyProblem_;
    }
    if (!problem.empty()) return error(res, 503, "not-ready", problem);
    reply(res, 200, {{"status", "ready"}});
  });

  // Every run counted: for operators, not for probes.
  s.Get("/v1/stats", [this](const httplib::Request&, httplib::Response& res) {
    StoreCounts c = store_.counts();
    reply(res, 200,
          {{"queued", c.queued},
           {"verifying", c.verifying},
           {"verified", c.verified},
           {"rejected", c.rejected},
           {"players", c.players}});
  });

  s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(metrics_.text(store_.waiting(), listener_.connections()), "text/plain; version=0.0.4");
  });

  // httplib matches the whole path and [^/]+ stops at a slash, so this route and /v1/players/ID
  // cannot take each other's requests, whatever their order.
  s.Get(R"(/v1/players/([^/]+)/runs)", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id = number(req.matches[1]);
    if (!id || !store_.player(*id))
      return error(res, 404, "unknown-player", "no player has the id " + std::string(req.matches[1]));
    std::optional<long long> n = req.has_param("count") ? number(req.get_param_value("count")) : kDefaultEntries;
    if (!n || *n > kMostEntries)
      return error(res, 400, "bad-count", "count must be 1 to " + std::to_string(kMostEntries));
    std::optional<long long> offset = req.has_param("offset") ? skip(req.get_param_value("offset")) : 0;
    if (!offset) return error(res, 400, "bad-offset", "offset must be 0 to " + std::to_string(kMostSkipped));
    json runs = json::array();
    for (const RunRecord& r : store_.runsOf(*id, static_cast<int>(*n), *offset)) runs.push_back(runJson(r));
    reply(res, 200, {{"player", *id}, {"runs", runs}});
  });

  // A new token for the player, proved by its current one, which stops working at once.
  s.Post(R"(/v1/players/([^/]+)/token)", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id = number(req.matches[1]);
    std::optional<PlayerRecord> p = id ? store_.player(*id) : std::nullopt;
    if (!p) return error(res, 404, "unknown-player", "no player has the id " + std::string(req.matches[1]));
    std::string given = bearer(req);
    if (given.empty()) return error(res, 401, "no-token", "a new token needs the current one (Authorization: Bearer)");
    if (!sameSecret(sha256Hex(given), p->tokenHash))
      return error(res, 403, "wrong-token", "the token is not this player's");
    std::string token = newToken();
    // Overwriting the one stored hash is what revokes the old token.
    store_.replaceToken(p->id, sha256Hex(token));
    reply(res, 200, {{"player", p->id}, {"token", token}});
  });
  // The browser game and the board's page, after the API's routes, which come first.
  addWebRoutes(s, store_, config_.webFolder);
}

}  // namespace deepfall::server
