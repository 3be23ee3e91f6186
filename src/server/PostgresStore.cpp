/*
 * Keeps players, tickets, runs and each player's best run in PostgreSQL, and uses the runs table
 * as the job queue of the verifying instances. The methods go through with(), which lends a
 * connection from the idle list or opens one, and work in a transaction that rolls back unless it
 * is committed. A run goes from queued to verifying by claim(), is kept by renew() or returned by
 * release(), and ends in finish(), which also raises the player's row in `best`. The board, ranks
 * and neighbours are read from `best` with banned players filtered out.
 */
#include "server/PostgresStore.h"

#include <algorithm>
#include <ctime>
#include <pqxx/pqxx>
#include <stdexcept>

#include "server/Schema.h"

namespace deepfall::server {

namespace {

// Seconds since the epoch, for the times of players, runs and leases. Ticket times are in
// milliseconds and come from the caller, so the two must not be compared.
std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Any number that fits: a key of our own for the lock that lets one instance migrate at a time.
constexpr long long kMigrationLock = 0x64656570;

// The board: each player's best run, banned players left out.
const char* kBoardColumns =
    "SELECT b.player_id, p.name, b.score, b.run_id FROM best b JOIN players p ON p.id = b.player_id "
    "WHERE p.banned = 0 ";

// Equal scores go to the lower run id, the one stored earlier. Ranks are counted from the page's
// place, not read from the database: with offset 20 the first row gets 20 + 0 + 1 = 21.
std::vector<BoardEntry> board(pqxx::work& w, long long offset, int count) {
  pqxx::result r = w.exec_params(std::string(kBoardColumns) + "ORDER BY b.score DESC, b.run_id ASC LIMIT $1 OFFSET $2",
                                 count, offset);
  std::vector<BoardEntry> out;
  for (const auto& row : r)
    out.push_back({offset + static_cast<long long>(out.size()) + 1, row[0].as<long long>(), row[1].as<std::string>(),
                   row[2].as<long long>(), row[3].as<long long>()});
  return out;
}

// One more than the number of entries ahead, in the order board() sorts by; the two have to change
// together or a player's rank would not match the page. For score 500 and run 7, the entries 600
// by run 9 and 500 by run 3 are ahead and 500 by run 8 is not, which gives rank 3.
long long rankOf(pqxx::work& w, long long score, long long run) {
  return w.exec_params1(
              "SELECT COUNT(*) FROM best b JOIN players p ON p.id = b.player_id WHERE p.banned = 0 AND "
              "(b.score > $1 OR (b.score = $1 AND b.run_id < $2))",
              score, run)[0]
             .as<long long>() +
         1;
}

}  // namespace

// Defined here so that the class needs only its name and pqxx stays out of the header.
struct PostgresStore::Connection {
  explicit Connection(const std::string& uri) : c(uri) {}
  pqxx::connection c;
};

// The schema is brought up to date before the object exists, so a store that was constructed has
// the tables its queries need. A failure is thrown again with its line breaks removed, to fit in
// one line of a log.
PostgresStore::PostgresStore(std::string uri) : uri_(std::move(uri)) {
  try {
    migrate();
  } catch (const std::exception& e) {
    std::string what = e.what();
    what.erase(std::remove(what.begin(), what.end(), '\n'), what.end());
    throw std::runtime_error("cannot use the database: " + what);
  }
}

// Defaulted here, where Connection is complete, because destroying the idle connections needs its
// full type.
PostgresStore::~PostgresStore() = default;

// Takes the connection returned last. When none is idle a new one is opened after the lock is
// released, so a slow connect does not hold up other threads. No limit is set here: there are as
// many connections as calls at the same time.
std::unique_ptr<PostgresStore::Connection> PostgresStore::take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
  }
  return std::make_unique<Connection>(uri_);
}

void PostgresStore::giveBack(std::unique_ptr<Connection> c) {
  // A closed connection is dropped instead of being lent again; it is destroyed with `c`.
  if (!c->c.is_open()) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(c));
}

// Runs `work` on a borrowed connection and returns its result. The transaction lives inside
// `work`, so it has ended before the connection is given back. The return type is deduced, so this
// definition has to stand above the methods that use it.
template <class Work>
auto PostgresStore::with(Work&& work) {
  auto c = take();
  try {
    // A void result cannot be held in a variable while the connection is returned, hence the two
    // branches.
    if constexpr (std::is_void_v<decltype(work(c->c))>) {
      work(c->c);
      giveBack(std::move(c));
    } else {
      auto result = work(c->c);
      giveBack(std::move(c));
      return result;
    }
  } catch (const pqxx::broken_connection&) {
    throw;  // the connection goes with the exception
  } catch (...) {
    // Other errors, such as a failed statement, leave the connection usable once its transaction
    // has rolled back.
    giveBack(std::move(c));
    throw;
  }
}

