/*
 * Keeps players, tickets, runs and the board in one SQLite file over a single connection. That
 * connection is opened without SQLite's own mutex, so mutex_ guards it; syncEveryCommit, board and
 * rankOf expect their caller to hold the lock. Writes run in a Transaction, and returning before
 * commit undoes them. A run is queued by submit, taken by claim, held by renew, and then either
 * closed by finish or put back by release. Only verified runs enter the best table, from which the
 * board is read.
 */
#include "server/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "server/Schema.h"

namespace deepfall::server {

namespace {

// One prepared statement, bound by position from 1, finalised when it goes.
class Statement {
 public:
  // Only the first statement in `sql` is prepared; text with several goes through exec(). When
  // this throws, the destructor does not run, but SQLite has left stmt_ null, so nothing leaks.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail("prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, long long v) {
    if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) fail("bind");
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be bound.
  Statement& bind(int i, std::string_view v) {
    if (sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail("bind");
    return *this;
  }
  // Not copied, to spare a second copy of a replay: the bytes must stay alive and unchanged until
  // the statement has been stepped.
  Statement& blob(int i, std::string_view v) {
    if (sqlite3_bind_blob64(stmt_, i, v.data(), v.size(), SQLITE_STATIC) != SQLITE_OK) fail("bind");
    return *this;
  }
  // Steps once: true while there is a row.
  bool step() {
    // After false, do not step again: SQLite would reset the statement and run it from the start.
    // A lock still held by others after the busy timeout ends up in fail().
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail("step");
    return false;
  }
  long long integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  // Reads text and blobs alike, zero bytes included. NULL and an empty blob both come out as "",
  // so use null() where the difference matters.
  std::string text(int col) const {
    const void* p = sqlite3_column_blob(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("SQLite ") + what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs every statement in `sql`, as the schema steps need. The message is copied before SQLite's
// buffer is freed.
void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw std::runtime_error("SQLite: " + message);
  }
}

// A write transaction that rolls back unless committed. IMMEDIATE takes the write lock at once,
// so two writers never deadlock upgrading a read.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
  // Calls SQLite directly because exec() throws, which a destructor must not do. A failed COMMIT
  // leaves done_ false, so that case is rolled back here too.
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The board: each player's best run, banned players left out.
const char* kBoardColumns =
    "SELECT b.player_id, p.name, b.score, b.run_id FROM best b JOIN players p ON p.id = b.player_id "
    "WHERE p.banned = 0 ";

}  // namespace

// With `beside` false the store creates the file if needed and holds it exclusively; with `beside`
// true the file must exist, so a mistyped path fails instead of making an empty board.
SqliteStore::SqliteStore(const std::string& path, bool beside) : path_(path) {
  // The lock comes first, so that a second server never touches a file the first one serves; an
  // operator's command works beside it, through SQLite's own locking.
  lockFd_ = ::open(path.c_str(), O_RDWR | (beside ? 0 : O_CREAT) | O_CLOEXEC, 0644);
  if (lockFd_ < 0) throw std::runtime_error("cannot open the database " + path);
  // LOCK_NB makes a second server fail at once rather than wait. The lock lasts as long as lockFd_
  // stays open.
  if (!beside && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    throw std::runtime_error("the database " + path + " is in use by another deepfall-server");
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    ::close(lockFd_);
    throw std::runtime_error("cannot open the database " + path + ": " + message);
  }
  // The destructor does not run for an object whose constructor throws, so both handles are closed
  // by hand.
  try {
    sqlite3_busy_timeout(db_, 10000);
    exec(db_, "PRAGMA journal_mode=WAL");
    // A commit reaches the disk before `submit` returns.
    exec(db_, "PRAGMA synchronous=FULL");
    durable_ = true;
    exec(db_, "PRAGMA foreign_keys=ON");
    migrate();
  } catch (...) {
    ::close(lockFd_);
    sqlite3_close(db_);
    throw;
  }
}

SqliteStore::~SqliteStore() {
  sqlite3_close(db_);
  ::close(lockFd_);
}

// Brings the file up to the current schema in one transaction, so a failing step leaves the old
// version whole. The write lock is taken before the version is read, so two processes cannot both
// run the same steps.
void SqliteStore::migrate() {
  Transaction t(db_);
  exec(db_, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  long long version = 0;
  {
    Statement q(db_, "SELECT version FROM schema_version");
    if (q.step()) version = q.integer(0);
  }
  const auto& steps = schemaSteps(Dialect::Sqlite);
  if (version > static_cast<long long>(steps.size()))
    throw std::runtime_error("the database " + path_ + " has schema version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(steps.size()));
  // The version counts the steps already run, so it is also the index of the next: at version 1 of
  // 3, steps[1] and steps[2] run.
  for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) exec(db_, steps[i].c_str());
  if (version == 0) {
    Statement(db_, "INSERT INTO schema_version (version) VALUES (?)")
        .bind(1, static_cast<long long>(steps.size()))
        .step();
  } else {
    Statement(db_, "UPDATE schema_version SET version = ?").bind(1, static_cast<long long>(steps.size())).step();
  }
  t.commit();
}

void SqliteStore::syncEveryCommit(bool on) {
  if (on == durable_) return;
  exec(db_, on ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  durable_ = on;
}

// Stores a run, together with its new player and spent ticket if there are any, or nothing at all.
// The write lock is held from the first look-up, so no other writer can add the same hash in
// between.
Submitted SqliteStore::submit(const Submission& s) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(true);
  Transaction t(db_);
  Submitted out;
  {
    Statement q(db_, "SELECT id, player_id FROM runs WHERE content_hash = ?");
    q.bind(1, s.contentHash);
    if (q.step()) {
      out.run = q.integer(0);
      out.owner = q.integer(1);
      // No player is created for a duplicate, so a would-be new player gets 0. `owner` is whoever
      // sent the run first.
      out.player = s.newPlayerName ? 0 : s.player;
      out.duplicate = true;
      return out;  // rolled back: nothing to store
    }
  }
  out.player = s.player;
  if (s.checkTicket) {
    std::optional<TicketRecord> ticket;
    // Seeds are unsigned but the column is signed; the casts keep all 64 bits, so the largest seed
    // is stored as -1 and read back unchanged.
    Statement q(db_, "SELECT id, player_id, seed, issued_at, expires_at, spent FROM tickets WHERE id = ?");
    q.bind(1, s.ticket);
    if (q.step())
      ticket = TicketRecord{q.text(0),    q.integer(1), static_cast<std::uint64_t>(q.integer(2)),
                            q.integer(3), q.integer(4), q.integer(5) != 0};
    // Gets nullopt when no such ticket exists. It runs with mutex_ held and the transaction open,
    // so it must not call back into the store.
    out.refusal = s.checkTicket(ticket);
    if (!out.refusal.empty()) return out;  // rolled back: nothing stored
    Statement(db_, "UPDATE tickets SET spent = 1 WHERE id = ?").bind(1, s.ticket).step();
  }
  // Comes after the ticket check, so a refused submission leaves no player behind.
  if (s.newPlayerName) {
    Statement q(db_, "INSERT INTO players (name, token_hash, created_at) VALUES (?, ?, ?)");
    q.bind(1, *s.newPlayerName).bind(2, s.newTokenHash).bind(3, now()).step();
    out.player = sqlite3_last_insert_rowid(db_);
  }
  Statement q(db_,
              "INSERT INTO runs (player_id, content_hash, replay, status, submitted_at) VALUES (?, ?, ?, 'queued', ?)");
  q.bind(1, out.player).bind(2, s.contentHash).blob(3, s.replay).bind(4, now()).step();
  out.run = sqlite3_last_insert_rowid(db_);
  out.owner = out.player;
  t.commit();
  return out;
}

// Banned players are returned too, with the flag set; nullopt means that the id is unknown.
std::optional<PlayerRecord> SqliteStore::player(long long id) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT id, name, token_hash, banned FROM players WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return PlayerRecord{q.integer(0), q.text(1), q.text(2), q.integer(3) != 0};
}

// Creates the player if a name is given, closes surplus tickets and adds the new one, all in one
// transaction. Returns the player's id.
long long SqliteStore::issueTicket(const TicketRequest& r) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(true);
  Transaction t(db_);
  long long player = r.player;
  if (r.newPlayerName) {
    Statement q(db_, "INSERT INTO players (name, token_hash, created_at) VALUES (?, ?, ?)");
    q.bind(1, *r.newPlayerName).bind(2, r.newTokenHash).bind(3, now()).step();
    player = sqlite3_last_insert_rowid(db_);
  }
  // The oldest of the player's open tickets go, so that a few at most are open at once.
  Statement(db_,
            "UPDATE tickets SET spent = 1 WHERE id IN (SELECT id FROM tickets WHERE player_id = ? AND spent = 0 "
            "ORDER BY issued_at DESC, id LIMIT -1 OFFSET ?)")
      .bind(1, player)
      .bind(2, static_cast<long long>(std::max(0, r.mostOpen - 1)))
      .step();
  Statement(db_, "INSERT INTO tickets (id, player_id, seed, issued_at, expires_at) VALUES (?, ?, ?, ?, ?)")
      .bind(1, r.ticket.id)
      .bind(2, player)
      .bind(3, static_cast<long long>(r.ticket.seed))
      .bind(4, r.ticket.issuedMs)
      .bind(5, r.ticket.expiresMs)
      .step();
  t.commit();
  return player;
}

// Restarts the lease from now. False means that the run is no longer claimed by this instance,
// being finished, released or taken over, so its verification is of no more use.
bool SqliteStore::renew(const std::string& instance, long long run) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(false);
  Transaction t(db_);
  Statement(db_, "UPDATE runs SET claimed_at = ? WHERE id = ? AND status = 'verifying' AND claimed_by = ?")
      .bind(1, now())
      .bind(2, run)
      .bind(3, instance)
      .step();
  const bool ours = sqlite3_changes(db_) > 0;
  t.commit();
  return ours;
}

