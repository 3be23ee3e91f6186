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
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "BoardFixture.h"
#include "app/board/GlobalBoardSetting.h"
#include "app/driver/Script.h"
#include "app/replays/Replay.h"
#include "server/GameRunVerifier.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEEPFALL_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef DEEPFALL_HAS_ADDRESS_SANITIZER
#define DEEPFALL_HAS_ADDRESS_SANITIZER 0
#endif

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsTheWindow = "--seed 7 --paced-clock --dialogs --ticket t-genuine";

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-replayboard-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A player's input for a short run: tilts, a swipe, a hold.
constexpr const char* kPlay =
    "0.5 tilt 0.4\n2 tilt -0.3\n3 swipe 250\n5 tilt 0.2\n7 hold down\n8 hold up\n10 tilt -0.5\n";

// A short run of the game recorded by the simulator, played by the script above with `options`
// (the genuine run's: as the window records one, on the board's ticket "t-genuine" of seed 7).
std::string recorded(const std::string& options = kAsTheWindow, double seconds = 12) {
  static int n = 0;
  fs::path file = scratch("run" + std::to_string(++n) + ".dfreplay"), script = scratch("play.script");
  { std::ofstream(script) << kPlay; }
  std::string command = std::string(DEEPFALL_BINARY) + " sim --seconds " + std::to_string(seconds) +
                        " --pref tutv2=1 --script " + script.string() + " " + options + " --record " + file.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return slurp(file);
}

Replay decoded(const std::string& bytes) {
  Replay r;
  std::string message;
  EXPECT_EQ(readReplay(bytes, r, message), ReplayProblem::None) << message;
  return r;
}

// The same run carrying another ticket (of the same seed, unless told).
Replay reticketed(Replay r, const std::string& ticket, std::optional<std::uint64_t> seed = std::nullopt) {
  r.header.ticket = ticket;
  if (seed) r.header.ticketSeed = *seed;
  for (ReplayFrame& f : r.frames)
    for (ReplayEvent& e : f.events)
      if (e.kind == ReplayEvent::Kind::RunTicket) {
        e.name = ticket;
        if (seed) e.seed = *seed;
      }
  return r;
}

// A new player, through the board's ticket route: (player, token).
std::pair<long long, std::string> join(Client& c, const std::string& name) {
  Answer a = c.ticket("?name=" + name);
  EXPECT_EQ(a.status, 200) << a.body.dump();
  return {a.body.value("player", 0LL), a.body.value("token", std::string())};
}

// A ticket the board gave `player` `age` seconds ago, as if it had been asked for then.
void grant(Board& board, long long player, const std::string& id, std::uint64_t seed, double age = 3600,
           double life = kTicketLifeSeconds) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  TicketRequest t;
  t.player = player;
  t.ticket = {id, player, seed, now - static_cast<std::int64_t>(age * 1000),
              now - static_cast<std::int64_t>((age - life) * 1000)};
  t.mostOpen = 1000;
  board.store().issueTicket(t);
}

class ReplayBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { genuine_ = new std::string(recorded()); }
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
  ASSERT_EQ(genuine.header.ticket, "t-genuine");

  const auto [adaGiven, tokenGiven] = join(c, "Ada");
  const long long ada = adaGiven;  // the lambdas below take these by reference
  const std::string token = tokenGiven;
  const std::string me = "?player=" + std::to_string(ada);
  grant(board, ada, "t-genuine", 7);
  Answer a = c.submit(*genuine_, me, token);
  ASSERT_EQ(a.status, 202) << a.body.dump();
  Answer verified = c.settled(a.body["id"]);
  ASSERT_EQ(verified.body["status"], "verified") << verified.body.dump();
  EXPECT_EQ(verified.body["score"], genuine.result.score);
  EXPECT_EQ(verified.body["frames"], genuine.result.runFrames);
  Answer top = c.get("/v1/leaderboard?top=3");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  EXPECT_EQ(top.body["entries"][0]["score"], genuine.result.score);
  EXPECT_EQ(top.body["entries"][0]["run"], a.body["id"]);

  // A changed run on a ticket of its own, once it has been verified or refused.
  int tickets = 0;
  auto settle = [&](const Replay& changed) {
    std::string ticket = "t-changed-" + std::to_string(++tickets);
    grant(board, ada, ticket, 7);
    Answer taken = c.submit(encodeReplay(reticketed(changed, ticket)), me, token);
    EXPECT_EQ(taken.status, 202) << taken.body.dump();
    return taken.status == 202 ? c.settled(taken.body["id"]) : taken;
  };

  // Steered hard to one side for a second from frame 450 on, the recorded result left as it was.
  Replay steered = genuine;
  ASSERT_GT(steered.frames.size(), 600u);
  for (std::size_t f = 450; f < 510; ++f) steered.frames[f].acceleration = df::Vec3{0.9f, 0, 0};
  Answer s = settle(steered);
  ASSERT_EQ(s.body["status"], "rejected") << s.body.dump();
  ASSERT_TRUE(s.body.contains("divergingFrame")) << s.body.dump();
  EXPECT_GE(s.body["divergingFrame"].get<long long>(), 450);
  EXPECT_LE(s.body["divergingFrame"].get<long long>(), 510 + kCheckpointFrames) << "found near where it starts";

  // A better score written into the replay.
  Replay boasted = genuine;
  boasted.result.score += 1000;
  Answer b = settle(boasted);
  EXPECT_EQ(b.body["status"], "rejected");
  EXPECT_NE(b.body.value("reason", "").find(std::to_string(genuine.result.score)), std::string::npos) << b.body.dump();

  // Neither a whole replay (bytes changed without mending the checksum, or cut short) nor one of
  // this version is taken at all.
  std::string flipped = *genuine_;
  flipped[flipped.size() / 2] ^= 0x10;
  Replay other = genuine;
  other.header.version = "0.0.1";
  for (const auto& [bytes, code] : {std::pair{flipped, "not-a-replay"}, std::pair{encodeReplay(other), "other-version"},
                                    std::pair{genuine_->substr(0, genuine_->size() / 2), "not-a-replay"}}) {
    Answer o = c.submit(bytes, me, token);
    EXPECT_EQ(o.status, 422);
    EXPECT_EQ(o.body["error"], code) << o.body.dump();
  }

  top = c.get("/v1/leaderboard?top=3");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  EXPECT_EQ(top.body["entries"][0]["score"], genuine.result.score) << "no refused run ranks";
  StoreCounts counts = board.store().counts();
  EXPECT_EQ(counts.verified + counts.rejected, 3) << "what was refused at the door was not stored";
}

