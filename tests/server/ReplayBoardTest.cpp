// deepfall-server with the game's own verifier: genuine replays recorded by the simulator rank,
// changed ones are refused with where they part from the game, and the server killed in the
// middle of submissions keeps every run it accepted.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "BoardFixture.h"
#include "app/GlobalBoardSetting.h"
#include "app/Replay.h"
#include "server/GameRunVerifier.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-replayboard-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short run of the game recorded by the simulator (seconds of play with the automatic player).
std::string recorded(int seed, int seconds) {
  fs::path file = scratch("run" + std::to_string(seed) + ".dfreplay");
  std::string command = std::string(DEEPFALL_BINARY) + " sim --seed " + std::to_string(seed) + " --seconds " +
                        std::to_string(seconds) + " --bot wobble --pref tutv2=1 --record " + file.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return slurp(file);
}

Replay decoded(const std::string& bytes) {
  Replay r;
  std::string message;
  EXPECT_EQ(readReplay(bytes, r, message), ReplayProblem::None) << message;
  return r;
}

class ReplayBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { genuine_ = new std::string(recorded(7, 12)); }
  static void TearDownTestSuite() { delete genuine_; }
  void SetUp() override {
    db_ = scratch(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sqlite").string();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db_ + suffix);
  }
  static std::string* genuine_;
  std::string db_;
  GameRunVerifier verifier_;
};
std::string* ReplayBoard::genuine_ = nullptr;

TEST_F(ReplayBoard, AGenuineRunRanksAndAChangedOneIsRefusedWhereItParts) {
  Board board(db_, verifier_);
  Client c(board.port());
  const Replay genuine = decoded(*genuine_);
  ASSERT_TRUE(genuine.result.hasScore);

  Answer a = c.submit(*genuine_, "?name=Ada");
  ASSERT_EQ(a.status, 202) << a.body.dump();
  std::string me = "?player=" + std::to_string(a.body["player"].get<long long>()), token = a.body["token"];
  Answer verified = c.settled(a.body["id"]);
  ASSERT_EQ(verified.body["status"], "verified") << verified.body.dump();
  EXPECT_EQ(verified.body["score"], genuine.result.score);
  EXPECT_EQ(verified.body["frames"], genuine.result.runFrames);
  Answer top = c.get("/v1/leaderboard?top=3");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  EXPECT_EQ(top.body["entries"][0]["score"], genuine.result.score);
  EXPECT_EQ(top.body["entries"][0]["run"], a.body["id"]);

  // A run the server takes in, once it has been verified or refused.
  auto settle = [&](const std::string& bytes) {
    Answer taken = c.submit(bytes, me, token);
    EXPECT_EQ(taken.status, 202) << taken.body.dump();
    return taken.status == 202 ? c.settled(taken.body["id"]) : taken;
  };

  // The same run with another date is the same run.
  Replay restamped = genuine;
  restamped.header.recordedAt += 3600;
  EXPECT_EQ(c.submit(encodeReplay(restamped), me, token).body["id"], a.body["id"]);

  // Steered hard to one side for a second from frame 450 on, the recorded result left as it was.
  Replay steered = genuine;
  ASSERT_GT(steered.frames.size(), 600u);
  for (std::size_t f = 450; f < 510; ++f) steered.frames[f].acceleration = df::Vec3{0.9f, 0, 0};
  Answer s = settle(encodeReplay(steered));
  ASSERT_EQ(s.body["status"], "rejected") << s.body.dump();
  ASSERT_TRUE(s.body.contains("divergingFrame")) << s.body.dump();
  EXPECT_GE(s.body["divergingFrame"].get<long long>(), 450);
  EXPECT_LE(s.body["divergingFrame"].get<long long>(), 510 + kCheckpointFrames) << "found near where it starts";

  // A better score written into the replay.
  Replay boasted = genuine;
  boasted.result.score += 1000;
  Answer b = settle(encodeReplay(boasted));
  EXPECT_EQ(b.body["status"], "rejected");
  EXPECT_NE(b.body.value("reason", "").find(std::to_string(genuine.result.score)), std::string::npos) << b.body.dump();

  // Bytes changed without mending the checksum.
  std::string flipped = *genuine_;
  flipped[flipped.size() / 2] ^= 0x10;
  EXPECT_EQ(settle(flipped).body["status"], "rejected");

  // Neither a whole replay nor one of this version is taken at all.
  Replay other = genuine;
  other.header.version = "0.0.1";
  Answer o = c.submit(encodeReplay(other), me, token);
  EXPECT_EQ(o.status, 422);
  EXPECT_EQ(o.body["error"], "other-version");
  Answer t = c.submit(genuine_->substr(0, genuine_->size() / 2), me, token);
  EXPECT_EQ(t.status, 422);
  EXPECT_EQ(t.body["error"], "not-a-replay");

  top = c.get("/v1/leaderboard?top=3");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  EXPECT_EQ(top.body["entries"][0]["score"], genuine.result.score) << "no refused run ranks";
}

// Several runs checked at once in one process each come to their own result: the game's static
// fields belong to the thread that plays.
TEST_F(ReplayBoard, RunsCheckedAtOnceDoNotDisturbEachOther) {
  const Replay genuine = decoded(*genuine_);
  std::vector<Verdict> verdicts(4);
  std::vector<std::thread> threads;
  for (auto& v : verdicts) threads.emplace_back([&] { v = verifier_.verify(*genuine_); });
  for (auto& t : threads) t.join();
  for (const Verdict& v : verdicts) {
    EXPECT_EQ(v.kind, Verdict::Kind::Verified) << v.reason;
    EXPECT_EQ(v.score, genuine.result.score);
  }
}

int freePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(s);
  return ntohs(a.sin_port);
}

// deepfall-server as its own process, until killed.
pid_t startServer(const std::string& db, int port) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string listen = "127.0.0.1:" + std::to_string(port);
    ::execl(DEEPFALL_SERVER_BINARY, "deepfall-server", "--listen", listen.c_str(), "--db", db.c_str(), "--workers", "1",
            "--submit-rate", "0", "--read-rate", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Client c(port);
  for (int i = 0; i < 1000 && c.get("/v1/health").status != 200; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return pid;
}

TEST_F(ReplayBoard, AServerKilledDuringSubmissionsKeepsEveryRunItAccepted) {
  const int port = freePort();
  pid_t server = startServer(db_, port);
  ASSERT_EQ(Client(port).get("/v1/health").status, 200);

  // Runs of other seeds: each is a whole replay (accepted), most of which do not verify.
  const Replay genuine = decoded(*genuine_);
  std::mutex mutex;
  std::vector<long long> accepted;
  std::atomic<std::size_t> count{0};
  std::atomic<bool> killed{false};
  std::thread submitter([&] {
    Client c(port);
    for (int i = 0; i < 400 && !killed; ++i) {
      Replay variant = genuine;
      variant.header.seed = 1000 + static_cast<std::uint64_t>(i);
      Answer a = c.submit(encodeReplay(variant), "?name=p" + std::to_string(i));
      if (a.status != 202) continue;
      std::lock_guard lock(mutex);
      accepted.push_back(a.body["id"]);
      ++count;
    }
  });
  // Killed while runs keep coming and the worker is in the middle of one.
  for (int i = 0; i < 1000 && count < 25; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(server, SIGKILL);
  killed = true;
  ::waitpid(server, nullptr, 0);
  submitter.join();
  ASSERT_GE(accepted.size(), 25u);

  server = startServer(db_, port);
  Client c(port);
  // Whatever was queued or half-verified when it died is verified now.
  Answer health;
  for (int i = 0; i < 6000; ++i) {  // at most a minute
    health = c.get("/v1/stats");
    if (health.body["queued"] == 0 && health.body["verifying"] == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(health.body["queued"], 0);
  EXPECT_EQ(health.body["verifying"], 0);
  EXPECT_GE(health.body["rejected"].get<std::size_t>() + health.body["verified"].get<std::size_t>(), accepted.size());
  for (long long id : accepted) {
    Answer a = c.get("/v1/runs/" + std::to_string(id));
    ASSERT_EQ(a.status, 200) << "accepted run " << id << " was lost";
    EXPECT_TRUE(a.body["status"] == "verified" || a.body["status"] == "rejected") << a.body.dump();
  }
  ::kill(server, SIGTERM);
  int status = 0;
  ::waitpid(server, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM stops it cleanly";
}

int exitCode(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The window's own path: a run played in it (the player idle, under Xvfb) is recorded and handed
// to the board's client as the session closes. The server is away, so the run waits in the
// outbox; the next session sends it, and the server verifies the window's replay and ranks it
// under the player's name.
TEST_F(ReplayBoard, AWindowRunReachesTheBoardAndIsVerified) {
  if (exitCode("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is missing";
  const std::string prefs = scratch("window/prefs.json").string();
  fs::remove_all(scratch("window"));
  fs::create_directories(scratch("window"));
  int port = 0;
  { port = Board(db_, verifier_).port(); }  // free a moment ago; nothing listens there now
  auto session = [&](int seconds) {
    std::string game = std::string(DEEPFALL_BINARY) + " play --seed 2 --scene 1 --pref tutv2=1 --pref firstStart=1" +
                       " --prefs " + prefs + " --leaderboard http://127.0.0.1:" + std::to_string(port) +
                       " --player-name Ada --quit-after " + std::to_string(seconds);
    std::string command = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" DEEPFALL_LSAN_SUPPRESSIONS
                          " xvfb-run -a -s '-screen 0 1280x1024x24' " +
                          game + " 2>" + scratch("window-err.txt").string();
    EXPECT_EQ(exitCode(command), 0) << slurp(scratch("window-err.txt"));
  };
  auto waiting = [&] {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(GlobalBoardSetting::outbox(prefs), ec))
      if (e.path().extension() == ".dfreplay") files.push_back(e.path());
    return files;
  };

  session(5);
  std::vector<fs::path> kept = waiting();
  ASSERT_EQ(kept.size(), 1u) << "the session's run waits in the outbox";
  const Replay played = decoded(slurp(kept[0]));
  ASSERT_TRUE(played.result.hasScore);
  ASSERT_GT(played.result.score, 0);

  ServerConfig config = Board::quiet();
  config.port = port;
  Board board(db_, verifier_, config);
  session(3);
  Client c(board.port());
  Answer health;
  for (int i = 0; i < 3000; ++i) {
    health = c.get("/v1/stats");
    if (health.body["verified"] >= 1 && health.body["queued"] == 0 && health.body["verifying"] == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(health.body["verified"], 1) << health.body.dump();
  EXPECT_EQ(health.body["rejected"], 0);
  Answer top = c.get("/v1/leaderboard?top=5");
  ASSERT_EQ(top.body["entries"].size(), 1u) << top.body.dump();
  EXPECT_EQ(top.body["entries"][0]["name"], "Ada");
  EXPECT_EQ(top.body["entries"][0]["score"], played.result.score);
  // The second session's shorter run was handed over as it closed: sent then, or waiting for the next.
  EXPECT_EQ(waiting().size() + health.body["verified"].get<std::size_t>(), 2u) << health.body.dump();
}

}  // namespace
}  // namespace deepfall::server::test
