// The board under load on the loopback: 1, 16 and 64 clients at once, each with its own
// connection, reading the board or submitting runs, on SQLite and on a throwaway PostgreSQL
// cluster; and an honest reader beside 100 clients that send their heads slowly. Each reports
// the median and the 99th percentile of its answers' times.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "../tests/server/PostgresCluster.h"
#include "TrustingVerifier.h"
#include "server/LeaderboardServer.h"
#include "server/RunStore.h"

namespace {

namespace fs = std::filesystem;
using namespace deepfall::server;
using Clock = std::chrono::steady_clock;

// Made on the first call and shared by every later one, so the PostgreSQL runs use one cluster.
// The SQLite runs never call this and so never start it.
test::PostgresCluster& cluster() {
  static test::PostgresCluster c;
  return c;
}

// A player as the game is one: a ticket asked for, then the run played on it.
struct Player {
  long long id = 0;
  // Kept from the first ticket's answer: it authorises the later tickets and each submission,
  // while `ticket` is replaced with every new one.
  std::string token;
  nlohmann::json ticket;

  bool join(httplib::Client& c, const std::string& name) {
    // Parsing with exceptions off turns a missing or malformed answer into a value that is not an
    // object, so a failed request ends in false rather than a throw.
    auto r = c.Post(("/v1/tickets?name=" + name).c_str(), "", "application/octet-stream");
    ticket = nlohmann::json::parse(r ? r->body : "", nullptr, false);
    if (!ticket.is_object() || !ticket.contains("token")) return false;
    id = ticket["player"].get<long long>();
    token = ticket["token"].get<std::string>();
    return true;
  }
  bool nextTicket(httplib::Client& c) {
    auto r = c.Post(("/v1/tickets?player=" + std::to_string(id)).c_str(), {{"Authorization", "Bearer " + token}}, "",
                    "application/octet-stream");
    ticket = nlohmann::json::parse(r ? r->body : "", nullptr, false);
    return ticket.is_object() && ticket.contains("ticket");
  }
  // The run on the ticket at hand.
  bool submit(httplib::Client& c) {
    auto r =
        c.Post(("/v1/runs?player=" + std::to_string(id)).c_str(), {{"Authorization", "Bearer " + token}},
               "run " + ticket["ticket"].get<std::string>() + " " + std::to_string(ticket["seed"].get<std::uint64_t>()),
               "application/octet-stream");
    // 202 means the run was accepted, not yet verified, so a timed submission does not cover its
    // verification.
    return r && r->status == 202;
  }
};

// A board of 1,000 players served in this process, on the store the benchmark names.
class LoadedBoard {
 public:
  explicit LoadedBoard(bool postgres) {
    if (postgres) {
      db_ = cluster().freshDatabase();
    } else {
      // The process id keeps two benchmarks running at once off each other's file. SQLite's side
      // files are removed with it, so the board starts empty.
      db_ = (fs::temp_directory_path() / ("deepfall-loadbench-" + std::to_string(::getpid()) + ".sqlite")).string();
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db_ + suffix);
    }
    store_ = openStore(db_);
    ServerConfig config;
    // Port 0 lets the system choose a free port; port() tells which.
    config.port = 0;
    config.reads = {0, 1};
    config.submits = {0, 1};
    config.workers = 2;
    config.accessLog = false;
    server_ = std::make_unique<LeaderboardServer>(*store_, verifier_, config, [](const std::string&) {});
    // Bound before the thread starts, so that port() is settled when the client below asks for it.
    server_->bind();
    thread_ = std::thread([this] { server_->serve(); });
    httplib::Client c("127.0.0.1", port());
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    for (int i = 0; i < 1000; ++i) {
      Player p;
      if (!p.join(c, "p" + std::to_string(i)) || !p.submit(c)) break;
    }
    while (store_->waiting() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~LoadedBoard() {
    // The order matters: stop() lets serve() return so that the join can end, the server goes
    // before the store it refers to, and the files are deleted only after the store is gone.
    server_->stop();
    thread_.join();
    server_.reset();
    store_.reset();
    // A name with "://" is a database address, not a file, so there is nothing to delete.
    if (db_.find("://") == std::string::npos)
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db_ + suffix);
  }
  int port() const { return server_->port(); }

