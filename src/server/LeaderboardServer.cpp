#include "server/LeaderboardServer.h"

#include <httplib.h>

#include <charconv>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/PlayerName.h"
#include "server/Secrets.h"
#include "server/VerificationPool.h"

namespace deepfall::server {

// The routes, answering requests that the listener has gathered.
class RoutedServer : public httplib::Server {
 public:
  bool answer(httplib::Stream& stream, bool last) {
    bool closed = false;
    return process_request(stream, last, closed, nullptr) && !closed;
  }
};

namespace {

using nlohmann::json;

constexpr int kMostEntries = 100;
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
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

std::string bearer(const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  static constexpr std::string_view kScheme = "Bearer ";
  return header.rfind(kScheme, 0) == 0 ? header.substr(kScheme.size()) : std::string();
}

ListenerLimits listenerLimits(const ServerConfig& c) {
  ListenerLimits l;
  l.headerTimeout = std::chrono::seconds(c.headerTimeoutSeconds);
  l.bodyTimeout = std::chrono::seconds(c.bodyTimeoutSeconds);
  l.mostBodyBytes = c.maxReplayBytes;
  l.mostConnections = static_cast<std::size_t>(c.maxConnections);
  l.workers = c.httpThreads;
  return l;
}

json entriesJson(const std::vector<BoardEntry>& entries) {
  json list = json::array();
  for (const auto& e : entries)
    list.push_back({{"rank", e.rank}, {"name", e.name}, {"score", e.score}, {"run", e.run}, {"player", e.player}});
  return list;
}

}  // namespace

LeaderboardServer::LeaderboardServer(RunStore& store, const RunVerifier& verifier, ServerConfig config, Log log)
    : store_(store),
      verifier_(verifier),
      config_(std::move(config)),
      log_(std::move(log)),
      submits_(config_.submits),
      reads_(config_.reads),
      http_(std::make_unique<RoutedServer>()),
      listener_(
          listenerLimits(config_), [this](httplib::Stream& s, bool last) { return http_->answer(s, last); }, log_) {
  if (config_.instance.empty()) config_.instance = newToken().substr(0, 16);
  routes();
}

LeaderboardServer::~LeaderboardServer() {
  stop();
  if (pool_) pool_->stop();
}

std::string LeaderboardServer::bind() {
  if (std::string problem = listener_.bind(config_.host, config_.port); !problem.empty()) return problem;
  // Whatever the previous server left queued or half-verified is verified now.
  store_.resumeAbandoned();
  pool_ = std::make_unique<VerificationPool>(store_, verifier_, config_.workers, config_.instance, config_.leaseSeconds,
                                             log_);
  return "";
}

void LeaderboardServer::serve() { listener_.serve(); }

bool LeaderboardServer::running() const { return listener_.running(); }

void LeaderboardServer::stop() { listener_.stop(); }

void LeaderboardServer::routes() {
  httplib::Server& s = *http_;
  s.set_payload_max_length(config_.maxReplayBytes);

  // httplib's own answers (no such route, a body over the limit) get a JSON error too.
  s.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    switch (res.status) {
      case 404:
        error(res, 404, "not-found", "no such route");
        break;
      case 413:
        error(res, 413, "too-large", "the body is over " + std::to_string(config_.maxReplayBytes) + " bytes");
        break;
      default:
        error(res, res.status, "bad-request", "the request cannot be read");
        break;
    }
  });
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
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    std::string client = req.remote_addr;
    if (config_.trustProxy) {
      std::string forwarded = req.get_header_value("X-Forwarded-For");
      if (!forwarded.empty()) {
        std::size_t comma = forwarded.rfind(',');
        client = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
        client.erase(0, client.find_first_not_of(' '));
      }
    }
    RateLimiter& limiter = req.method == "GET" || req.method == "HEAD" ? reads_ : submits_;
    int retry = 0;
    if (limiter.allow(client, RateLimiter::Clock::now(), retry)) return httplib::Server::HandlerResponse::Unhandled;
    res.set_header("Retry-After", std::to_string(retry));
    error(res, 429, "rate-limited", "too many requests; try again in " + std::to_string(retry) + " s");
    return httplib::Server::HandlerResponse::Handled;
  });

  s.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.body.empty()) return error(res, 400, "no-replay", "the body is empty; send the run's replay");
    if (req.body.size() > config_.maxReplayBytes)
      return error(res, 413, "too-large", "the replay is over " + std::to_string(config_.maxReplayBytes) + " bytes");

    Submission sub;
    std::string token;
    if (req.has_param("player")) {
      std::optional<long long> id = number(req.get_param_value("player"));
      if (!id) return error(res, 400, "bad-player", "player must be a player's id");
      std::optional<PlayerRecord> p = store_.player(*id);
      if (!p) return error(res, 404, "unknown-player", "no player has the id " + std::to_string(*id));
      std::string given = bearer(req);
      if (given.empty()) return error(res, 401, "no-token", "a player's runs need its token (Authorization: Bearer)");
      if (!sameSecret(sha256Hex(given), p->tokenHash))
        return error(res, 403, "wrong-token", "the token is not this player's");
      sub.player = *id;
    } else {
      if (!req.has_param("name")) return error(res, 400, "no-player", "give player=ID, or name=NAME for a new player");
      std::string name = req.get_param_value("name");
      if (std::string problem = deepfall::nameProblem(name); !problem.empty())
        return error(res, 400, "bad-name", problem);
      token = newToken();
      sub.newPlayerName = name;
      sub.newTokenHash = sha256Hex(token);
    }

    Admission admission = verifier_.admit(req.body);
    if (admission.kind == Admission::Kind::NotAReplay) return error(res, 422, "not-a-replay", admission.message);
    if (admission.kind == Admission::Kind::OtherVersion) return error(res, 422, "other-version", admission.message);

    sub.contentHash = sha256Hex(admission.identity.empty() ? req.body : admission.identity);
    sub.replay = req.body;
    Submitted done = store_.submit(sub);  // committed: the run survives whatever happens next
    if (done.duplicate) {
      if (done.owner != done.player)
        return error(res, 409, "already-submitted", "this replay was submitted before by another player");
      return reply(res, 200, {{"id", done.run}, {"duplicate", true}});
    }
    pool_->wake();
    json body = {{"id", done.run}, {"status", "queued"}};
    if (sub.newPlayerName) {
      body["player"] = done.player;
      body["token"] = token;
    }
    reply(res, 202, body);
  });

  s.Get(R"(/v1/runs/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id = number(req.matches[1]);
    std::optional<RunRecord> r = id ? store_.run(*id) : std::nullopt;
    if (!r) return error(res, 404, "unknown-run", "no run has the id " + std::string(req.matches[1]));
    json body = {
        {"id", r->id}, {"player", r->player}, {"name", r->name}, {"status", r->status}, {"submitted", r->submittedAt}};
    if (r->status == "verified") {
      body["score"] = r->score;
      body["frames"] = r->frames;
    }
    if (r->status == "rejected") {
      body["reason"] = r->reason;
      if (r->divergingFrame >= 0) body["divergingFrame"] = r->divergingFrame;
    }
    reply(res, 200, body);
  });

  s.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("top") && req.has_param("around"))
      return error(res, 400, "bad-query", "ask for top=N or around=PLAYER, not both");
    auto count = [&](const char* param) -> std::optional<long long> {
      if (!req.has_param(param)) return kDefaultEntries;
      std::optional<long long> n = number(req.get_param_value(param));
      return n && *n <= kMostEntries ? n : std::nullopt;
    };
    if (req.has_param("around")) {
      std::optional<long long> id = number(req.get_param_value("around"));
      if (!id) return error(res, 400, "bad-player", "around must be a player's id");
      std::optional<long long> n = count("count");
      if (!n) return error(res, 400, "bad-count", "count must be 1 to " + std::to_string(kMostEntries));
      if (!store_.player(*id)) return error(res, 404, "unknown-player", "no player has the id " + std::to_string(*id));
      return reply(res, 200, {{"entries", entriesJson(store_.around(*id, static_cast<int>(*n)))}});
    }
    std::optional<long long> n = count("top");
    if (!n) return error(res, 400, "bad-count", "top must be 1 to " + std::to_string(kMostEntries));
    reply(res, 200, {{"entries", entriesJson(store_.top(static_cast<int>(*n)))}});
  });

  s.Get(R"(/v1/players/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id = number(req.matches[1]);
    std::optional<PlayerRecord> p = id ? store_.player(*id) : std::nullopt;
    if (!p) return error(res, 404, "unknown-player", "no player has the id " + std::string(req.matches[1]));
    json body = {{"id", p->id}, {"name", p->name}, {"best", nullptr}};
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
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return error(res, 400, "bad-json", "the body is not JSON");
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
      return error(res, 400, "bad-json", "the body must be {\"name\": TEXT}");
    std::string name = body["name"].get<std::string>();
    if (std::string problem = deepfall::nameProblem(name); !problem.empty())
      return error(res, 400, "bad-name", problem);
    store_.renamePlayer(p->id, name);
    reply(res, 200, {{"id", p->id}, {"name", name}});
  });

  s.Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
    StoreCounts c = store_.counts();
    reply(res, 200,
          {{"status", "ok"},
           {"queued", c.queued},
           {"verifying", c.verifying},
           {"verified", c.verified},
           {"rejected", c.rejected},
           {"players", c.players}});
  });
}

}  // namespace deepfall::server