void SqliteStore::release(const std::string& instance, long long run) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(false);
  Transaction t(db_);
  // The claimed_by condition keeps a late worker from putting back a run that another instance has
  // since claimed.
  Statement(db_,
            "UPDATE runs SET status = 'queued', claimed_by = NULL, claimed_at = NULL WHERE id = ? AND status = "
            "'verifying' AND claimed_by = ?")
      .bind(1, run)
      .bind(2, instance)
      .step();
  t.commit();
}

long long SqliteStore::purgeRejected(std::int64_t beforeSeconds) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(false);
  Transaction t(db_);
  // The column is NOT NULL, so the replay becomes an empty blob. The row and its hash remain, so
  // the same run sent again is still a duplicate. The length test keeps emptied rows from being
  // counted again.
  Statement(db_, "UPDATE runs SET replay = x'' WHERE status = 'rejected' AND finished_at < ? AND length(replay) > 0")
      .bind(1, beforeSeconds)
      .step();
  long long n = sqlite3_changes(db_);
  t.commit();
  return n;
}

// Marks the run as removed and picks the player's best anew from the verified runs left; if there
// are none, the player leaves the board. False means that no such run exists.
bool SqliteStore::removeRun(long long run) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(true);
  Transaction t(db_);
  long long player = 0;
  {
    Statement q(db_, "UPDATE runs SET removed = 1 WHERE id = ? RETURNING player_id");
    q.bind(1, run);
    if (!q.step()) return false;
    player = q.integer(0);
    // Steps to the end: SQLite will not commit while a writing statement is still under way.
    while (q.step()) {
    }
  }
  // The player's best is what is left.
  Statement(db_, "DELETE FROM best WHERE player_id = ?").bind(1, player).step();
  Statement(db_,
            "INSERT INTO best (player_id, score, run_id) SELECT player_id, score, id FROM runs WHERE player_id = ? "
            "AND status = 'verified' AND removed = 0 ORDER BY score DESC, id LIMIT 1")
      .bind(1, player)
      .step();
  t.commit();
  return true;
}