void PostgresStore::migrate() {
  with([](pqxx::connection& c) {
    pqxx::work w(c);
    // Taken before the table is looked at, so a second instance waits here and then reads the
    // version the first one wrote. The lock ends with the transaction, also when a step throws.
    w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    pqxx::result r = w.exec("SELECT version FROM schema_version");
    long long version = r.empty() ? 0 : r[0][0].as<long long>();
    const auto& steps = schemaSteps(Dialect::Postgres);
    const auto known = static_cast<long long>(steps.size());
    if (version > known)
      throw std::runtime_error("the database has schema version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(known));
    // The version is the number of steps applied. At version 3 with 5 steps known, steps[3] and
    // steps[4] run and 5 is recorded. Steps may therefore only be added at the end: one inserted
    // earlier would be skipped by databases already past it. Steps and version commit together, so
    // a failure leaves the old schema with the old version.
    for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) w.exec(steps[i]);
    // The table holds a single row, inserted the first time and updated after that.
    if (r.empty())
      w.exec_params("INSERT INTO schema_version (version) VALUES ($1)", known);
    else
      w.exec_params("UPDATE schema_version SET version = $1", known);
    w.commit();
  });
}

Submitted PostgresStore::submit(const Submission& s) {
  return with([&](pqxx::connection& c) {
    Submitted out;
    {
      // This transaction gets a block of its own because a connection carries one at a time; it
      // has to be gone before the lookup below opens the next.
      pqxx::work w(c);
      out.player = s.player;
      if (s.newPlayerName)
        out.player =
            w.exec_params1("INSERT INTO players (name, token_hash, created_at) VALUES ($1, $2, $3) RETURNING id",
                           *s.newPlayerName, s.newTokenHash, now())[0]
                .as<long long>();
      if (s.checkTicket) {
        // Locked until the transaction ends, so that two instances never spend one ticket twice.
        pqxx::result t = w.exec_params(
            "SELECT id, player_id, seed, issued_at, expires_at, spent FROM tickets WHERE id = $1 FOR UPDATE", s.ticket);
        std::optional<TicketRecord> ticket;
        if (!t.empty())
          ticket = TicketRecord{t[0][0].as<std::string>(),
                                t[0][1].as<long long>(),
                                static_cast<std::uint64_t>(t[0][2].as<long long>()),
                                t[0][3].as<std::int64_t>(),
                                t[0][4].as<std::int64_t>(),
                                t[0][5].as<long long>() != 0};
        // A copy of a run already stored is a duplicate, whatever its ticket says now.
        if (w.exec_params("SELECT 1 FROM runs WHERE content_hash = $1", s.contentHash).empty()) {
          // Called with nothing when the ticket does not exist. The ticket's row stays locked
          // meanwhile, so the check should be short.
          out.refusal = s.checkTicket(ticket);
          if (!out.refusal.empty()) return out;  // rolled back: nothing stored
          // Spending the ticket and storing the run are one transaction: if the insert below finds
          // the run already stored, the rollback leaves the ticket unspent.
          w.exec_params("UPDATE tickets SET spent = 1 WHERE id = $1", s.ticket);
        }
      }
      // A replay stored before (perhaps a moment ago by another instance) is not stored twice.
      pqxx::result r = w.exec_params(
          "INSERT INTO runs (player_id, content_hash, replay, status, submitted_at) VALUES ($1, $2, $3, 'queued', $4) "
          "ON CONFLICT (content_hash) DO NOTHING RETURNING id",
          out.player, s.contentHash, pqxx::binarystring(static_cast<const void*>(s.replay.data()), s.replay.size()),
          now());
      // RETURNING gives a row only when the insert took place; an empty result means that the hash
      // is already there.
      if (!r.empty()) {
        out.run = r[0][0].as<long long>();
        out.owner = out.player;
        w.commit();
        return out;
      }
    }  // rolled back, with its new player
    // When another instance was inserting the same hash, the insert above waited for it to end, so
    // its run is committed and visible to this new transaction.
    pqxx::work w(c);
    pqxx::row row = w.exec_params1("SELECT id, player_id FROM runs WHERE content_hash = $1", s.contentHash);
    out.run = row[0].as<long long>();
    out.owner = row[1].as<long long>();
    // A new player's row went with the rollback, so there is no id to report and 0 stands in.
    out.player = s.newPlayerName ? 0 : s.player;
    out.duplicate = true;
    return out;
  });
}

