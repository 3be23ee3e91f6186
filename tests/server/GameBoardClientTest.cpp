// The game's side of the global board against a real server on the loopback: runs played while
// the server is away wait in the outbox and go once it is back; the screen says which board it shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"
#include "Within.h"
#include "app/board/GlobalBoardClient.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/services/Leaderboard.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

// A made-up run played on a ticket the game fetched.
std::string onTicket(long long score, const BoardTicket& t) {
  return run(score, " ticket=" + t.id + " seed=" + std::to_string(t.seed));
}

// The game's tickets for the next runs, once its worker has fetched them.
std::vector<BoardTicket> takeTickets(GlobalBoardClient& client, std::size_t n) {
  std::vector<BoardTicket> taken;
  within(std::chrono::seconds(20), [&] {
    if (client.ticketsAtHand() > 0)
      if (std::optional<BoardTicket> t = client.takeTicket()) taken.push_back(*t);
    return taken.size() == n;
  });
  return taken;
}

TEST(GameBoardClient, RunsWaitWhileTheServerIsAwayThenCountOnce) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-client-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string db = (dir / "board.sqlite").string();
  MadeUpVerifier verifier;
  ServerAddress address;
  std::vector<std::string> logged;
  std::unique_ptr<GlobalBoardClient> client;
  std::vector<BoardTicket> tickets;
  int port = 0;
  {
    // Tickets come in the background, one for the next run and a spare.
    Board board(db, verifier);
    port = board.port();
    ASSERT_EQ(ServerAddress::parse("http://127.0.0.1:" + std::to_string(port) + "/", address), "");
    client = std::make_unique<GlobalBoardClient>(address, (dir / "account.json").string(), (dir / "outbox").string(),
                                                 "Ada", [&](const std::string& line) { logged.push_back(line); });
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client->ticketsAtHand() == 2; }));
    EXPECT_NE(client->player(), 0) << "the first ticket registered the player";
    tickets = takeTickets(*client, 2);
    ASSERT_EQ(tickets.size(), 2u);
  }
  // The server is away now.
  df::Time time;
  df::Trace trace(time);
  df::Log log(trace);
  df::Leaderboard local(trace, log, std::nullopt);
  local.useGlobal(client.get());
  local.initialize();
  local.reportScore(42, "b");

  auto started = std::chrono::steady_clock::now();
  client->submit(onTicket(300, tickets[0]));
  client->submit(onTicket(120, tickets[1]));
  client->takeTicket();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200))
      << "submitting and asking for a ticket never wait";
  EXPECT_EQ(client->waiting(), 2u);
  ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return client->waiting() == 2 && !client->entries(); }));
  std::vector<std::string> lines = local.screenLines(local.entries("b"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Local board: 127.0.0.1:" + std::to_string(port) + " unreachable");
  EXPECT_EQ(lines[1], "1.   42");

  ServerConfig config = Board::quiet();
  config.port = port;
  Board board(db, verifier, config);
  client->refresh();  // the game asks again when the board's screen opens
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client->waiting() == 0; })) << "the outbox empties";
  Client c(board.port());
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return c.get("/v1/stats").body["verified"] == 2; }));

  // The next session is the same player, from the account the first one kept.
  client.reset();
  GlobalBoardClient again(address, (dir / "account.json").string(), (dir / "outbox").string(), "Someone else",
                          [](const std::string&) {});
  local.useGlobal(&again);
  std::vector<BoardTicket> next = takeTickets(again, 1);
  ASSERT_EQ(next.size(), 1u);
  again.submit(onTicket(500, next[0]));
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return again.waiting() == 0; }));
  EXPECT_EQ(c.get("/v1/stats").body["players"], 1);
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] {
    again.refresh();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto e = again.entries();
    return e && e->size() == 1 && (*e)[0].score == 500;
  }));
  lines = local.screenLines(local.entries("b"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Global board at 127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(lines[1], "1.   Ada   500");
  EXPECT_TRUE(logged.empty()) << logged.front();
}

// The window hands over the path of the replay it wrote: the worker copies it, so a run that ends
// as the game closes still waits in the outbox, and the next session sends it.
TEST(GameBoardClient, AReplayHandedOverByItsPathIsKeptThenSent) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-client-file-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "replays");
  std::string db = (dir / "board.sqlite").string();
  MadeUpVerifier verifier;
  ServerAddress address;
  std::string written = (dir / "replays" / "run.dfreplay").string();
  std::vector<std::string> logged;
  auto log = [&](const std::string& line) { logged.push_back(line); };
  int port = 0;
  {
    std::optional<Board> board(std::in_place, db, verifier);
    port = board->port();
    ASSERT_EQ(ServerAddress::parse("http://127.0.0.1:" + std::to_string(port), address), "");
    GlobalBoardClient client(address, (dir / "account.json").string(), (dir / "outbox").string(), "Ada", log);
    std::vector<BoardTicket> tickets = takeTickets(client, 1);
    ASSERT_EQ(tickets.size(), 1u);
    board.reset();  // the run ends as the game closes, with the server away
    { std::ofstream(written, std::ios::binary) << onTicket(250, tickets[0]); }
    client.submitFile(written);
    client.submitFile((dir / "replays" / "gone.dfreplay").string());
  }
  EXPECT_TRUE(fs::exists(written)) << "the game's own replay stays where it was written";
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("gone.dfreplay"), std::string::npos) << logged[0];

  ServerConfig config = Board::quiet();
  config.port = port;
  Board board(db, verifier, config);
  GlobalBoardClient client(address, (dir / "account.json").string(), (dir / "outbox").string(), "Ada", log);
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return client.waiting() == 0; }));
  Client c(board.port());
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return c.get("/v1/stats").body["verified"] == 1; }));
  EXPECT_EQ(c.get("/v1/leaderboard?top=5").body["entries"][0]["score"], 250);
}

}  // namespace
}  // namespace deepfall::server::test
