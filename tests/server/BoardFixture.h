#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "server/LeaderboardServer.h"
#include "server/RunStore.h"

namespace deepfall::server::test {

using nlohmann::json;

// A board served in this process on a free loopback port, until it goes.
class Board {
 public:
  Board(
      const std::string& db, const RunVerifier& verifier, ServerConfig config = quiet(),
      LeaderboardServer::Log log = [](const std::string&) {})
      : store_(openStore(db)), server_(*store_, verifier, withFreePort(config), std::move(log)) {
    if (std::string problem = server_.bind(); !problem.empty()) throw std::runtime_error(problem);
    thread_ = std::thread([this] { server_.serve(); });
    for (int i = 0; i < 500 && !server_.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~Board() {
    server_.stop();
    thread_.join();
  }
  int port() const { return server_.port(); }
  RunStore& store() { return *store_; }

  // Rate limits off unless a test sets them; a few verification workers.
  static ServerConfig quiet() {
    ServerConfig c;
    c.submits = {0, 1};
    c.reads = {0, 1};
    c.workers = 2;
    c.port = 0;
    return c;
  }

 private:
  // On the loopback, on a free port unless the test names one.
  static ServerConfig withFreePort(ServerConfig c) {
    c.host = "127.0.0.1";
    return c;
  }
  std::unique_ptr<RunStore> store_;
  LeaderboardServer server_;
  std::thread thread_;
};

struct Answer {
  int status = 0;  // 0: no answer at all
  json body;
  std::string text;  // the body as it came
  std::string retryAfter;
};

// One client of the board, as the game or an outside checker talks to it.
class Client {
 public:
  // `readSeconds`: how long an answer may take.
  explicit Client(int port, int readSeconds = 30) : http_("127.0.0.1", port) {
    http_.set_connection_timeout(5, 0);
    http_.set_read_timeout(readSeconds, 0);
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
  }

  Answer submit(const std::string& replay, const std::string& query, const std::string& token = "") {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return answer(http_.Post(("/v1/runs" + query).c_str(), h, replay, "application/octet-stream"));
  }
  // Asks for a ticket: "?name=NAME" for a new player, or "?player=ID" with its token.
  Answer ticket(const std::string& query, const std::string& token = "") {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return answer(http_.Post(("/v1/tickets" + query).c_str(), h, "", "application/octet-stream"));
  }
  Answer get(const std::string& path) { return answer(http_.Get(path.c_str())); }
  Answer post(const std::string& path, const std::string& token) {
    httplib::Headers h{{"Authorization", "Bearer " + token}};
    return answer(http_.Post(path.c_str(), h, "", "application/json"));
  }
  Answer put(const std::string& path, const std::string& body, const std::string& token) {
    httplib::Headers h{{"Authorization", "Bearer " + token}};
    return answer(http_.Put(path.c_str(), h, body, "application/json"));
  }
  // Waits (a bounded while) until the run is verified or rejected; its last status otherwise.
  Answer settled(long long run, std::chrono::seconds within = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + within;
    Answer a;
    do {
      a = get("/v1/runs/" + std::to_string(run));
      if (a.status == 200 && a.body["status"] != "queued" && a.body["status"] != "verifying") return a;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return a;
  }

 private:
  static Answer answer(const httplib::Result& r) {
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = json::parse(r->body, nullptr, false);
    a.text = r->body;
    a.retryAfter = r->get_header_value("Retry-After");
    return a;
  }
  httplib::Client http_;
};

}  // namespace deepfall::server::test
