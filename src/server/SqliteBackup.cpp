/*
 * Copies a live SQLite board into a partial file beside the target, checks that copy and renames
 * it into place. After the copying loop, `problem` carries the first failure: each later step runs
 * only while it is empty, and the end removes the partial file if it is not.
 */
#include "server/SqliteBackup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace deepfall::server {

namespace {

// SQLite can hand back a handle even when opening fails, so the handle is owned before the result
// is looked at.
struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

// Pages copied between looks at whether the server wants the file.
constexpr int kPagesAtOnce = 256;

}  // namespace

std::string backupSqlite(const std::string& db, const std::string& to) {
  if (::access(db.c_str(), R_OK) != 0) return "cannot read the board " + db;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Database source(raw);
  if (rc != SQLITE_OK) return "cannot open the board " + db + ": " + sqlite3_errmsg(raw);
  sqlite3_busy_timeout(source.get(), 10000);

  // Being in the target's folder lets the final rename replace the target in one step.
  const std::string partial = to + ".partial";
  std::remove(partial.c_str());
  raw = nullptr;
  rc = sqlite3_open_v2(partial.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database copy(raw);
  if (rc != SQLITE_OK) return "cannot write " + partial + ": " + sqlite3_errmsg(raw);

  sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
  if (!backup) return "cannot copy the board: " + std::string(sqlite3_errmsg(copy.get()));
  do {
    // SQLITE_OK means pages remain: a board of 1000 pages takes four steps, the last copying 232.
    rc = sqlite3_backup_step(backup, kPagesAtOnce);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  // Ends the backup's hold on both databases, which the statements below need.
  sqlite3_backup_finish(backup);
  std::string problem;
  if (rc != SQLITE_DONE) problem = "the copy stopped: " + std::string(sqlite3_errstr(rc));

  // The copy stands alone: no write-ahead log beside it, and every page reads back.
  char* error = nullptr;
  if (problem.empty() && sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error) != SQLITE_OK)
    problem = std::string("the copy cannot be set apart: ") + (error ? error : "");
  sqlite3_free(error);
  if (problem.empty()) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(copy.get(), "PRAGMA quick_check", -1, &check, nullptr);
    const unsigned char* said = check && sqlite3_step(check) == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    if (!said || std::string(reinterpret_cast<const char*>(said)) != "ok")
      problem = "the copy does not check out: " + std::string(said ? reinterpret_cast<const char*>(said) : "no answer");
    // `said` points into the statement's memory, so it is finalised only after the message is
    // built.
    sqlite3_finalize(check);
  }
  copy.reset();
  if (problem.empty() && std::rename(partial.c_str(), to.c_str()) != 0) problem = "cannot put the copy at " + to;
  if (!problem.empty()) std::remove(partial.c_str());
  return problem;
}

}  // namespace deepfall::server