bool SqliteStore::setBanned(long long player, bool banned) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(true);
  Transaction t(db_);
  Statement(db_, "UPDATE players SET banned = ? WHERE id = ?").bind(1, banned ? 1LL : 0LL).bind(2, player).step();
  // SQLite counts matched rows, changed or not, so banning a banned player still gives true; false
  // means an unknown id. The best row stays, so lifting the ban restores the place on the board.
  const bool found = sqlite3_changes(db_) > 0;
  t.commit();
  return found;
}

std::vector<RunOnBoard> SqliteStore::topRuns(int count) {
  // top() locks mutex_ itself, so it has to be called before the lock here. Another write may come
  // between the two.
  std::vector<BoardEntry> entries = top(count, 0);
  std::lock_guard lock(mutex_);
  std::vector<RunOnBoard> out;
  for (BoardEntry& e : entries) {
    Statement q(db_, "SELECT replay FROM runs WHERE id = ?");
    q.bind(1, e.run);
    out.push_back({std::move(e), q.step() ? q.text(0) : std::string()});
  }
  return out;
}

// An unknown id changes nothing and raises no error.
void SqliteStore::renamePlayer(long long id, const std::string& name) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  Statement(db_, "UPDATE players SET name = ? WHERE id = ?").bind(1, name).bind(2, id).step();
  t.commit();
}

