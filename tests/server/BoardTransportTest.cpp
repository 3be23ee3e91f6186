// The game's HTTP client on the loopback: against a small server of the test's own that answers
// chunked, redirects, gives fields of the wrong type or closes early, and against the real board
// behind TLS with a certificate authority the test makes and the client trusts through a setting.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"
#include "Within.h"
#include "app/board/GlobalBoardClient.h"
#include "app/board/HttpClient.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

// The process id keeps two test programs running at once apart, and the name keeps the tests of
// one program apart. Emptying the directory first matters because a leftover account or outbox
// would change what a client does when it starts. A second call with the same name therefore wipes
// what the first one made.
fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-transport-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// An httplib server of the test's own on a free loopback port, serving until it goes.
class Served {
 public:
  // Held through the base class, so the TLS test can pass an httplib::SSLServer and use the rest
  // unchanged. Routes are added through operator-> before start().
  explicit Served(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {}
  httplib::Server& operator*() { return *server_; }
  httplib::Server* operator->() { return server_.get(); }
  void start() {
    // Binding happens on the calling thread, so the port is known before the serving thread
    // exists, and url() is usable as soon as start() returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the accept loop runs, for at most 500 rounds of 2 ms, about a second.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~Served() {
    // stop() makes listen_after_bind() return, which lets the join finish. The join must come
    // before the members go, because the thread uses server_ and destroying a joinable std::thread
    // ends the program. Without a start() there is nothing to join.
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// parse() returns the problem as text, empty when the address is good, and fills its second
// argument. EXPECT is used because ASSERT cannot return from a function with a result, so after a
// failure the caller still gets the address as parse() left it.
ServerAddress address(const std::string& url) {
  ServerAddress a;
  EXPECT_EQ(ServerAddress::parse(url, a), "") << url;
  return a;
}

TEST(BoardTransport, AddressesSpeakTlsUnlessPlainHttpStaysOnThisMachineOrIsAllowed) {
  struct Case {
    const char* url;
    bool allowed;
    bool plainAllowed;
    const char* text;
  };
  const Case cases[] = {
      {"https://board.example/", true, true, "https://board.example"},
      {"https://board.example:8443/deepfall/", true, true, "https://board.example:8443/deepfall"},
      {"https://[2001:db8::1]:9000", true, true, "https://[2001:db8::1]:9000"},
      {"http://127.0.0.1:8080", true, true, "http://127.0.0.1:8080"},
      {"http://[::1]:8080", true, true, "http://[::1]:8080"},
      {"http://localhost", true, true, "http://localhost"},
      {"http://board.example:8080", false, true, "http://board.example:8080"},
      {"http://192.0.2.7", false, true, "http://192.0.2.7"},
      {"ftp://board.example", false, false, ""},
      {"https://user@board.example", false, false, ""},
      {"https://board.example:0", false, false, ""},
      {"https://", false, false, ""},
  };
  for (const Case& c : cases) {
    ServerAddress a;
    EXPECT_EQ(ServerAddress::parse(c.url, a).empty(), c.allowed) << c.url;
    std::string plain = ServerAddress::parse(c.url, a, true);
    EXPECT_EQ(plain.empty(), c.plainAllowed) << c.url << ": " << plain;
    // A refused address has no text to compare, which is why those rows leave it empty.
    if (plain.empty()) {
      EXPECT_EQ(a.text(), c.text) << c.url;
    }
  }
}

TEST(BoardTransport, ChunkedAnswersRedirectsOnTheSameServerAndEarlyCloses) {
  Served server;
  server->Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
      // Each write goes out as a chunk of its own and done() sends the closing one, so the client
      // has to join three pieces to get the JSON back.
      for (const char* piece : {"{\"entries\":", " [], ", "\"end\": true}"}) sink.write(piece, std::strlen(piece));
      sink.done();
      return true;
    });
  });
  // /here echoes the body and the Authorization header, so the final answer shows whether both
  // survived the redirect.
  server->Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/here", 307); });
  server->Post("/here", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("posted " + req.body + " with " + req.get_header_value("Authorization"), "text/plain");
  });
  // The server is captured by reference because its port is still 0 here; the handler reads it
  // when a request comes, after start().
  server->Get("/absolute", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(server.port()) + "/chunked", 302);
  });
  // Same machine and same port, but the host is spelled localhost instead of 127.0.0.1. The client
  // compares the address as written, so it must stop here rather than carry the bearer token
  // along.
  server->Post("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://localhost:" + std::to_string(server.port()) + "/here", 307);
  });
  server->Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
  server.start();
  HttpClient client(address(server.url()));

  HttpAnswer chunked = client.get("/chunked");
  EXPECT_EQ(chunked.status, 200) << chunked.error;
  EXPECT_EQ(chunked.body, "{\"entries\": [], \"end\": true}") << "no chunk framing left in the body";

  HttpAnswer moved = client.post("/moved", "RUN1 5", {"Authorization: Bearer abc"});
  EXPECT_EQ(moved.status, 200) << moved.error;
  EXPECT_EQ(moved.body, "posted RUN1 5 with Bearer abc") << "a 307 keeps the method, the body and the token";
  EXPECT_EQ(client.get("/absolute").status, 200) << "an absolute URL on the same server is followed";

  HttpAnswer away = client.post("/away", "RUN1 5", {"Authorization: Bearer abc"});
  // Status 0 stands for a request that got no usable answer, with the reason in error; the
  // redirect's own 307 is not passed on.
  EXPECT_EQ(away.status, 0);
  EXPECT_NE(away.error.find("another server"), std::string::npos) << away.error;
  HttpAnswer loop = client.get("/loop");
  EXPECT_EQ(loop.status, 0);
  EXPECT_NE(loop.error.find("redirects too often"), std::string::npos) << loop.error;

  // A server that promises more than it sends and hangs up.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so bind() picks a free one and getsockname() reads it back into the same
  // structure for the client's address. Listening starts before the thread does, so the client can
  // connect even if accept() has not been reached yet.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(listener, 4);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
  std::thread early([&] {
    int c = ::accept(listener, nullptr, nullptr);
    char buffer[4096];
    // The request is read before the socket is closed, since closing with unread data can reset
    // the connection and throw away the half answer on its way.
    [[maybe_unused]] ssize_t got = ::recv(c, buffer, sizeof buffer, 0);
    // The head promises 100 bytes of body, but only the 6 bytes of {"entr follow.
    std::string half = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"entr";
    [[maybe_unused]] ssize_t put = ::send(c, half.data(), half.size(), MSG_NOSIGNAL);
    ::close(c);
  });
  HttpAnswer cut = HttpClient(address("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)))).get("/v1/leaderboard");
  // The thread still uses the listener and the address captured by reference, so it is joined
  // before the listener is closed.
  early.join();
  ::close(listener);
  EXPECT_EQ(cut.status, 0) << "half an answer is no answer: " << cut.body;
  EXPECT_FALSE(cut.error.empty());
}

// A made-up board whose answers are wrong in type until the test mends them.
TEST(BoardTransport, AnswersOfTheWrongTypeAreFailedRequestsRetriedLater) {
  // Atomic because the handlers read it on the server's threads while the test sets it. It is
  // declared before the server and the client so that it outlives both.
  std::atomic<bool> mended{false};
  std::atomic<int> submissions{0};
  Served server;
  // The status is 202 in both states, so only the types tell a good answer from a bad one: a
  // player given as text and a token given as a number.
  server->Post("/v1/runs", [&](const httplib::Request&, httplib::Response& res) {
    ++submissions;
    res.status = 202;
    res.set_content(mended ? R"({"id": 1, "player": 5, "token": "t0ken"})" : R"({"id": 1, "player": "5", "token": 7})",
                    "application/json");
  });
  server->Get("/v1/leaderboard", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(mended ? R"({"entries": [{"rank": 1, "name": "Ada", "score": 9, "run": 1, "player": 5}]})"
                           : R"({"entries": [{"rank": "1", "name": ["Ada"], "score": 9.5, "player": null}]})",
                    "application/json");
  });
  server.start();
  fs::path dir = scratch("types");
  std::vector<std::string> logged;
  std::mutex mutex;
  // The log callback can run on the client's worker while the test searches the lines, hence the
  // mutex in both lambdas. The vector and the mutex are declared first because the client uses
  // them until it is destroyed.
  GlobalBoardClient client(address(server.url()), (dir / "account.json").string(), (dir / "outbox").string(), "Ada",
                           [&](const std::string& line) {
                             std::lock_guard lock(mutex);
                             logged.push_back(line);
                           });
  auto said = [&](const std::string& text) {
    std::lock_guard lock(mutex);
    return std::any_of(logged.begin(), logged.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  // The board's answer first (nothing waits to be sent), then a run's.
  ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return said("an entry that is not one"); }));
  EXPECT_FALSE(client.entries()) << "a board with a broken entry is no board";
  client.submit(run(9));
  ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return said("without a player and token"); }));
  EXPECT_EQ(client.waiting(), 1u) << "the run waits to be sent again";
  // Neither the id nor the token was usable, so the client takes no identity from the answer and
  // writes no account file.
  EXPECT_EQ(client.player(), 0);
  EXPECT_FALSE(fs::exists(dir / "account.json"));

  // The answers are mended before refresh() wakes the client, so its next attempt already meets
  // the right types. The waiting run then goes out, and its answer brings player 5.
  mended = true;
  client.refresh();
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client.waiting() == 0; }));
  EXPECT_EQ(client.player(), 5);
  // Sending the run and fetching the board are separate requests, so an empty outbox does not mean
  // that the entries have arrived.
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client.entries() && client.entries()->size() == 1; }));
  EXPECT_EQ((*client.entries())[0].player, 5);
  struct stat account {};
  ASSERT_EQ(::stat((dir / "account.json").c_str(), &account), 0);
  // The mask drops the file type bits from st_mode; 0600 is reading and writing for the owner and
  // nothing for anyone else.
  EXPECT_EQ(account.st_mode & 0777, 0600) << "the token is the player's alone";
}