std::optional<PlayerRecord> PostgresStore::player(long long id) {
  return with([&](pqxx::connection& c) -> std::optional<PlayerRecord> {
    pqxx::work w(c);
    pqxx::result r = w.exec_params("SELECT id, name, token_hash, banned FROM players WHERE id = $1", id);
    if (r.empty()) return std::nullopt;
    return PlayerRecord{r[0][0].as<long long>(), r[0][1].as<std::string>(), r[0][2].as<std::string>(),
                        r[0][3].as<long long>() != 0};
  });
}

// Creates the player if asked, closes older tickets and adds the new one in one transaction, so a
// new player never exists without its ticket. With mostOpen 4 the newest three open tickets stay,
// any older ones are marked spent, and the new ticket makes four.
long long PostgresStore::issueTicket(const TicketRequest& r) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    long long player = r.player;
    if (r.newPlayerName)
      player = w.exec_params1("INSERT INTO players (name, token_hash, created_at) VALUES ($1, $2, $3) RETURNING id",
                              *r.newPlayerName, r.newTokenHash, now())[0]
                   .as<long long>();
    // The oldest of the player's open tickets go, so that a few at most are open at once.
    w.exec_params(
        "UPDATE tickets SET spent = 1 WHERE id IN (SELECT id FROM tickets WHERE player_id = $1 AND spent = 0 "
        "ORDER BY issued_at DESC, id OFFSET $2)",
        player, std::max(0, r.mostOpen - 1));
    // The seed is stored as a signed number, and submit() casts it back to the same unsigned
    // value.
    w.exec_params("INSERT INTO tickets (id, player_id, seed, issued_at, expires_at) VALUES ($1, $2, $3, $4, $5)",
                  r.ticket.id, player, static_cast<long long>(r.ticket.seed), r.ticket.issuedMs, r.ticket.expiresMs);
    w.commit();
    return player;
  });
}

// Moves the claim's time forward, which keeps claim() from handing the run to another instance.
// False means that this instance no longer holds the run.
bool PostgresStore::renew(const std::string& instance, long long run) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    pqxx::result r =
        w.exec_params("UPDATE runs SET claimed_at = $1 WHERE id = $2 AND status = 'verifying' AND claimed_by = $3",
                      now(), run, instance);
    w.commit();
    return r.affected_rows() > 0;
  });
}

// Puts a run back in the queue at once, without waiting for the lease to run out. A run that
// another instance has taken over is left alone.
void PostgresStore::release(const std::string& instance, long long run) {
  with([&](pqxx::connection& c) {
    pqxx::work w(c);
    w.exec_params(
        "UPDATE runs SET status = 'queued', claimed_by = NULL, claimed_at = NULL WHERE id = $1 AND status = "
        "'verifying' AND claimed_by = $2",
        run, instance);
    w.commit();
  });
}

// Empties the replay but keeps the row, so the run's status stays readable and its hash still
// marks a later copy as a duplicate. Replays already emptied are passed over and not counted in
// the result.
long long PostgresStore::purgeRejected(std::int64_t beforeSeconds) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    pqxx::result r = w.exec_params(
        "UPDATE runs SET replay = ''::bytea WHERE status = 'rejected' AND finished_at < $1 AND length(replay) > 0",
        beforeSeconds);
    w.commit();
    return static_cast<long long>(r.affected_rows());
  });
}

// The run is marked, not deleted, so the same replay sent again is still a duplicate. The player's
// best is rebuilt in the same transaction, and a player with no verified run left drops off the
// board. False when there is no such run.
bool PostgresStore::removeRun(long long run) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    pqxx::result r = w.exec_params("UPDATE runs SET removed = 1 WHERE id = $1 RETURNING player_id", run);
    if (r.empty()) return false;
    long long player = r[0][0].as<long long>();
    // The player's best is what is left.
    w.exec_params("DELETE FROM best WHERE player_id = $1", player);
    w.exec_params(
        "INSERT INTO best (player_id, score, run_id) SELECT player_id, score, id FROM runs WHERE player_id = $1 "
        "AND status = 'verified' AND removed = 0 ORDER BY score DESC, id LIMIT 1",
        player);
    w.commit();
    return true;
  });
}

// Changes only the flag. The player's row in `best` stays, so lifting a ban puts the player back
// without any recomputing.
bool PostgresStore::setBanned(long long player, bool banned) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    pqxx::result r = w.exec_params("UPDATE players SET banned = $1 WHERE id = $2", banned ? 1LL : 0LL, player);
    w.commit();
    return r.affected_rows() > 0;
  });
}

