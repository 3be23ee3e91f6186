// The board's HTTP API on the loopback, with a verifier that reads tiny made-up replays, so that
// what is tested here is the server: storage, players and tokens, errors, limits, concurrency.
// The same tests run on SQLite and, when installed, on a throwaway PostgreSQL cluster.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"
#include "PostgresCluster.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

// Built on the first call and shared by the tests of this process that ask for it, so that one
// server start serves them all; each caller then takes its own freshDatabase().
PostgresCluster& cluster() {
  static PostgresCluster c;
  return c;
}

// Gives each test an empty database and a verifier, but no server: the test builds its own Board
// on them, so it can choose the configuration, or stop one server and start another on the same
// data. The Board is a local of the test body and so goes before verifier_, which it uses by
// reference.
class BoardApi : public ::testing::TestWithParam<std::string> {
 protected:
  // GTEST_SKIP returns from here and the test body is not run, so a machine without PostgreSQL
  // still runs the SQLite half.
  void SetUp() override {
    if (GetParam() == "postgres") {
      if (!cluster().available()) GTEST_SKIP() << "no PostgreSQL for the board's tests: " << cluster().why();
      db_ = cluster().freshDatabase();
    } else {
      // The process id keeps test processes that run side by side out of each other's files.
      fs::path dir = fs::temp_directory_path() / ("deepfall-board-" + std::to_string(::getpid()));
      fs::create_directories(dir);
      // A parameterised test's name ends in its parameter, as in "TheSameReplayCountsOnce/sqlite".
      // It is cut at the slash, which would otherwise make a directory of the first half; the file
      // becomes "TheSameReplayCountsOnce.sqlite".
      std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      db_ = (dir / (name.substr(0, name.find('/')) + ".sqlite")).string();
      // A repeated test finds the file of its last round here. SQLite's write-ahead log and
      // shared-memory files go with it, as they belong to the old database and must not lie beside
      // a new one.
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db_ + suffix);
    }
  }
  // What openStore() takes: a file path for SQLite, or what the cluster returned for its new
  // database.
  std::string db_;
  MadeUpVerifier verifier_;
};

// Registers a player with its first ticket; returns (player, token).
std::pair<long long, std::string> join(Client& c, const std::string& name) {
  // The name goes into the URL as it stands, so the caller percent-encodes it: "Bo%20e", not "Bo
  // e".
  Answer a = c.ticket("?name=" + name);
  EXPECT_EQ(a.status, 200) << a.body.dump();
  // An error answer has neither field and gives player 0 and an empty token. The check above
  // records the failure without stopping the test.
  return {a.body.value("player", 0LL), a.body.value("token", std::string())};
}

// A made-up run of `score` played on a new ticket of the player's.
Answer play(Client& c, long long player, const std::string& token, long long score, const std::string& extra = "") {
  // Two requests: a ticket for the player, then a replay text that carries this ticket and its
  // seed. `extra` is appended as it is, so it starts with its own space, as " diverge 5" does. The
  // answer is the submission's, which comes before the run is verified.
  std::string me = "?player=" + std::to_string(player);
  Answer t = c.ticket(me, token);
  EXPECT_EQ(t.status, 200) << t.body.dump();
  // The 0ULL default makes the JSON library read the seed as unsigned 64-bit, so one beyond the
  // signed range is written back unchanged.
  return c.submit(run(score, " ticket=" + t.body.value("ticket", std::string()) +
                                 " seed=" + std::to_string(t.body.value("seed", 0ULL)) + extra),
                  me, token);
}

// Registers a player with its first run; returns (player, token).
std::pair<long long, std::string> newPlayer(Client& c, const std::string& name, long long score) {
  // 202 means accepted, not ranked: a test that goes on to read the leaderboard has to wait for
  // the verification first.
  auto [player, token] = join(c, name);
  EXPECT_EQ(play(c, player, token, score).status, 202);
  return {player, token};
}