void SqliteStore::replaceToken(long long id, const std::string& tokenHash) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(true);  // the old token must not come back after a power cut
  Transaction t(db_);
  Statement(db_, "UPDATE players SET token_hash = ? WHERE id = ?").bind(1, tokenHash).bind(2, id).step();
  t.commit();
}

// Takes the lowest-numbered run that is queued or whose lease has run out. Choosing and marking
// are one statement, so two workers never get the same run from one turn. A commit lost to a power
// cut only means that the run is claimed again.
std::optional<Job> SqliteStore::claim(const std::string& instance, int leaseSeconds) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(false);
  Transaction t(db_);
  Statement q(db_,
              "UPDATE runs SET status = 'verifying', claimed_by = ?, claimed_at = ? WHERE id = ("
              "SELECT id FROM runs WHERE status = 'queued' OR (status = 'verifying' AND claimed_at < ?) "
              "ORDER BY id LIMIT 1) RETURNING id, replay");
  std::int64_t at = now();
  // With a lease of 60 at time 1000, runs claimed before 940 may be taken over; one claimed at
  // exactly 940 may not.
  q.bind(1, instance).bind(2, at).bind(3, at - leaseSeconds);
  if (!q.step()) return std::nullopt;
  Job job{q.integer(0), q.text(1)};
  // Finishes the UPDATE so that the commit can go through.
  while (q.step()) {
  }
  t.commit();
  return job;
}

// Writes the verdict if the instance still holds the run. Every kind other than Verified is stored
// as rejected, so an Interrupted run belongs in release(), not here.
void SqliteStore::finish(const std::string& instance, long long run, const Verdict& v) {
  std::lock_guard lock(mutex_);
  syncEveryCommit(false);
  Transaction t(db_);
  const bool verified = v.kind == Verdict::Kind::Verified;
  {
    Statement q(db_,
                "UPDATE runs SET status = ?, score = ?, frames = ?, reason = ?, diverging_frame = ?, finished_at = ?, "
                "claimed_by = NULL WHERE id = ? AND status = 'verifying' AND claimed_by = ?");
    q.bind(1, verified ? "verified" : "rejected").bind(2, v.score).bind(3, v.frames).bind(4, v.reason);
    q.bind(5, v.divergingFrame).bind(6, now()).bind(7, run).bind(8, instance).step();
  }
  if (sqlite3_changes(db_) == 0) return;  // another instance took it over
  if (verified) {
    // Adds the player's first best or replaces a lower one. A tie leaves the existing row, so the
    // run that was verified first keeps its place.
    Statement q(db_,
                "INSERT INTO best (player_id, score, run_id) SELECT player_id, ?, id FROM runs WHERE id = ? "
                "ON CONFLICT (player_id) DO UPDATE SET score = excluded.score, run_id = excluded.run_id "
                "WHERE excluded.score > best.score");
    q.bind(1, v.score).bind(2, run).step();
  }
  t.commit();
}