std::vector<RunOnBoard> PostgresStore::topRuns(int count) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    std::vector<RunOnBoard> out;
    for (BoardEntry& e : board(w, 0, count)) {
      // The replay is fetched while e.run can still be read, before the entry is moved into the
      // result.
      pqxx::result r = w.exec_params("SELECT replay FROM runs WHERE id = $1", e.run);
      out.push_back({std::move(e), r.empty() ? std::string() : pqxx::binarystring(r[0][0]).str()});
    }
    return out;
  });
}

void PostgresStore::renamePlayer(long long id, const std::string& name) {
  with([&](pqxx::connection& c) {
    pqxx::work w(c);
    w.exec_params("UPDATE players SET name = $1 WHERE id = $2", name, id);
    w.commit();
  });
}

void PostgresStore::replaceToken(long long id, const std::string& tokenHash) {
  with([&](pqxx::connection& c) {
    pqxx::work w(c);
    w.exec_params("UPDATE players SET token_hash = $1 WHERE id = $2", tokenHash, id);
    w.commit();
  });
}

std::optional<Job> PostgresStore::claim(const std::string& instance, int leaseSeconds) {
  return with([&](pqxx::connection& c) -> std::optional<Job> {
    pqxx::work w(c);
    std::int64_t at = now();
    // Takes the lowest id that is queued or whose lease has run out: at time 1000 with a lease of
    // 60, a claim made before 940 is open again. SKIP LOCKED passes over a row another instance is
    // claiming at this moment, so the two get different runs instead of waiting for each other.
    pqxx::result r = w.exec_params(
        "UPDATE runs SET status = 'verifying', claimed_by = $1, claimed_at = $2 WHERE id = ("
        "SELECT id FROM runs WHERE status = 'queued' OR (status = 'verifying' AND claimed_at < $3) "
        "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, replay",
        instance, at, at - leaseSeconds);
    if (r.empty()) return std::nullopt;
    Job job{r[0][0].as<long long>(), pqxx::binarystring(r[0][1]).str()};
    w.commit();
    return job;
  });
}

void PostgresStore::finish(const std::string& instance, long long run, const Verdict& v) {
  with([&](pqxx::connection& c) {
    pqxx::work w(c);
    const bool verified = v.kind == Verdict::Kind::Verified;
    // The conditions make the verdict count only while this instance holds the run. A worker that
    // was too slow changes nothing, and the run ends with the verdict of whoever took it over.
    pqxx::result r = w.exec_params(
        "UPDATE runs SET status = $1, score = $2, frames = $3, reason = $4, diverging_frame = $5, finished_at = $6, "
        "claimed_by = NULL WHERE id = $7 AND status = 'verifying' AND claimed_by = $8",
        verified ? "verified" : "rejected", v.score, v.frames, v.reason, v.divergingFrame, now(), run, instance);
    if (r.affected_rows() == 0) return;  // another instance took it over
    // The first verified run creates the player's row in `best`; a later one replaces it only with
    // a higher score, so on a tie the existing best stays.
    if (verified)
      w.exec_params(
          "INSERT INTO best (player_id, score, run_id) SELECT player_id, $1, id FROM runs WHERE id = $2 "
          "ON CONFLICT (player_id) DO UPDATE SET score = excluded.score, run_id = excluded.run_id "
          "WHERE excluded.score > best.score",
          v.score, run);
    w.commit();
  });
}

namespace {

// runRecord() reads these columns by position, so the order here and its indexes have to change
// together.
const char* kRunColumns =
    "SELECT r.id, r.player_id, p.name, r.status, r.score, r.frames, r.reason, r.diverging_frame, r.submitted_at "
    "FROM runs r JOIN players p ON p.id = r.player_id ";

RunRecord runRecord(const pqxx::row& row) {
  RunRecord out;
  out.id = row[0].as<long long>();
  out.player = row[1].as<long long>();
  out.name = row[2].as<std::string>();
  out.status = row[3].as<std::string>();
  // The columns of a verdict may be NULL for a run that has none yet; they become 0, an empty
  // reason, and -1 for no diverging frame.
  out.score = row[4].is_null() ? 0 : row[4].as<long long>();
  out.frames = row[5].is_null() ? 0 : row[5].as<long long>();
  out.reason = row[6].is_null() ? "" : row[6].as<std::string>();
  out.divergingFrame = row[7].is_null() ? -1 : row[7].as<long long>();
  out.submittedAt = row[8].as<long long>();
  return out;
}

}  // namespace