 private:
  TrustingVerifier verifier_;
  std::string db_;
  std::unique_ptr<RunStore> store_;
  std::unique_ptr<LeaderboardServer> server_;
  std::thread thread_;
};

std::atomic<long long> loads{0};  // makes each load's players' names new

// `clients` threads, each asking `each` times; the answers' times in milliseconds.
std::vector<double> load(int port, int clients, int each, bool submit, std::atomic<int>& failed) {
  // One list per client, all made before the threads start: each thread appends only to its own,
  // so no lock is needed.
  std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k)
    threads.emplace_back([&, k] {
      // Each client keeps one connection for its whole load. A reader's first timed answer
      // includes connecting; a submitter has already connected in join().
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(30, 0);
      Player player;
      // A client that cannot join counts as one failure and adds no times.
      if (submit && !player.join(c, "load" + std::to_string(k) + "-" + std::to_string(++loads))) {
        ++failed;
        return;
      }
      for (int i = 0; i < each; ++i) {
        // Only the submission is timed; its ticket was asked for before.
        if (submit && i > 0 && !player.nextTicket(c)) ++failed;
        auto started = Clock::now();
        bool ok = submit ? player.submit(c) : [&] {
          httplib::Result r = c.Get("/v1/leaderboard?top=10");
          return r && r->status == 200;
        }();
        // Failed requests are timed too, so the percentiles cover them as well as the good
        // answers.
        times[static_cast<std::size_t>(k)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        if (!ok) ++failed;
      }
    });
  for (auto& t : threads) t.join();
  std::vector<double> all;
  for (auto& t : times) all.insert(all.end(), t.begin(), t.end());
  std::sort(all.begin(), all.end());
  return all;
}

// Takes the times in ascending order, as load() returns them. `seconds` is the whole load's wall
// time, so for submissions answers/s also bears the untimed ticket requests.
void report(benchmark::State& state, const std::vector<double>& sorted, double seconds, int failed) {
  auto at = [&](double q) {
    // The index is rounded down: of 640 times, the 99th percentile is at 633 (633.6 cut). The min
    // keeps it within the list.
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, std::size_t(q * sorted.size()))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = sorted.empty() ? 0 : sorted.back();
  state.counters["answers/s"] = static_cast<double>(sorted.size()) / seconds;
  state.counters["failed"] = failed;
}

// range(0): clients; range(1): 0 SQLite, 1 PostgreSQL; range(2): 0 reads, 1 submissions.
void BoardLoad(benchmark::State& state) {
  const bool postgres = state.range(1) == 1, submit = state.range(2) == 1;
  if (postgres && !cluster().available()) return state.SkipWithError(("no PostgreSQL: " + cluster().why()).c_str());
  LoadedBoard board(postgres);
  const int clients = static_cast<int>(state.range(0));
  // The total stays the same as clients are added: 640 submissions (640, 40 or 10 each) or 6,400
  // reads (6,400, 400 or 100 each).
  const int each = submit ? std::max(10, 640 / clients) : std::max(50, 6400 / clients);
  for (auto _ : state) {
    std::atomic<int> failed{0};
    auto started = Clock::now();
    std::vector<double> times = load(board.port(), clients, each, submit, failed);
    report(state, times, std::chrono::duration<double>(Clock::now() - started).count(), failed);
  }
}
// Twelve combinations, each run once, since one iteration is already a whole load and report()
// overwrites the counters.
BENCHMARK(BoardLoad)
    ->ArgNames({"clients", "postgres", "submit"})
    ->ArgsProduct({{1, 16, 64}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One honest reader while 100 connections each hold half a head open.
void BoardReadsBesideSlowClients(benchmark::State& state) {
  LoadedBoard board(false);
  std::vector<int> slow;
  for (int i = 0; i < 100; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(board.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      // The blank line that ends a request's head is left out, so the server is left waiting for
      // the rest.
      static const char kHalf[] = "GET /v1/leaderboard HTTP/1.1\r\nHost: x\r\n";
      // The length leaves out the terminating zero. MSG_NOSIGNAL makes a closed connection an
      // error instead of a signal that ends the process.
      [[maybe_unused]] ssize_t n = ::send(fd, kHalf, sizeof kHalf - 1, MSG_NOSIGNAL);
    }
    slow.push_back(fd);
  }
  for (auto _ : state) {
    std::atomic<int> failed{0};
    auto started = Clock::now();
    std::vector<double> times = load(board.port(), 1, 200, false, failed);
    report(state, times, std::chrono::duration<double>(Clock::now() - started).count(), failed);
  }
  // Closed only after the timed reads, so that this side holds the connections open throughout.
  for (int fd : slow) ::close(fd);
}
BENCHMARK(BoardReadsBesideSlowClients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
