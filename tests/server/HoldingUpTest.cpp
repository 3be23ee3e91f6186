// The board under abuse on the loopback: clients that send their heads slowly or not at all,
// bodies larger than allowed (chunked or not), a second server on the same port. Honest clients
// are answered meanwhile.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

// A plain TCP connection to the board, for sending exactly the bytes an attacker would.
class Raw {
 public:
  // Whether the connection succeeded is kept instead of checked, so that each test can decide what
  // to do about it.
  explicit Raw(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Raw() { ::close(fd_); }
  // The destructor closes the descriptor, so a copy would close it a second time, perhaps after
  // the number had been given to another connection.
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  bool connected() const { return connected_; }
  // False once the server has closed the connection (or stopped reading it).
  bool send(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the whole test program. A partial write counts as false too.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // One answer's head, read a byte at a time so that nothing after it is taken.
  std::string readHead() {
    std::string in;
    char c;
    while (!in.ends_with("\r\n\r\n")) {
      pollfd p{fd_, POLLIN, 0};
      // A wait of 20 seconds without data, a closed connection or an error ends the loop, and the
      // caller gets whatever part of the head had come.
      if (::poll(&p, 1, 20000) <= 0 || ::recv(fd_, &c, 1, 0) != 1) break;
      in += c;
    }
    return in;
  }
  // Everything the server sends until it closes the connection, or until `limit` passes.
  std::string readToEnd(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::string in;
    auto until = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      // Polling in steps of 100 ms lets the loop look at the deadline even when the server stays
      // silent.
      if (::poll(&p, 1, 100) <= 0) continue;
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative value an error such as a reset; either way, what
      // was read before is returned.
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
    }
    return in;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string dbFile(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-holding-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string db = (dir / (name + ".sqlite")).string();
  // SQLite in write-ahead mode keeps -wal and -shm files beside the database, and a stale one must
  // not meet a new database. Removing a file that does not exist is no error.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
  return db;
}

TEST(HoldingUp, SlowAndIdleClientsAreClosedWhileHonestOnesAreAnswered) {
  MadeUpVerifier verifier;
  ServerConfig config = Board::quiet();
  config.headerTimeoutSeconds = 1;
  config.httpThreads = 2;  // far fewer workers than attackers
  Board board(dbFile("slow"), verifier, config);

  // Raw can be neither copied nor moved, so the vectors hold pointers. All 200 connections stay
  // open on this side until the test ends, against two workers.
  std::vector<std::unique_ptr<Raw>> slow, idle;
  for (int i = 0; i < 100; ++i) {
    slow.push_back(std::make_unique<Raw>(board.port()));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->send("GET /v1/leaderboard HTTP/1.1\r\nHost: x\r\n");  // and the rest never comes
    idle.push_back(std::make_unique<Raw>(board.port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  Client honest(board.port());
  // This takes two requests, one for a ticket and one for the run, and both must get through while
  // the other connections are held.
  Answer a = newPlayersRun(honest, "Ada", 120);
  EXPECT_EQ(a.status, 202) << a.body.dump();
  EXPECT_EQ(honest.get("/v1/leaderboard?top=3").status, 200);

  // Whatever the server sent stays in the socket's receive buffer, so the answer can still be read
  // after the honest requests are done. A client that began its head is told 408.
  std::string answer = slow.front()->readToEnd();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 ")) << answer;
  EXPECT_NE(answer.find("\"timeout\""), std::string::npos) << answer;
  EXPECT_EQ(idle.front()->readToEnd(), "") << "an idle connection is closed without an answer";
}

TEST(HoldingUp, BodiesAreCappedWhileTheyArrive) {
  MadeUpVerifier verifier;
  ServerConfig config = Board::quiet();
  // The cap is 65536 bytes; the oversized cases below are measured against it.
  config.maxReplayBytes = 64 * 1024;
  Board board(dbFile("bodies"), verifier, config);
  Client c(board.port());
  const Answer ticket = c.ticket("?name=Ada");
  ASSERT_EQ(ticket.status, 200);
  // A real player and token, so that a refusal comes from the framing and not from a missing
  // identity. The text ends inside the headers, and each request must add its own blank line.
  const std::string as = "?player=" + std::to_string(ticket.body["player"].get<long long>()) +
                         " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + ticket.body["token"].get<std::string>() +
                         "\r\n";
  const std::string head = "POST /v1/runs" + as + "Content-Type: application/octet-stream\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  const std::string kilobyteChunk = "400\r\n" + std::string(1024, 'x') + "\r\n";
  std::string manyChunks;
  // 400 in hexadecimal is 1024, so 65 chunks carry 66560 bytes; 64 would fill the cap exactly
  // without passing it.
  for (int i = 0; i < 65; ++i) manyChunks += kilobyteChunk;
  // The first two cases send no body bytes, so the server has to refuse on the announced size
  // alone: 70000, and hexadecimal 20000, which is 131072. In the last case the size line says 2,
  // so the c stands where the line end should be.
  const Case cases[] = {
      {"a stated length over the cap", head + "Content-Length: 70000\r\n\r\n", "413"},
      {"one chunk over the cap, refused at its size line", head + "Transfer-Encoding: chunked\r\n\r\n20000\r\n", "413"},
      {"small chunks adding up to over the cap", head + "Transfer-Encoding: chunked\r\n\r\n" + manyChunks, "413"},
      {"both framings at once", head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", "400"},
      {"a coding other than chunked", head + "Transfer-Encoding: gzip\r\n\r\n", "501"},
      {"a head without end", head + std::string(20000, 'h'), "431"},
      {"a chunk longer than it says", head + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", "400"},
  };
  for (const Case& c : cases) {
    Raw raw(board.port());
    // The result is ignored because the server may refuse and close before it has taken the whole
    // request; the answer is what counts.
    raw.send(c.request);
    std::string answer = raw.readToEnd();
    EXPECT_TRUE(answer.starts_with(std::string("HTTP/1.1 ") + c.status)) << c.what << ": " << answer;
  }

  // Within the cap, a chunked body and one that waits for "100 Continue" are read as any other.
  const std::string body = run(77, onTicket(ticket.body));
  char size[16];
  // Chunk sizes are written in hexadecimal: a body of 100 bytes is announced as 64.
  std::snprintf(size, sizeof size, "%zx", body.size());
  Raw chunked(board.port());
  // Connection: close makes the server hang up after its answer, which is what lets readToEnd()
  // return before its limit.
  chunked.send(head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + size + "\r\n" + body +
               "\r\n0\r\n\r\n");
  std::string answer = chunked.readToEnd();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 202")) << answer;

  // MadeUpVerifier derives a run's identity from its ticket, so this run needs a ticket of its own
  // to differ from the run of 77.
  const std::string second =
      run(78, onTicket(c.ticket("?player=" + std::to_string(ticket.body["player"].get<long long>()),
                                ticket.body["token"].get<std::string>())
                           .body));
  Raw waiting(board.port());
  waiting.send("POST /v1/runs" + as + "Expect: 100-continue\r\nConnection: close\r\nContent-Length: " +
               std::to_string(second.size()) + "\r\n\r\n");
  // Only the interim head is taken here; the body is sent after it, and the final answer is left
  // for readToEnd().
  EXPECT_EQ(waiting.readHead(), "HTTP/1.1 100 Continue\r\n\r\n");
  waiting.send(second);
  answer = waiting.readToEnd();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 202")) << answer;
  EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << "the interim answer comes once: " << answer;

  EXPECT_EQ(c.get("/v1/health").status, 200);
}

TEST(HoldingUp, ABusyPortIsAnErrorNotASecondListener) {
  MadeUpVerifier verifier;
  Board first(dbFile("first"), verifier);
  auto store = openStore(dbFile("second"));
  ServerConfig config = Board::quiet();
  config.port = first.port();
  // The server is built directly on its own store, so the port is the only thing it shares with
  // the first board and bind() can be asked for its problem text.
  LeaderboardServer second(*store, verifier, config, [](const std::string&) {});
  std::string problem = second.bind();
  EXPECT_NE(problem.find("in use"), std::string::npos) << problem;

  // The program says so in one line and exits with 1.
  std::string command = std::string(DEEPFALL_SERVER_BINARY) + " --listen 127.0.0.1:" + std::to_string(first.port()) +
                        " --db " + dbFile("third") + " 2>&1";
  // popen() reads only standard output, so the command folds standard error into it to catch the
  // message wherever it is written.
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) said += buffer;
  // pclose() waits for the program and returns a wait status, not the exit code, which is why it
  // is taken apart with WIFEXITED and WEXITSTATUS.
  int status = ::pclose(out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("in use"), std::string::npos) << said;
}

}  // namespace
}  // namespace deepfall::server::test
