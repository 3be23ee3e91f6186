// What an operator watches: readiness on a full disk and a lost database, the access log and
// the verdicts in the server's log, and the metrics.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"
#include "Within.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

// Starts a board on a scratch SQLite file and checks what it tells an operator through HTTP
// answers, log lines and metrics; the damaged-database case launches the server binary instead.
// The disk and lost-file tests break the storage under a running board, then poll /v1/ready until
// its status changes. The logging test brings two runs to a verdict before reading the captured
// lines and the counters. Each test works in its own folder, emptied first and named by process
// id, so concurrent test processes stay apart.
fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-operating-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A small tmpfs of its own, unmounted when it goes; `mounted()` is false where mounting is not allowed.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") == 0;
    // errno must be read right after the failed mount, before another call can overwrite it.
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // A lazy detach takes the mount out of the tree even while a file on it is still open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

TEST(Operating, AFullDiskIsNotReadyAndTheBoardRecoversWhenSpaceComesBack) {
  fs::path dir = scratch("disk");
  // Declared before the board, so the board is destroyed, and its files closed, before the
  // unmount.
  SmallDisk disk(dir);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
  MadeUpVerifier verifier;
  Board board((dir / "board.sqlite").string(), verifier);
  Client c(board.port());
  ASSERT_EQ(newPlayersRun(c, "Ada", 10).status, 202);
  EXPECT_EQ(c.get("/v1/ready").status, 200);

  {
    // Fill the disk to its last byte.
    std::ofstream filler(dir / "filler", std::ios::binary);
    // Blocks of 64 KiB fill 16 MiB in at most 256 rounds. A failed write or flush leaves the
    // stream in an error state, which ends the loop.
    std::string block(1 << 16, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }
  Answer full;
  // The lambda keeps the last answer in `full`, so the checks below read the very response that
  // said 503.
  ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return (full = c.get("/v1/ready")).status == 503; }));
  EXPECT_EQ(full.body["error"], "not-ready");
  EXPECT_NE(full.body["message"].get<std::string>().find("free"), std::string::npos) << full.body.dump();
  EXPECT_EQ(c.get("/v1/health").status, 200) << "alive all the same";
  // The 65,536 spaces make the run large, so it is unlikely to fit in room the database files
  // already hold.
  Answer refused = newPlayersRun(c, "Bo", 11, std::string(1 << 16, ' '));
  EXPECT_NE(refused.status, 202) << "a run that cannot be stored is not acknowledged";
  EXPECT_EQ(c.get("/v1/leaderboard?top=5").status, 200) << "reads go on";

  // The stream was closed at the end of its block; an open handle would keep the space taken after
  // the removal.
  fs::remove(dir / "filler");
  EXPECT_TRUE(within(std::chrono::seconds(10), [&] { return c.get("/v1/ready").status == 200; }));
  EXPECT_EQ(newPlayersRun(c, "Cy", 12).status, 202);
}

TEST(Operating, ALostDatabaseIsNotReady) {
  fs::path dir = scratch("lost");
  MadeUpVerifier verifier;
  Board board((dir / "board.sqlite").string(), verifier);
  Client c(board.port());
  EXPECT_EQ(c.get("/v1/ready").status, 200);
  // On Linux an unlinked file lives on for whoever has it open, so a query through an open
  // connection could still succeed. The message must show that the missing path was noticed.
  fs::remove(dir / "board.sqlite");
  Answer lost;
  ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return (lost = c.get("/v1/ready")).status == 503; }));
  EXPECT_NE(lost.body["message"].get<std::string>().find("no longer there"), std::string::npos) << lost.body.dump();
}