// The board ranks a run only when it was played, as the window plays, on a ticket the board gave
// that player for it, in real time: every other run is refused with its reason, and nothing of it
// is stored.
TEST_F(ReplayBoard, ForgedRunsAreRefusedWithTheirReasons) {
  Board board(db_, verifier_);
  Client c(board.port());
  const Replay genuine = decoded(*genuine_);
  auto [ada, token] = join(c, "Ada");
  auto [bo, boToken] = join(c, "Bo");
  auto [cy, cyToken] = join(c, "Cy");
  auto as = [](long long player) { return "?player=" + std::to_string(player); };
  ASSERT_EQ(c.submit(*genuine_, as(ada), token).status, 422) << "a ticket the board never gave";
  grant(board, ada, "t-genuine", 7);
  Answer first = c.submit(*genuine_, as(ada), token);
  ASSERT_EQ(first.status, 202) << first.body.dump();

  ReplayEvent set = ReplayEvent::of(ReplayEvent::Kind::Command);
  set.command = static_cast<std::uint8_t>(ScriptCommand::Kind::Set);
  set.name = "Score.scoreDupe";
  set.text = "3e9";
  Replay setting = reticketed(genuine, "f-set"), calling = reticketed(genuine, "f-call");
  setting.frames[genuine.header.runStart + 30].events.push_back(set);
  calling.frames[genuine.header.runStart + 30].actions.push_back(df::InputAction::call("GameController.RevivePlayer"));
  Replay unticketed = reticketed(genuine, "");
  for (ReplayFrame& f : unticketed.frames)
    std::erase_if(f.events, [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::RunTicket; });
  Replay rewrapped = genuine;
  rewrapped.header.recordedAt += 3600;
  rewrapped.frames.back().events.push_back(ReplayEvent::of(ReplayEvent::Kind::ScreenAnswer, 0));

  grant(board, cy, "f-spent", 7);
  for (int i = 0; i < kMostOpenTickets; ++i) ASSERT_EQ(c.ticket(as(cy), cyToken).status, 200);
  for (const char* id : {"f-set", "f-call", "f-bot", "f-30", "f-120", "f-odd", "f-ads"}) grant(board, ada, id, 7);
  grant(board, bo, "f-bo", 7);
  grant(board, ada, "f-expired", 7, 9 * 3600);
  grant(board, ada, "f-fast", 7, 2);
  grant(board, ada, "f-seed", 8);

  struct Forgery {
    const char* what;
    std::string bytes;
    long long player;
    const std::string& token;
    int status;
    const char* error;
  };
  const std::string paced = "--seed 7 --paced-clock --dialogs --ticket ";
  const Forgery forgeries[] = {
      {"a set", encodeReplay(setting), ada, token, 422, "not-play"},
      {"a call", encodeReplay(calling), ada, token, 422, "not-play"},
      {"a bot's run", recorded(paced + "f-bot --bot survivor"), ada, token, 422, "bot"},
      {"30 fps", recorded("--seed 7 --fps 30 --dialogs --ticket f-30"), ada, token, 422, "not-window"},
      {"120 fps", recorded("--seed 7 --fps 120 --dialogs --ticket f-120"), ada, token, 422, "not-window"},
      {"a screen of 300x4000", recorded(paced + "f-odd --screen 300x4000"), ada, token, 422, "not-window"},
      {"services that answer at once", recorded("--seed 7 --paced-clock --ticket f-ads"), ada, token, 422,
       "not-window"},
      {"no ticket", encodeReplay(unticketed), ada, token, 422, "no-ticket"},
      {"another player's ticket", encodeReplay(reticketed(genuine, "f-bo")), ada, token, 403, "not-your-ticket"},
      {"a spent ticket", encodeReplay(reticketed(genuine, "f-spent")), cy, cyToken, 409, "spent-ticket"},
      {"an expired ticket", encodeReplay(reticketed(genuine, "f-expired")), ada, token, 422, "expired-ticket"},
      {"faster than its ticket's age", encodeReplay(reticketed(genuine, "f-fast")), ada, token, 422, "too-fast"},
      {"another seed than its ticket's", encodeReplay(reticketed(genuine, "f-seed")), ada, token, 422, "wrong-seed"},
      {"a re-wrapped copy under another name", encodeReplay(rewrapped), bo, boToken, 409, "already-submitted"},
  };
  for (const Forgery& f : forgeries) {
    Answer a = c.submit(f.bytes, as(f.player), f.token);
    EXPECT_EQ(a.status, f.status) << f.what << ": " << a.body.dump();
    EXPECT_EQ(a.body.value("error", ""), f.error) << f.what << ": " << a.body.dump();
    EXPECT_FALSE(a.body.value("message", "").empty()) << f.what;
  }
  // The same run re-wrapped by its own player counts once.
  Answer again = c.submit(encodeReplay(rewrapped), as(ada), token);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["id"], first.body["id"]);
  EXPECT_EQ(c.settled(first.body["id"]).body["status"], "verified");
  StoreCounts counts = board.store().counts();
  EXPECT_EQ(counts.queued + counts.verifying + counts.verified + counts.rejected, 1) << "no forgery was stored";
  Answer top = c.get("/v1/leaderboard?top=5");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  EXPECT_EQ(top.body["entries"][0]["name"], "Ada");
}