// Ada's verified runs are 120, 200 and 50 and her forged one claims 999; Bo has 300. Five runs
// must make two entries, Bo with 300 and Ada with 200.
TEST_P(BoardApi, RunsAreVerifiedThenRankedByEachPlayersBest) {
  Board board(db_, verifier_);
  Client c(board.port());
  auto [ada, token] = join(c, "Ada");
  EXPECT_EQ(token.size(), 64u);
  Answer first = play(c, ada, token, 120);
  ASSERT_EQ(first.status, 202) << first.body.dump();
  EXPECT_EQ(first.body["status"], "queued");

  // The submission is answered while the run is still queued, so the verdict has to be polled for.
  Answer done = c.settled(first.body["id"]);
  EXPECT_EQ(done.body["status"], "verified");
  EXPECT_EQ(done.body["score"], 120);
  EXPECT_EQ(done.body["name"], "Ada");

  auto [bo, boToken] = newPlayer(c, "Bo%20e%CC%81", 300);  // "Bo é", typed decomposed: kept composed
  Answer better = play(c, ada, token, 200);
  ASSERT_EQ(better.status, 202) << better.body.dump();
  Answer worse = play(c, ada, token, 50);
  ASSERT_EQ(worse.status, 202);
  Answer rejected = play(c, ada, token, 999, " diverge 431");
  // The highest score of all is on the run that diverges, so ranking it by mistake would put Ada
  // first and show at once.
  ASSERT_EQ(rejected.status, 202);
  c.settled(better.body["id"]);
  c.settled(worse.body["id"]);
  Answer r = c.settled(rejected.body["id"]);
  EXPECT_EQ(r.body["status"], "rejected");
  EXPECT_EQ(r.body["divergingFrame"], 431);
  EXPECT_FALSE(r.body.contains("score"));

  Answer top = c.get("/v1/leaderboard?top=10");
  ASSERT_EQ(top.status, 200);
  ASSERT_EQ(top.body["entries"].size(), 2u) << top.body.dump();
  EXPECT_EQ(top.body["entries"][0]["name"], "Bo é");
  EXPECT_EQ(top.body["entries"][0]["score"], 300);
  EXPECT_EQ(top.body["entries"][0]["rank"], 1);
  EXPECT_EQ(top.body["entries"][1]["name"], "Ada");
  EXPECT_EQ(top.body["entries"][1]["score"], 200) << "a player's best counts, neither a worse run nor a rejected one";
  EXPECT_EQ(top.body["entries"][1]["run"], better.body["id"]);

  Answer best = c.get("/v1/players/" + std::to_string(ada));
  EXPECT_EQ(best.body["best"]["score"], 200);
  EXPECT_EQ(best.body["best"]["rank"], 2);

  // Renaming shows on the board; the board around a player centres on it.
  EXPECT_EQ(c.put("/v1/players/" + std::to_string(ada), R"({"name":"Ada L"})", token).status, 200);
  // Six players with 10 to 15 and one with 1 join Bo (300) and Ada (200), which makes nine on the
  // board, "last" being ninth.
  for (int i = 0; i < 6; ++i) newPlayer(c, "p" + std::to_string(i), 10 + i);
  auto [last, lastToken] = newPlayer(c, "last", 1);
  // Waits at most 2 s for the queue to empty. A run that has left the queue may still be under
  // verification, which is what the short sleep after the loop allows for.
  for (int i = 0; i < 200 && c.get("/v1/stats").body["queued"] != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Ada is second, so three entries around her are ranks 1 to 3, with her in the middle.
  Answer around = c.get("/v1/leaderboard?around=" + std::to_string(ada) + "&count=3");
  ASSERT_EQ(around.body["entries"].size(), 3u) << around.body.dump();
  EXPECT_EQ(around.body["entries"][0]["rank"], 1);
  EXPECT_EQ(around.body["entries"][1]["name"], "Ada L");
  // Nobody ranks below the ninth, so the window moves up instead of shrinking: four entries, ranks
  // 6 to 9.
  Answer bottom = c.get("/v1/leaderboard?around=" + std::to_string(last) + "&count=4");
  ASSERT_EQ(bottom.body["entries"].size(), 4u);
  EXPECT_EQ(bottom.body["entries"][3]["name"], "last") << "the last player's board ends with it";
  EXPECT_EQ(bottom.body["entries"][3]["rank"], 9);
}

// One good run is stored first; then each bad request is sent to the same server, and the counts
// at the end must still show one player and one run.
TEST_P(BoardApi, EveryBadRequestGetsItsErrorAndStoresNothing) {
  ServerConfig config = Board::quiet();
  // Low enough that the oversize case can go over it with 5000 spaces.
  config.maxReplayBytes = 4096;
  Board board(db_, verifier_, config);
  Client c(board.port());
  const auto [idGiven, tokenGiven] = newPlayer(c, "Ada", 10);
  // Copied out of the structured bindings, which a lambda may capture only from C++20 on.
  const long long id = idGiven;  // the cases' lambdas take these by reference
  const std::string token = tokenGiven;
  const std::string me = "?player=" + std::to_string(id);
  // As long as a real token, so it is refused for its content; the case with the first character
  // cut off covers the length.
  const std::string wrong(64, 'a');

  // `what` labels a failure, and `error` is the code expected in the answer's JSON. `ask` sends
  // its request when the loop below calls it, not while the table is built.
  struct Case {
    const char* what;
    std::function<Answer()> ask;
    int status;
    const char* error;
  };
  // Some rows have two faults and so fix which check comes first. The "no token" run has no ticket
  // either and must get 401 no-token; the unknown player's run has none and must get 404. A
  // missing ticket is reported only once player and token are right, with 422, whereas a run sent
  // with just a name gets 401.
  const std::vector<Case> cases = {
      {"empty body", [&] { return c.submit("", me, token); }, 400, "no-replay"},
      {"not a replay", [&] { return c.submit("GIF89a....", me, token); }, 422, "not-a-replay"},
      {"another version", [&] { return c.submit("RUN2 10", me, token); }, 422, "other-version"},
      {"oversize", [&] { return c.submit(run(1, std::string(5000, ' ')), me, token); }, 413, "too-large"},
      {"unknown player", [&] { return c.submit(run(11), "?player=987654", token); }, 404, "unknown-player"},
      {"player not a number", [&] { return c.submit(run(11), "?player=ada", token); }, 400, "bad-player"},
      {"no token", [&] { return c.submit(run(11), me); }, 401, "no-token"},
      {"wrong token", [&] { return c.submit(run(11), me, wrong); }, 403, "wrong-token"},
      {"a shorter token", [&] { return c.submit(run(11), me, token.substr(1)); }, 403, "wrong-token"},
      {"no player, no name", [&] { return c.submit(run(11), ""); }, 400, "no-player"},
      {"a new player's run", [&] { return c.submit(run(11), "?name=Bo"); }, 401, "no-ticket"},
      {"a run without a ticket", [&] { return c.submit(run(11), me, token); }, 422, "no-ticket"},
      {"a ticket never issued", [&] { return c.submit(run(11, " ticket=0123456789abcdef"), me, token); }, 422,
       "unknown-ticket"},
      {"ticket: no player, no name", [&] { return c.ticket(""); }, 400, "no-player"},
      {"ticket: wrong token", [&] { return c.ticket(me, wrong); }, 403, "wrong-token"},
      {"ticket: no token", [&] { return c.ticket(me); }, 401, "no-token"},
      {"name too long", [&] { return c.ticket("?name=" + std::string(25, 'x')); }, 400, "bad-name"},
      {"name not UTF-8", [&] { return c.ticket("?name=a%FFb"); }, 400, "bad-name"},
      {"overlong UTF-8", [&] { return c.ticket("?name=%C0%AF"); }, 400, "bad-name"},
      {"control character", [&] { return c.ticket("?name=a%0Ab"); }, 400, "bad-name"},
      {"right-to-left override", [&] { return c.ticket("?name=a%E2%80%AEb"); }, 400, "bad-name"},
      {"empty name", [&] { return c.ticket("?name="); }, 400, "bad-name"},
      {"rename: malformed JSON", [&] { return c.put("/v1/players/" + std::to_string(id), "{\"name\":", token); }, 400,
       "bad-json"},
      {"rename: no name", [&] { return c.put("/v1/players/" + std::to_string(id), "{\"nom\":\"x\"}", token); }, 400,
       "bad-json"},
      {"rename: JSON not UTF-8",
       [&] { return c.put("/v1/players/" + std::to_string(id), "{\"name\":\"\xff\"}", token); }, 400, "bad-json"},
      {"rename: wrong token", [&] { return c.put("/v1/players/" + std::to_string(id), R"({"name":"x"})", wrong); }, 403,
       "wrong-token"},
      {"rename: unknown player", [&] { return c.put("/v1/players/55555", R"({"name":"x"})", token); }, 404,
       "unknown-player"},
      {"run not a number", [&] { return c.get("/v1/runs/abc"); }, 404, "unknown-run"},
      {"unknown run", [&] { return c.get("/v1/runs/424242"); }, 404, "unknown-run"},
      {"top 0", [&] { return c.get("/v1/leaderboard?top=0"); }, 400, "bad-count"},
      {"top too many", [&] { return c.get("/v1/leaderboard?top=101"); }, 400, "bad-count"},
      {"top not a number", [&] { return c.get("/v1/leaderboard?top=ten"); }, 400, "bad-count"},
      {"around unknown", [&] { return c.get("/v1/leaderboard?around=777"); }, 404, "unknown-player"},
      {"top and around", [&] { return c.get("/v1/leaderboard?top=3&around=1"); }, 400, "bad-query"},
      {"unknown player's best", [&] { return c.get("/v1/players/31337"); }, 404, "unknown-player"},
      {"no such route", [&] { return c.get("/v2/everything"); }, 404, "not-found"},
  };
  // The cases run in order against one board. An answer has to carry the code for programs and a
  // message that is not empty for people.
  for (const Case& k : cases) {
    Answer a = k.ask();
    EXPECT_EQ(a.status, k.status) << k.what << ": " << a.body.dump();
    EXPECT_EQ(a.body.value("error", ""), k.error) << k.what;
    EXPECT_FALSE(a.body.value("message", "").empty()) << k.what;
  }
  Answer health = c.get("/v1/stats");
  EXPECT_EQ(health.status, 200) << "the server still answers";
  EXPECT_EQ(health.body["players"], 1) << "no bad request made a player";
  // The four states are added up because Ada's run may or may not be verified by now; in either
  // case it counts once.
  StoreCounts counts = board.store().counts();
  EXPECT_EQ(counts.queued + counts.verifying + counts.verified + counts.rejected, 1) << "nor stored a run";
}

// A repeat by the same player is answered 200 with the first run's id, where a new run gets 202;
// the same replay from another player gets 409.
TEST_P(BoardApi, TheSameReplayCountsOnce) {
  Board board(db_, verifier_);
  Client c(board.port());
  auto [ada, token] = join(c, "Ada");
  std::string me = "?player=" + std::to_string(ada);
  Answer ticket = c.ticket(me, token);
  // Put together here rather than by play(), which would take a new ticket each time, while this
  // test needs the same text again.
  const std::string played = run(77, " ticket=" + ticket.body["ticket"].get<std::string>() +
                                         " seed=" + std::to_string(ticket.body["seed"].get<unsigned long long>()));
  Answer first = c.submit(played, me, token);
  ASSERT_EQ(first.status, 202);
  // The game sends again when it never heard the answer, and a copy wrapped anew is the same run
  // too: the ticket is the run.
  for (const std::string& copy : {played, played + " seconds=0.5"}) {
    Answer again = c.submit(copy, me, token);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["id"], first.body["id"]);
    EXPECT_EQ(again.body["duplicate"], true);
  }
  // Someone else's copy of it is refused.
  auto [copycat, copycatToken] = join(c, "Copycat");
  EXPECT_EQ(c.submit(played, "?player=" + std::to_string(copycat), copycatToken).status, 409);
  c.settled(first.body["id"]);
  Answer top = c.get("/v1/leaderboard?top=5");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  // Neither the two repeats nor the copycat's attempt may reach the verifier.
  EXPECT_EQ(verifier_.calls.load(), 1);
}