// Requeues every run being verified, whichever instance claimed it, without looking at the lease.
// It therefore suits a moment when no worker is playing one.
void SqliteStore::resumeAbandoned() {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  exec(db_, "UPDATE runs SET status = 'queued', claimed_by = NULL, claimed_at = NULL WHERE status = 'verifying'");
  t.commit();
}

namespace {

const char* kRunColumns =
    "SELECT r.id, r.player_id, p.name, r.status, r.score, r.frames, r.reason, r.diverging_frame, "
    "r.submitted_at FROM runs r JOIN players p ON p.id = r.player_id ";

// Reads by position, so the order must match kRunColumns. Before a verdict the score and frames
// are NULL and read as 0; the diverging frame becomes -1, since 0 is a real frame.
RunRecord runRecord(const Statement& q) {
  RunRecord r;
  r.id = q.integer(0);
  r.player = q.integer(1);
  r.name = q.text(2);
  r.status = q.text(3);
  r.score = q.integer(4);
  r.frames = q.integer(5);
  r.reason = q.text(6);
  r.divergingFrame = q.null(7) ? -1 : q.integer(7);
  r.submittedAt = q.integer(8);
  return r;
}

}  // namespace

std::optional<RunRecord> SqliteStore::run(long long id) {
  std::lock_guard lock(mutex_);
  Statement q(db_, (std::string(kRunColumns) + "WHERE r.id = ?").c_str());
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return runRecord(q);
}

// nullopt means no such run; an empty string means a run whose replay purgeRejected has emptied.
std::optional<std::string> SqliteStore::replayOf(long long id) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT replay FROM runs WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return q.text(0);
}

std::vector<RunRecord> SqliteStore::runsOf(long long player, int count, long long offset) {
  std::lock_guard lock(mutex_);
  // Ids grow with each submission, so the newest runs come first.
  Statement q(db_, (std::string(kRunColumns) + "WHERE r.player_id = ? ORDER BY r.id DESC LIMIT ? OFFSET ?").c_str());
  q.bind(1, player).bind(2, static_cast<long long>(count)).bind(3, offset);
  std::vector<RunRecord> out;
  while (q.step()) out.push_back(runRecord(q));
  return out;
}

// Ranks come from the position, not from a stored number: with offset 20 the first row is 21. The
// order must stay the same as in rankOf, or the two would disagree about a player's place.
std::vector<BoardEntry> SqliteStore::board(long long offset, int count) {
  Statement q(db_, (std::string(kBoardColumns) + "ORDER BY b.score DESC, b.run_id ASC LIMIT ? OFFSET ?").c_str());
  q.bind(1, static_cast<long long>(count)).bind(2, offset);
  std::vector<BoardEntry> out;
  while (q.step())
    out.push_back(
        {offset + static_cast<long long>(out.size()) + 1, q.integer(0), q.text(1), q.integer(2), q.integer(3)});
  return out;
}

// One more than the number of entries ahead, where an equal score goes to the lower run id. With
// 900, then 700 by run 4 and 700 by run 9, run 9 has two ahead and ranks third.
long long SqliteStore::rankOf(long long score, long long run) {
  Statement q(db_,
              "SELECT COUNT(*) FROM best b JOIN players p ON p.id = b.player_id WHERE p.banned = 0 AND "
              "(b.score > ? OR (b.score = ? AND b.run_id < ?))");
  q.bind(1, score).bind(2, score).bind(3, run);
  q.step();
  return q.integer(0) + 1;
}

std::vector<BoardEntry> SqliteStore::top(int count, long long offset) {
  std::lock_guard lock(mutex_);
  return board(offset, count);
}

