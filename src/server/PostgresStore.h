#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/RunStore.h"

namespace deepfall::server {

// The board in a PostgreSQL database that several server instances may share: each borrows
// connections from its own small pool, and verification jobs are claimed with row locks that
// other instances skip, so no run is verified twice at once.
class PostgresStore : public RunStore {
 public:
  explicit PostgresStore(std::string uri);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  Submitted submit(const Submission& s) override;
  std::optional<PlayerRecord> player(long long id) override;
  void renamePlayer(long long id, const std::string& name) override;
  void replaceToken(long long id, const std::string& tokenHash) override;
  std::optional<Job> claim(const std::string& instance, int leaseSeconds) override;
  void finish(const std::string& instance, long long run, const Verdict& verdict) override;
  // Other instances may be verifying; their runs come back through the lease instead.
  void resumeAbandoned() override {}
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
  // Runs `work` with a pooled connection; a broken connection is dropped, not pooled again.
  struct Connection;
  template <class Work>
  auto with(Work&& work);
  std::unique_ptr<Connection> take();
  void giveBack(std::unique_ptr<Connection> c);
  void migrate();

  std::string uri_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace deepfall::server