// With this allowance three requests in a row pass and the fourth is refused with 429. Requests
// are posted directly because Client has no way to set the forwarding header.
TEST_P(BoardApi, OneClientIsLimitedAndTheOthersAreNot) {
  ServerConfig config = Board::quiet();
  config.submits = {60, 3};
  config.trustProxy = true;  // clients told apart by the proxy's header
  Board board(db_, verifier_, config);
  httplib::Client http("127.0.0.1", board.port());
  auto post = [&](const std::string& client, int n) {
    return http.Post(("/v1/tickets?name=n" + std::to_string(n)).c_str(), {{"X-Forwarded-For", "10.0.0.9, " + client}},
                     "", "application/octet-stream");
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(post("10.1.1.1", i)->status, 200);
  auto limited = post("10.1.1.1", 3);
  EXPECT_EQ(limited->status, 429);
  EXPECT_EQ(limited->get_header_value("Retry-After"), "1");
  EXPECT_NE(limited->body.find("rate-limited"), std::string::npos);
  EXPECT_EQ(post("10.2.2.2", 4)->status, 200) << "another client is not held back";
  EXPECT_EQ(http.Get("/v1/leaderboard")->status, 200) << "reads have their own allowance";
}

// Sixteen threads share out the scores 0 to 999, so a score names exactly one run and tells its
// expected verdict: those ending in 9 are forged, 100 in all, and the other 900 are verified.
TEST_P(BoardApi, AThousandRunsFromSixteenClientsAreAllAccountedFor) {
  ServerConfig config = Board::quiet();
  // As many server threads as clients, since each client keeps its connection open between
  // requests.
  config.httpThreads = 16;
  Board board(db_, verifier_, config);
  constexpr int kClients = 16, kRuns = 1000;
  // Guards the two maps, which the client threads fill; `failures` is atomic and is counted
  // without it.
  std::mutex mutex;
  std::map<long long, int> runs;  // run id -> score
  std::map<int, long long> players;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    // `k` is copied because the loop changes it while the threads run. The rest is taken by
    // reference, which holds because the threads are joined before these locals go.
    clients.emplace_back([&, k] {
      Client c(board.port());
      auto [player, token] = join(c, "client" + std::to_string(k));
      // Client k plays k, k + 16, k + 32 and so on, so no two clients play the same score.
      for (int i = k; i < kRuns; i += kClients) {
        // Every tenth run is forged: rejected, never ranked.
        Answer a = play(c, player, token, i, i % 10 == 9 ? " diverge 5" : "");
        if (a.status != 202) {
          ++failures;
          continue;
        }
        std::lock_guard lock(mutex);
        runs[a.body["id"]] = i;
        players[k] = player;
      }
    });
  }
  for (auto& t : clients) t.join();
  ASSERT_EQ(failures.load(), 0);
  // The map is keyed by id: two runs given the same one would leave fewer than 1000 entries.
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(kRuns)) << "every run has its own id";

  Client c(board.port());
  StoreCounts counts;
  for (int i = 0; i < 3000; ++i) {  // at most 30 s
    // Read from the store itself, not over HTTP. If time runs out, the checks below fail and show
    // the last counts.
    counts = board.store().counts();
    if (counts.verified + counts.rejected == kRuns) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(counts.verified, kRuns - kRuns / 10);
  EXPECT_EQ(counts.rejected, kRuns / 10);
  EXPECT_EQ(verifier_.calls.load(), kRuns) << "each run verified once";
  for (const auto& [id, score] : runs) {
    Answer a = c.get("/v1/runs/" + std::to_string(id));
    ASSERT_EQ(a.body["status"], score % 10 == 9 ? "rejected" : "verified") << "run " << id;
    if (score % 10 != 9) {
      ASSERT_EQ(a.body["score"], score);
    }
  }
  // Each client's best is its largest run that is not forged.
  Answer top = c.get("/v1/leaderboard?top=16");
  ASSERT_EQ(top.body["entries"].size(), static_cast<std::size_t>(kClients));
  for (const auto& e : top.body["entries"]) {
    // "client" has six letters, so what follows them is the number: "client12" gives 12.
    int k = std::stoi(e["name"].get<std::string>().substr(6));
    int best = -1;
    for (int i = k; i < kRuns; i += kClients) {
      // Scores rise, so the last one kept is the largest. Client 7 ends with 999, which is forged,
      // so its best is the one before, 983; client 15 ends with 991, which counts.
      if (i % 10 != 9) best = i;
    }
    EXPECT_EQ(e["score"], best) << e.dump();
  }
}

