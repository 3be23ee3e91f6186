#pragma once

#include <mutex>
#include <string>

#include "server/RunStore.h"

struct sqlite3;

namespace deepfall::server {

// The board in one SQLite file, in write-ahead-log mode with full syncs, so that a run is on
// disk when `submit` returns. One server at a time uses a file (it holds a lock on it), so
// runs left half-verified by a killed server can be queued again at start.
class SqliteStore : public RunStore {
 public:
  // Less free space than this on the file's disk (a replay or two) and the store is not ready.
  static constexpr unsigned long long kLeastFreeBytes = 4u << 20;

  // `beside`: an operator's command next to a running server, which holds the file's lock.
  explicit SqliteStore(const std::string& path, bool beside = false);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  Submitted submit(const Submission& s) override;
  std::optional<PlayerRecord> player(long long id) override;
  void renamePlayer(long long id, const std::string& name) override;
  void replaceToken(long long id, const std::string& tokenHash) override;
  std::optional<Job> claim(const std::string& instance, int leaseSeconds) override;
  void finish(const std::string& instance, long long run, const Verdict& verdict) override;
  void resumeAbandoned() override;
  long long issueTicket(const TicketRequest& request) override;
  bool renew(const std::string& instance, long long run) override;
  void release(const std::string& instance, long long run) override;
  long long purgeRejected(std::int64_t beforeSeconds) override;
  bool removeRun(long long run) override;
  bool setBanned(long long player, bool banned) override;
  std::vector<RunOnBoard> topRuns(int count) override;
  std::optional<RunRecord> run(long long id) override;
  std::optional<std::string> replayOf(long long id) override;
  std::vector<BoardEntry> top(int count, long long offset) override;
  std::vector<RunRecord> runsOf(long long player, int count, long long offset) override;
  std::vector<BoardEntry> around(long long player, int count) override;
  std::optional<BoardEntry> best(long long player) override;
  StoreCounts counts() override;
  long long waiting() override;
  std::string ready() override;

 private:
  void migrate();
  // A submission is synced to disk before it is acknowledged. A claim or a verdict need not be:
  // lost to a power cut, it is only done again, and the next synced commit carries it anyway.
  void syncEveryCommit(bool on);
  std::vector<BoardEntry> board(long long offset, int count);
  long long rankOf(long long score, long long run);

  std::string path_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  bool durable_ = false;
  std::mutex mutex_;  // one connection, one statement at a time
};

}  // namespace deepfall::server