std::optional<RunRecord> PostgresStore::run(long long id) {
  return with([&](pqxx::connection& c) -> std::optional<RunRecord> {
    pqxx::work w(c);
    pqxx::result r = w.exec_params(std::string(kRunColumns) + "WHERE r.id = $1", id);
    if (r.empty()) return std::nullopt;
    return runRecord(r[0]);
  });
}

// Nothing for an unknown run, but an empty string for a rejected run whose replay purgeRejected()
// has emptied.
std::optional<std::string> PostgresStore::replayOf(long long id) {
  return with([&](pqxx::connection& c) -> std::optional<std::string> {
    pqxx::work w(c);
    pqxx::result r = w.exec_params("SELECT replay FROM runs WHERE id = $1", id);
    if (r.empty()) return std::nullopt;
    return pqxx::binarystring(r[0][0]).str();
  });
}

// Newest first, taking the highest id as the newest. Runs of any status are listed, and an offset
// past the end gives an empty list.
std::vector<RunRecord> PostgresStore::runsOf(long long player, int count, long long offset) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    std::vector<RunRecord> out;
    for (const auto& row :
         w.exec_params(std::string(kRunColumns) + "WHERE r.player_id = $1 ORDER BY r.id DESC LIMIT $2 OFFSET $3",
                       player, count, offset))
      out.push_back(runRecord(row));
    return out;
  });
}

std::vector<BoardEntry> PostgresStore::top(int count, long long offset) {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    return board(w, offset, count);
  });
}

std::vector<BoardEntry> PostgresStore::around(long long player, int count) {
  return with([&](pqxx::connection& c) -> std::vector<BoardEntry> {
    pqxx::work w(c);
    pqxx::result r = w.exec_params(std::string(kBoardColumns) + "AND b.player_id = $1", player);
    // The player has no verified best or is banned, so there is no place to show neighbours of.
    if (r.empty()) return {};
    long long rank = rankOf(w, r[0][2].as<long long>(), r[0][3].as<long long>());
    long long total = w.exec1("SELECT COUNT(*) FROM best b JOIN players p ON p.id = b.player_id WHERE p.banned = 0")[0]
                          .as<long long>();
    // Centres the page on the player and moves it inward at either end. With count 10 and 200
    // entries, rank 50 starts at 45, rank 3 at 1 instead of -2, and rank 199 at 191 so that the
    // page is still full. With fewer entries than count it starts at 1.
    long long first = std::max(1LL, std::min(rank - count / 2, total - count + 1));
    return board(w, first - 1, count);
  });
}

std::optional<BoardEntry> PostgresStore::best(long long player) {
  return with([&](pqxx::connection& c) -> std::optional<BoardEntry> {
    pqxx::work w(c);
    pqxx::result r = w.exec_params(std::string(kBoardColumns) + "AND b.player_id = $1", player);
    if (r.empty()) return std::nullopt;
    // The rank is 0 only until the next statement computes it from the score and run just read.
    BoardEntry e{0, r[0][0].as<long long>(), r[0][1].as<std::string>(), r[0][2].as<long long>(),
                 r[0][3].as<long long>()};
    e.rank = rankOf(w, e.score, e.run);
    return e;
  });
}

StoreCounts PostgresStore::counts() {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    StoreCounts out;
    // A status that no run has yields no row, so its count keeps the value StoreCounts starts
    // with.
    for (const auto& row : w.exec("SELECT status, COUNT(*) FROM runs GROUP BY status")) {
      std::string status = row[0].as<std::string>();
      long long n = row[1].as<long long>();
      if (status == "queued") out.queued = n;
      if (status == "verifying") out.verifying = n;
      if (status == "verified") out.verified = n;
      if (status == "rejected") out.rejected = n;
    }
    out.players = w.exec1("SELECT COUNT(*) FROM players")[0].as<long long>();
    return out;
  });
}

// Counts only the runs without a verdict, including those being verified; the metrics ask for it
// on each scrape.
long long PostgresStore::waiting() {
  return with([&](pqxx::connection& c) {
    pqxx::work w(c);
    return w.exec1("SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')")[0].as<long long>();
  });
}

// Makes a real write, so a database that answers reads but refuses writes is reported as not
// ready. The same row is updated each time, so the table does not grow. A failure to connect is
// caught here too and comes back as text.
std::string PostgresStore::ready() {
  try {
    with([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_params("INSERT INTO readiness (id, at) VALUES (1, $1) ON CONFLICT (id) DO UPDATE SET at = excluded.at",
                    now());
      w.commit();
    });
    return "";
  } catch (const std::exception& e) {
    std::string what = e.what();
    what.erase(std::remove(what.begin(), what.end(), '\n'), what.end());
    return "the database takes no write: " + what;
  }
}

}  // namespace deepfall::server