// Up to `count` entries with the player near the middle; empty if the player has no best run or is
// banned.
std::vector<BoardEntry> SqliteStore::around(long long player, int count) {
  std::lock_guard lock(mutex_);
  Statement q(db_, (std::string(kBoardColumns) + "AND b.player_id = ?").c_str());
  q.bind(1, player);
  if (!q.step()) return {};
  long long rank = rankOf(q.integer(2), q.integer(3));
  Statement total(db_, "SELECT COUNT(*) FROM best b JOIN players p ON p.id = b.player_id WHERE p.banned = 0");
  total.step();
  // The window is held within both ends. With count 10 and 100 entries, rank 50 starts at 45, rank
  // 98 at 91 instead of 93, and rank 2 at 1. The outer max also covers a board shorter than
  // `count`.
  long long first = std::max(1LL, std::min(rank - count / 2, total.integer(0) - count + 1));
  return board(first - 1, count);
}

std::optional<BoardEntry> SqliteStore::best(long long player) {
  std::lock_guard lock(mutex_);
  Statement q(db_, (std::string(kBoardColumns) + "AND b.player_id = ?").c_str());
  q.bind(1, player);
  if (!q.step()) return std::nullopt;
  // The rank is 0 only until the next line works it out.
  BoardEntry e{0, q.integer(0), q.text(1), q.integer(2), q.integer(3)};
  e.rank = rankOf(e.score, e.run);
  return e;
}

StoreCounts SqliteStore::counts() {
  std::lock_guard lock(mutex_);
  StoreCounts c;
  // A status that no run has yields no row, so its field keeps its initial value.
  Statement q(db_, "SELECT status, COUNT(*) FROM runs GROUP BY status");
  while (q.step()) {
    std::string status = q.text(0);
    long long n = q.integer(1);
    if (status == "queued") c.queued = n;
    if (status == "verifying") c.verifying = n;
    if (status == "verified") c.verified = n;
    if (status == "rejected") c.rejected = n;
  }
  Statement p(db_, "SELECT COUNT(*) FROM players");
  p.step();
  c.players = p.integer(0);
  return c;
}

long long SqliteStore::waiting() {
  std::lock_guard lock(mutex_);
  // The condition matches that of the partial index runs_waiting, so SQLite can count from it
  // without going through finished runs.
  Statement q(db_, "SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')");
  q.step();
  return q.integer(0);
}

// Returns "" when the store can serve, else the reason. The file and disk checks need no lock, as
// they do not use the connection.
std::string SqliteStore::ready() {
  // The file served is still the one at its path (not deleted or replaced under the server).
  struct stat there {
  }, held{};
  // lockFd_ still refers to the file opened at the start, even if that was deleted or replaced; a
  // different inode or device at the path gives it away.
  if (::stat(path_.c_str(), &there) != 0 || ::fstat(lockFd_, &held) != 0 || there.st_ino != held.st_ino ||
      there.st_dev != held.st_dev)
    return "the database " + path_ + " is no longer there";
  // A write-ahead log may reuse its own space on a full disk, so a write alone would not tell.
  struct statvfs disk {};
  if (::fstatvfs(lockFd_, &disk) == 0) {
    // Blocks open to ordinary processes times the block size: 1000 blocks of 4096 bytes are
    // 4096000 bytes. If fstatvfs fails, this check is skipped and the write below decides.
    auto free = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
    if (free < kLeastFreeBytes)
      return "the disk of " + path_ + " has " + std::to_string(free) + " bytes free, less than " +
             std::to_string(kLeastFreeBytes);
  }
  try {
    std::lock_guard lock(mutex_);
    // A full sync makes the test write reach the disk. It rewrites the single row with id 1, so
    // the table does not grow.
    syncEveryCommit(true);
    Transaction t(db_);
    Statement(db_, "INSERT INTO readiness (id, at) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET at = excluded.at")
        .bind(1, static_cast<long long>(now()))
        .step();
    t.commit();
  } catch (const std::exception& e) {
    return std::string("the database takes no write: ") + e.what();
  }
  return "";
}

}  // namespace deepfall::server