// GoogleTest applies this to the whole suite, including the BoardApi tests defined further down.
// The parameter is used as the name's ending, which SetUp cuts off again.
INSTANTIATE_TEST_SUITE_P(Storage, BoardApi, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Pages past the top, a player's own runs, and a new token that retires the old one.
TEST_P(BoardApi, PagesOwnRunsAndANewToken) {
  Board board(db_, verifier_);
  Client c(board.port());
  std::vector<long long> runs;
  // Scores 10 to 150, one per player, so that rank and score can be worked out from each other.
  for (int i = 1; i <= 15; ++i) runs.push_back(newPlayersRun(c, "p" + std::to_string(i), i * 10).body["id"]);
  auto [ada, token] = newPlayer(c, "Ada", 1);
  const std::string me = "?player=" + std::to_string(ada);
  for (long long score : {2, 3}) ASSERT_EQ(play(c, ada, token, score).status, 202);
  for (long long id : runs) c.settled(id);

  // Skipping ten passes 150 down to 60, so the page starts at rank 11 with 50 and ends at rank 15
  // with 10. Ada's runs have not been waited for, but at 3 or less they come after this page in
  // any case.
  Answer page = c.get("/v1/leaderboard?top=5&offset=10");
  ASSERT_EQ(page.status, 200) << page.body.dump();
  ASSERT_EQ(page.body["entries"].size(), 5u);
  EXPECT_EQ(page.body["entries"][0]["rank"], 11);
  EXPECT_EQ(page.body["entries"][0]["score"], 50);
  // An offset past the end is a valid question with an empty answer, unlike the malformed ones
  // below.
  EXPECT_EQ(c.get("/v1/leaderboard?top=5&offset=100").body["entries"].size(), 0u);
  // "1e3" must not be read as 1, and 2000000000 is refused although it fits a 32-bit int: the
  // offset has an upper bound of its own.
  for (const char* bad : {"-1", "x", "1e3", "2000000000"})
    EXPECT_EQ(c.get(std::string("/v1/leaderboard?top=5&offset=") + bad).body["error"], "bad-offset") << bad;

  // Ada has three runs, so pages of two hold two and then one. Ids grow with each submission,
  // which is why the larger id must come first.
  Answer mine = c.get("/v1/players/" + std::to_string(ada) + "/runs?count=2");
  ASSERT_EQ(mine.status, 200) << mine.body.dump();
  ASSERT_EQ(mine.body["runs"].size(), 2u);
  EXPECT_GT(mine.body["runs"][0]["id"], mine.body["runs"][1]["id"]) << "newest first";
  Answer older = c.get("/v1/players/" + std::to_string(ada) + "/runs?count=2&offset=2");
  ASSERT_EQ(older.body["runs"].size(), 1u);
  EXPECT_EQ(older.body["runs"][0]["player"], ada);
  EXPECT_EQ(c.get("/v1/players/999999/runs").status, 404);

  const std::string renew = "/v1/players/" + std::to_string(ada) + "/token";
  // Client::post sends the Authorization header even for an empty token; a bare "Bearer " must
  // count as no token (401), not as a wrong one (403).
  EXPECT_EQ(c.post(renew, "").status, 401);
  EXPECT_EQ(c.post(renew, std::string(64, '0')).status, 403);
  Answer fresh = c.post(renew, token);
  ASSERT_EQ(fresh.status, 200) << fresh.body.dump();
  std::string newToken = fresh.body["token"];
  EXPECT_NE(newToken, token);
  // The new token replaces the old one instead of joining it, while the player's id stays the
  // same.
  EXPECT_EQ(c.ticket(me, token).status, 403) << "the old token is revoked";
  EXPECT_EQ(play(c, ada, newToken, 5).status, 202);

  EXPECT_EQ(c.get("/v1/health").body, json({{"status", "ok"}}));
  EXPECT_EQ(c.get("/v1/ready").status, 200);
}

// A verifier whose runs take `seconds` of play, asking to go on as the game's does every frame.
class SlowVerifier : public MadeUpVerifier {
 public:
  explicit SlowVerifier(double seconds) : seconds_(seconds) {}
  // Passes the time in short sleeps and asks keepGoing() before each. On a no it gives up with
  // Interrupted, which is no verdict on the run; otherwise it ends with the base class's quick
  // check.
  Verdict verify(std::string_view r, const KeepGoing& keepGoing) const override {
    // Counted before the wait, so a test can see that a verification is under way, and one that is
    // interrupted counts too.
    ++started;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
    while (std::chrono::steady_clock::now() < until) {
      if (!keepGoing()) {
        Verdict v;
        v.kind = Verdict::Kind::Interrupted;
        return v;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return MadeUpVerifier::verify(r, keepGoing);
  }
  // Mutable because verify() is const, and atomic because the server's workers call it while the
  // test reads it.
  mutable std::atomic<int> started{0};

 private:
  double seconds_;
};

// A run whose verification lasts longer than the lease is verified once: its worker renews the
// lease, so that none of the other idle workers takes it over.
TEST_P(BoardApi, AVerificationLongerThanTheLeaseIsDoneOnce) {
  // At 4.5 s the work outlasts the 2 s lease more than twice, and three of the four workers are
  // idle and could take the run if the lease were not renewed.
  SlowVerifier slow(4.5);
  ServerConfig config = Board::quiet();
  config.leaseSeconds = 2;
  config.workers = 4;
  Board board(db_, slow, config);
  Client c(board.port());
  Answer a = newPlayersRun(c, "Ada", 42);
  ASSERT_EQ(a.status, 202) << a.body.dump();
  EXPECT_EQ(c.settled(a.body["id"]).body["status"], "verified");
  // Counts starts, so a second worker would show here even if its verdict changed nothing.
  EXPECT_EQ(slow.started.load(), 1) << "verified by one worker, once";
}

// A server that stops while it verifies a run stops at once and hands the run back to the queue,
// where the next server takes it up.
TEST_P(BoardApi, AStoppingServerHandsBackTheRunItVerifies) {
  // An hour of play: the test can finish in time only if the verification is interrupted.
  SlowVerifier endless(3600);
  // Held in an optional so that reset() can destroy the server in the middle of the test.
  std::optional<Board> board(std::in_place, db_, endless);
  Client c(board->port());
  Answer a = newPlayersRun(c, "Ada", 42);
  ASSERT_EQ(a.status, 202) << a.body.dump();
  // Waits up to 5 s for a worker to take the run; stopping before that would only test an idle
  // server.
  for (int i = 0; i < 500 && endless.started == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(endless.started.load(), 1);
  auto from = std::chrono::steady_clock::now();
  // Runs Board's destructor, which stops the server and joins its thread, so the time measured
  // includes the wait for the worker.
  board.reset();
  std::chrono::duration<double> stopping = std::chrono::steady_clock::now() - from;
  EXPECT_LT(stopping.count(), 5.0) << "the verification under way is interrupted";
  // Read from the database while no server is open on it, so nothing can have taken the run up
  // again. It has to be "queued" already, not "verifying" until a lease runs out.
  EXPECT_EQ(openStore(db_)->run(a.body["id"])->status, "queued");
  Board again(db_, verifier_);
  // A new client, because `c` still points at the stopped server's port.
  EXPECT_EQ(Client(again.port()).settled(a.body["id"]).body["status"], "verified");
}

// `deepfall-server admin ARGS` on this test's database: (exit status, what it printed).
std::pair<int, std::string> admin(const std::string& db, const std::string& args) {
  // One file for the whole process, overwritten by each call: fine for calls in turn, but not from
  // several threads.
  fs::path out = fs::temp_directory_path() / ("deepfall-admin-" + std::to_string(::getpid()) + ".txt");
  // The database is quoted to stay one word for the shell, while `args` is left open for the shell
  // to split. Errors go to the same file as normal output, so a failing check can print them.
  std::string command =
      std::string(DEEPFALL_SERVER_BINARY) + " admin --db '" + db + "' " + args + " >" + out.string() + " 2>&1";
  int raw = std::system(command.c_str());
  std::ifstream in(out);
  // The status is -1 if the shell did not end by a normal exit, which keeps it apart from the
  // tool's own exit codes.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// An operator looks at the best runs' replays beside the running server, takes a run off the
// board and bans a player; rejected runs' replays go once they have been kept long enough.
TEST_P(BoardApi, AnOperatorRemovesRunsAndBansPlayers) {
  Board board(db_, verifier_);
  Client c(board.port());
  auto [ada, adaToken] = join(c, "Ada");
  auto [bo, boToken] = join(c, "Bo");
  Answer best = play(c, ada, adaToken, 300), second = play(c, ada, adaToken, 200), bos = play(c, bo, boToken, 250);
  Answer forged = play(c, bo, boToken, 999, " diverge 3");
  // All four verdicts must be in before the first look at the board, or its entries would depend
  // on timing.
  for (const Answer* a : {&best, &second, &bos, &forged}) c.settled(a->body["id"]);
  auto top = [&] {
    std::vector<std::pair<std::string, long long>> names;
    Answer board = c.get("/v1/leaderboard?top=5");
    for (const auto& e : board.body["entries"]) names.emplace_back(e["name"], e["score"]);
    return names;
  };
  using Board = std::vector<std::pair<std::string, long long>>;
  // In this test `Board` now means this list, no longer the served board. The extra parentheses
  // keep the macro from splitting its argument at the commas inside the braces.
  ASSERT_EQ(top(), (Board{{"Ada", 300}, {"Bo", 250}}));

  const fs::path replays = fs::temp_directory_path() / ("deepfall-admin-replays-" + std::to_string(::getpid()));
  // The process id is the same for both storages and for repeated rounds, so an earlier replay
  // could otherwise pass for one written now.
  fs::remove_all(replays);
  auto [status, listed] = admin(db_, "top 5 --replays " + replays.string());
  ASSERT_EQ(status, 0) << listed;
  const fs::path kept = replays / ("run-" + std::to_string(best.body["id"].get<long long>()) + ".dfreplay");
  EXPECT_NE(listed.find(kept.string()), std::string::npos) << listed;
  std::ifstream in(kept, std::ios::binary);
  // The first eight bytes hold the format's mark and the score, enough to tell that this is Ada's
  // best run and not another.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).substr(0, 8), "RUN1 300");

  EXPECT_EQ(admin(db_, "remove " + std::to_string(best.body["id"].get<long long>())).first, 0);
  EXPECT_EQ(top(), (Board{{"Bo", 250}, {"Ada", 200}})) << "the player's next best counts";
  EXPECT_EQ(admin(db_, "ban " + std::to_string(bo)).first, 0);
  // Banning takes Bo's entry off the board but keeps his run: after the unban below, the same 250
  // is back without a new submission.
  EXPECT_EQ(top(), (Board{{"Ada", 200}}));
  EXPECT_EQ(c.ticket("?player=" + std::to_string(bo), boToken).status, 403) << "a banned player gets no ticket";
  EXPECT_EQ(admin(db_, "unban " + std::to_string(bo)).first, 0);
  EXPECT_EQ(top(), (Board{{"Bo", 250}, {"Ada", 200}}));
  // Exit status 1 is for a well-formed command that finds nobody, 2 for a bad argument or an
  // unknown command.
  EXPECT_EQ(admin(db_, "ban 424242").first, 1) << "no such player";
  EXPECT_EQ(admin(db_, "remove x").first, 2);
  EXPECT_EQ(admin(db_, "promote 1").first, 2);

  EXPECT_EQ(board.store().purgeRejected(std::time(nullptr) - 3600), 0) << "kept while it is recent";
  // The argument is a cutoff time and the result the number of runs purged. One second ahead of
  // now takes in a run rejected within the current second; the cutoff an hour back, above, took
  // none.
  EXPECT_EQ(board.store().purgeRejected(std::time(nullptr) + 1), 1);
  EXPECT_EQ(c.get("/v1/runs/" + std::to_string(forged.body["id"].get<long long>())).body["status"], "rejected")
      << "the verdict stays";
}

// Several stateless instances share one PostgreSQL board: each run is verified by one of them.
TEST(SharedPostgres, TwoInstancesShareTheQueue) {
  // This test is outside the BoardApi fixture and runs once, not per storage, so it checks for
  // PostgreSQL itself.
  if (!cluster().available()) GTEST_SKIP() << "no PostgreSQL for the board's tests: " << cluster().why();
  std::string db = cluster().freshDatabase();
  MadeUpVerifier verifier;
  // Both instances use the same verifier object, so its count covers the two together.
  Board a(db, verifier), b(db, verifier);
  Client ca(a.port()), cb(b.port());
  std::vector<long long> ids;
  for (int i = 0; i < 100; ++i) {
    Client& c = i % 2 ? ca : cb;
    auto [player, token] = join(c, "p" + std::to_string(i));
    Answer r = play(c, player, token, i + 1);
    ASSERT_EQ(r.status, 202);
    ids.push_back(r.body["id"]);
  }
  // The instance asked is picked by the run's id, not by who accepted it: either must be able to
  // answer for any run.
  for (long long id : ids) EXPECT_EQ((id % 2 ? cb : ca).settled(id).body["status"], "verified");
  // A run taken from the queue by both instances would push this above 100.
  EXPECT_EQ(verifier.calls.load(), 100);
  // The best score, 100, was submitted through the first instance (i = 99 is odd) and is read here
  // from the second.
  EXPECT_EQ(cb.get("/v1/leaderboard?top=1").body["entries"][0]["score"], 100);
}

}  // namespace
}  // namespace deepfall::server::test
