// The game's side of the global board against a real server on the loopback: runs played while
// the server is away wait in the outbox and go once it is back; the screen says which board it shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"
#include "app/GlobalBoardClient.h"
#include "platform/Leaderboard.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

template <class Condition>
bool within(std::chrono::seconds limit, Condition done) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(GameBoardClient, RunsWaitWhileTheServerIsAwayThenCountOnce) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-client-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string db = (dir / "board.sqlite").string();
  MadeUpVerifier verifier;

  // A port that was free a moment ago, where nothing listens now.
  int port = 0;
  { port = Board(db, verifier).port(); }
  ServerAddress address;
  ASSERT_EQ(ServerAddress::parse("http://127.0.0.1:" + std::to_string(port) + "/", address), "");
  std::vector<std::string> logged;
  auto client = std::make_unique<GlobalBoardClient>(address, (dir / "account.json").string(), (dir / "outbox").string(),
                                                    "Ada", [&](const std::string& line) { logged.push_back(line); });
  df::Time time;
  df::Trace trace(time);
  df::Log log(trace);
  df::Leaderboard local(trace, log, std::nullopt);
  local.useGlobal(client.get());
  local.initialize();
  local.reportScore(42, "b");

  auto started = std::chrono::steady_clock::now();
  client->submit(run(300));
  client->submit(run(120));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200)) << "submitting never waits";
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
  ASSERT_NE(client->player(), 0);
  Client c(board.port());
  ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return c.get("/v1/stats").body["verified"] == 2; }));

  // The next session is the same player, from the account the first one kept.
  client.reset();
  GlobalBoardClient again(address, (dir / "account.json").string(), (dir / "outbox").string(), "Someone else",
                          [](const std::string&) {});
  local.useGlobal(&again);
  again.submit(run(500));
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
  int port = 0;
  { port = Board(db, verifier).port(); }
  ServerAddress address;
  ASSERT_EQ(ServerAddress::parse("http://127.0.0.1:" + std::to_string(port), address), "");
  std::string written = (dir / "replays" / "run.dfreplay").string();
  { std::ofstream(written, std::ios::binary) << run(250); }
  std::vector<std::string> logged;
  auto log = [&](const std::string& line) { logged.push_back(line); };
  {
    GlobalBoardClient client(address, (dir / "account.json").string(), (dir / "outbox").string(), "Ada", log);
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