// A database damaged inside (the page of its runs overwritten) stops the server as it starts, with
// one line and status 1 instead of an abort.
TEST(Operating, ADatabaseDamagedInsideStopsTheStartWithOneLine) {
  fs::path dir = scratch("damaged");
  const std::string db = (dir / "board.sqlite").string();
  {
    // The scope ends the board before its file is altered from outside.
    MadeUpVerifier verifier;
    Board board(db, verifier);
    ASSERT_EQ(Client(board.port()).get("/v1/ready").status, 200);
  }
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  // Moves what the write-ahead log still holds into the main file and empties the log; otherwise
  // an intact copy of the page could be read from there.
  sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(handle,
                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                     "WHERE type = 'table' AND name = 'runs'",
                     -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  const long page = sqlite3_column_int(q, 0), size = sqlite3_column_int(q, 1);
  sqlite3_finalize(q);
  sqlite3_close(handle);
  {
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1: page 5 of 4096 bytes starts at byte 16384. Page 1, with the
    // file header, is untouched, so the file still looks like a database.
    file.seekp((page - 1) * size);
    file << std::string(static_cast<std::size_t>(size), '\xa5');
  }
  const fs::path err = dir / "stderr.txt";
  const std::string command =
      std::string(DEEPFALL_SERVER_BINARY) + " --listen 127.0.0.1:0 --db " + db + " 2>" + err.string() + " >/dev/null";
  // system() returns a wait status, so the exit code has to be unpacked. An abort would show as a
  // signal or as the shell's 134, not as 1.
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
  std::ifstream in(err);
  std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("database disk image is malformed"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(Operating, EachRequestAndVerdictIsLoggedAndCounted) {
  fs::path dir = scratch("logs");
  MadeUpVerifier verifier;
  std::mutex mutex;
  std::vector<std::string> lines;
  // The callback may run on the board's threads, hence the mutex. Both it and `lines` are declared
  // before the board and so outlive it.
  Board board((dir / "board.sqlite").string(), verifier, Board::quiet(), [&](const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  Client c(board.port());
  Answer a = newPlayersRun(c, "Ada", 120);
  Answer b = newPlayersRun(c, "Bo", 50, " diverge 7");
  // Both verdicts must be in before the metrics are fetched, or the totals below would depend on
  // timing.
  c.settled(a.body["id"]);
  c.settled(b.body["id"]);
  c.get("/v1/runs/999");
  Answer metrics = c.get("/metrics");
  ASSERT_EQ(metrics.status, 200);

  // Taken only after the last request, since logging needs the same mutex. It is released before
  // the board is destroyed, so a late log line cannot block the shutdown.
  std::lock_guard lock(mutex);
  const std::regex access(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 GET /v1/runs/999 404 \d+\.\d ms$)");
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, access); }), 1);
  auto said = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(said("POST /v1/tickets?name=Ada 200")) << "the query is logged, never the token";
  EXPECT_TRUE(said("run " + std::to_string(a.body["id"].get<long long>()) + " verified: score 120"));
  EXPECT_TRUE(said("run " + std::to_string(b.body["id"].get<long long>()) + " rejected: diverges (frame 7)"));

  const std::string& m = metrics.text;
  // The closing newline pins the whole value: "2" does not pass for "20". The run rejected later
  // counts here too, as it was accepted with 202.
  EXPECT_NE(m.find("deepfall_http_requests_total{route=\"POST /v1/runs\",status=\"202\"} 2\n"), std::string::npos) << m;
  EXPECT_NE(m.find("deepfall_http_requests_total{route=\"GET /v1/runs/ID\",status=\"404\"} 1\n"), std::string::npos)
      << m;
  EXPECT_NE(m.find("deepfall_runs_verified_total 1\n"), std::string::npos) << m;
  EXPECT_NE(m.find("deepfall_runs_rejected_total 1\n"), std::string::npos) << m;
  EXPECT_NE(m.find("deepfall_runs_waiting 0\n"), std::string::npos) << m;
  EXPECT_NE(m.find("deepfall_verification_seconds_count 2\n"), std::string::npos) << m;
  EXPECT_NE(m.find("# TYPE deepfall_verification_seconds histogram\n"), std::string::npos) << m;
}

}  // namespace
}  // namespace deepfall::server::test