// Several runs checked at once in one process each come to their own result: the game's static
// fields belong to the thread that plays.
TEST_F(ReplayBoard, RunsCheckedAtOnceDoNotDisturbEachOther) {
  const Replay genuine = decoded(*genuine_);
  std::vector<Verdict> verdicts(4);
  std::vector<std::thread> threads;
  for (auto& v : verdicts) threads.emplace_back([&] { v = verifier_.verify(*genuine_, [] { return true; }); });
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
pid_t startServer(const std::string& db, int port, const char* maxReplay = "2097152") {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string listen = "127.0.0.1:" + std::to_string(port);
    ::execl(DEEPFALL_SERVER_BINARY, "deepfall-server", "--listen", listen.c_str(), "--db", db.c_str(), "--workers", "1",
            "--submit-rate", "0", "--read-rate", "0", "--max-replay", maxReplay, static_cast<char*>(nullptr));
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

  // A run of a second on each new player's ticket: each is a whole replay (accepted), most of
  // which do not verify, played on another seed than the recorded one.
  const Replay genuine = decoded(recorded(kAsTheWindow, 1));
  std::mutex mutex;
  std::vector<long long> accepted;
  std::atomic<std::size_t> count{0};
  std::atomic<bool> killed{false};
  std::thread submitter([&] {
    Client c(port);
    for (int i = 0; i < 400 && !killed; ++i) {
      Answer t = c.ticket("?name=p" + std::to_string(i));
      if (t.status != 200) continue;
      Replay variant = reticketed(genuine, t.body["ticket"], t.body["seed"].get<std::uint64_t>());
      Answer a = c.submit(encodeReplay(variant), "?player=" + std::to_string(t.body["player"].get<long long>()),
                          t.body["token"]);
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

// A replay no honest run could be: the genuine run's header and ticket, then `frames` frames on
// the window's clock, with `action` on every other one when it is given, and a score to match.
std::string hostile(const Replay& genuine, long frames, const std::optional<df::InputAction>& action) {
  ReplayHeader h = genuine.header;
  h.runStart = 0;
  std::string out = ReplayEncoder::header(h);
  ReplayEncoder encoder(0, h.pace);
  ReplayFrame f;
  for (long i = 0; i < frames; ++i) {
    f.realNow = static_cast<double>(i) * (1.0 / h.pace);
    f.events = i == 0 ? genuine.frames[0].events : std::vector<ReplayEvent>{};
    f.actions.clear();
    if (action && i % 2 == 1) f.actions.push_back(*action);
    encoder.frame(f, i, out);
  }
  out += ReplayEncoder::endOfFrames();
  ReplayResult r;
  r.frames = r.runFrames = frames;
  r.hasScore = true;
  r.score = 999999;
  for (long k = 0; k < frames; k += kCheckpointFrames) r.checkpoints.emplace_back(k, 0);
  return out + ReplayEncoder::end(r, fnv1a(out));
}

// The most memory the process has held, in MB.
long peakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

// The hostile replays of an attack on the board: 74,800 restarts asked for by a script's calls
// (2 MB), and a million frames of a byte each. The server refuses both at the door, reading them
// once and keeping none of their frames, so its memory stays bounded however many come at once.
TEST_F(ReplayBoard, HostileReplaysAreRefusedAtTheDoorWithBoundedMemory) {
  const Replay genuine = decoded(*genuine_);
  const std::string restarts = hostile(genuine, 2 * 74800, df::InputAction::call("DeathMenu.Restart"));
  const std::string tiny = hostile(genuine, 1000000, std::nullopt);
  ASSERT_GT(restarts.size(), 2000000u);
  const int port = freePort();
  pid_t server = startServer(db_, port, "4194304");
  Client c(port);
  Answer t = c.ticket("?name=Mallory");
  ASSERT_EQ(t.status, 200);
  const std::string as = "?player=" + std::to_string(t.body["player"].get<long long>());
  const std::string token = t.body["token"];
  const long before = peakMegabytes(server);
  std::vector<std::thread> attackers;
  std::atomic<int> refused{0};
  for (int i = 0; i < 8; ++i)
    attackers.emplace_back([&, i] {
      Client mine(port, 300);  // each takes a few seconds under the sanitizers
      Answer a = mine.submit(i % 2 ? restarts : tiny, as, token);
      if (a.status == 422 && a.body.value("error", "") == (i % 2 ? "not-play" : "over-budget"))
        ++refused;
      else
        ADD_FAILURE() << a.status << " " << a.body.dump();
    });
  for (auto& a : attackers) a.join();
  EXPECT_EQ(refused.load(), 8);
  const long peak = peakMegabytes(server);
  std::printf("server memory: %ld MB before, %ld MB at most with eight hostile replays at once\n", before, peak);
  // The address sanitizer holds freed memory back for a while: its figures are of no use here.
#if !defined(__SANITIZE_ADDRESS__) && !DEEPFALL_HAS_ADDRESS_SANITIZER
  EXPECT_LT(peak, 150) << "admission keeps no frame of a replay it reads";
#endif
  EXPECT_EQ(c.get("/v1/stats").body["queued"], 0) << "nothing was stored";
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
}

int exitCode(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The window's own path, with real clicks (xdotool under Xvfb): the game asks the board for its
// tickets in the background while the menu is up; the player answers the age question, accepts
// the privacy screen and presses Play, and the run plays on the ticket's seed, idle until the
// session closes. Its replay is handed over as the session closes (sent then, or kept in the
// outbox for the next session), and the server verifies the window's replay and ranks it under
// the player's name.
TEST_F(ReplayBoard, AWindowRunPlayedWithClicksGetsItsTicketAndRanks) {
  if (exitCode("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run or xdotool is missing";
  const std::string prefs = scratch("window/prefs.json").string();
  fs::remove_all(scratch("window"));
  fs::create_directories(scratch("window"));
  Board board(db_, verifier_);
  // `clicks`: where to click in the 540x960 window, a second or more apart.
  auto session = [&](int seconds, const std::string& clicks) {
    std::string game = std::string(DEEPFALL_BINARY) + " play --pref tutv2=1 --prefs " + prefs +
                       " --leaderboard http://127.0.0.1:" + std::to_string(board.port()) +
                       " --player-name Ada --quit-after " + std::to_string(seconds);
    fs::path script = scratch("window/session.sh");
    {
      std::ofstream out(script);
      out << game << " 2>" << scratch("window-err.txt").string() << " &\n"
          << "w=$(xdotool search --sync --name Deepfall | head -1)\nsleep 2\n";
      std::istringstream at(clicks);
      for (int x, y; at >> x >> y;) out << "xdotool mousemove --window $w " << x << " " << y << " click 1\nsleep 1\n";
      out << "wait $!\n";
    }
    std::string command = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" DEEPFALL_LSAN_SUPPRESSIONS
                          " xvfb-run -a -s '-screen 0 1280x1024x24' sh " +
                          script.string();
    EXPECT_EQ(exitCode(command), 0) << slurp(scratch("window-err.txt"));
  };
  auto waiting = [&] {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(GlobalBoardSetting::outbox(prefs), ec))
      if (e.path().extension() == ".dfreplay") files.push_back(e.path());
    return files;
  };

  // 18 or older; Accept; Play.
  session(16, "270 702  270 650  270 405");
  std::vector<fs::path> runs;
  for (const auto& e : fs::directory_iterator(scratch("window/replays")))
    if (e.path().filename().string().starts_with("run-")) runs.push_back(e.path());
  ASSERT_EQ(runs.size(), 1u) << "one run was played";
  const Replay played = decoded(slurp(runs[0]));
  ASSERT_TRUE(played.result.hasScore);
  ASSERT_GT(played.result.score, 0);
  EXPECT_FALSE(played.header.ticket.empty()) << "the run played on the board's ticket";
  EXPECT_EQ(played.header.pace, 60);
  EXPECT_EQ(played.header.fps, 0);

  // Sent as the session closed, or by the next session.
  EXPECT_LE(waiting().size(), 1u);
  session(3, "");
  Client c(board.port());
  Answer health;
  for (int i = 0; i < 3000; ++i) {
    health = c.get("/v1/stats");
    if (health.body["verified"] >= 1 && health.body["queued"] == 0 && health.body["verifying"] == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(health.body["verified"], 1) << health.body.dump();
  EXPECT_EQ(health.body["rejected"], 0);
  Answer top = c.get("/v1/leaderboard?top=5");
  ASSERT_EQ(top.body["entries"].size(), 1u) << top.body.dump();
  EXPECT_EQ(top.body["entries"][0]["name"], "Ada");
  EXPECT_EQ(top.body["entries"][0]["score"], played.result.score);
  EXPECT_TRUE(waiting().empty()) << "the second session sent it, and played no run of its own";
}

}  // namespace
}  // namespace deepfall::server::test