// Makes a throwaway certificate authority and a certificate it signs for 127.0.0.1.
bool makeCertificates(const fs::path& dir, std::string& why) {
  // The client connects by IP address, so the certificate must name that address as a subject
  // alternative name; the common name alone is not enough. The temporary stream closes at the end
  // of the statement, so the file is complete before openssl reads it.
  std::ofstream(dir / "leaf.ext") << "subjectAltName=IP:127.0.0.1\n";
  const std::string d = dir.string();
  // A self-signed authority, then a key and request for the server, then the authority's signature
  // on it. Joined by &&, the first failing step ends the chain with a non-zero status.
  const std::string steps =
      "cd " + d +
      " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem"
      " -days 2 -subj '/CN=Deepfall test authority'"
      " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout leaf.key -out leaf.csr"
      " -subj '/CN=127.0.0.1'"
      " && openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out leaf.pem -days 2"
      " -extfile leaf.ext";
  if (std::system((steps + " >openssl.log 2>&1").c_str()) != 0) {
    std::ifstream log(dir / "openssl.log");
    why.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    return false;
  }
  return true;
}

// The board as it is put on the internet: behind a proxy that terminates TLS.
TEST(BoardTransport, TheRealBoardOverTlsWithAnAuthorityTheClientTrusts) {
  fs::path dir = scratch("tls");
  std::string why;
  ASSERT_TRUE(makeCertificates(dir, why)) << why;
  MadeUpVerifier verifier;
  Board board((dir / "board.sqlite").string(), verifier);
  Served proxy(std::make_unique<httplib::SSLServer>((dir / "leaf.pem").c_str(), (dir / "leaf.key").c_str()));
  ASSERT_TRUE(proxy->is_valid());
  // Passes a request on to the board over plain HTTP. It uses req.target because req.path lacks
  // the query, and the player id travels there. Authorization is the only header handed on, as the
  // board needs it to know the player.
  auto relay = [&](const httplib::Request& req, httplib::Response& res) {
    httplib::Client inside("127.0.0.1", board.port());
    httplib::Headers h;
    if (req.has_header("Authorization")) h.emplace("Authorization", req.get_header_value("Authorization"));
    httplib::Result r = req.method == "POST" ? inside.Post(req.target.c_str(), h, req.body, "application/octet-stream")
                                             : inside.Get(req.target.c_str(), h);
    // An empty result means the board gave no answer at all, which a proxy reports as 502.
    if (!r) return void(res.status = 502);
    res.status = r->status;
    res.set_content(r->body, "application/json");
  };
  proxy->Get(".*", relay);
  proxy->Post(".*", relay);
  proxy.start();
  const std::string url = "https://127.0.0.1:" + std::to_string(proxy.port());

  std::vector<std::string> logged;
  std::mutex mutex;
  auto log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    logged.push_back(line);
  };
  {
    // Not trusted: nothing is sent, and the run waits.
    fs::path untrusting = dir / "untrusting";
    // No authority file is passed, unlike for the client further down. The separate account and
    // outbox keep the run of 40 from being sent later by that other client.
    GlobalBoardClient client(address(url), (untrusting / "account.json").string(), (untrusting / "outbox").string(),
                             "Eve", log);
    client.submit(run(40));
    HttpAnswer a = HttpClient(address(url)).get("/v1/health");
    EXPECT_EQ(a.status, 0);
    EXPECT_NE(a.error.find("not trusted"), std::string::npos) << a.error;
  }
  GlobalBoardClient client(address(url), (dir / "account.json").string(), (dir / "outbox").string(), "Ada", log,
                           (dir / "ca.pem").string());
  // A run played on a ticket the game fetched in the background.
  auto playOnATicket = [&](long long score) {
    // The ticket arrives from the client's worker, so the predicate keeps taking until one is
    // there and stores it in t. After a timeout t is empty and no run is submitted.
    std::optional<BoardTicket> t;
    EXPECT_TRUE(within(std::chrono::seconds(20), [&] { return (t = client.takeTicket()).has_value(); }));
    if (t) client.submit(run(score, " ticket=" + t->id + " seed=" + std::to_string(t->seed)));
  };
  playOnATicket(120);
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client.waiting() == 0; }));
  ASSERT_NE(client.player(), 0);
  Client c(board.port());
  // The outbox empties once the board has accepted the run; verification comes afterwards, so it
  // needs a wait of its own. The board is asked directly here, around the proxy.
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return c.get("/v1/stats").body["verified"] == 1; }));
  EXPECT_EQ(c.get("/v1/stats").body["players"], 1) << "the untrusted server got nothing";

  // The player asks for a new token: the old one stops working, the next run goes with the new one.
  std::string before;
  {
    // Read before renewToken(), because afterwards the file no longer serves as a source for the
    // old token.
    std::ifstream in(dir / "account.json");
    before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  client.renewToken();
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return !client.renewing(); }));
  // The account file is keyed by the server's normal address text, so the lookup goes through
  // address(url).text() and not the raw string.
  std::string oldToken = json::parse(before)[address(url).text()]["token"];
  EXPECT_EQ(c.submit(run(7), "?player=" + std::to_string(client.player()), oldToken).status, 403);
  playOnATicket(300);
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client.waiting() == 0; }));
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return c.get("/v1/stats").body["verified"] == 2; }));
  // The run of 300 beats the earlier 120, so it must lead the board.
  EXPECT_EQ(c.get("/v1/leaderboard?top=1").body["entries"][0]["score"], 300);
}

}  // namespace
}  // namespace deepfall::server::test
