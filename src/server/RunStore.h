#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/RunVerifier.h"

namespace deepfall::server {

struct PlayerRecord {
  long long id = 0;
  std::string name;
  std::string tokenHash;  // SHA-256 of the player's token; the token itself is never stored
  bool banned = false;    // by an operator: the player's runs are off the board
};

// A ticket the board gave a player for one run.
struct TicketRecord {
  std::string id;
  long long player = 0;
  std::uint64_t seed = 0;
  std::int64_t issuedMs = 0, expiresMs = 0;  // Unix milliseconds
  bool spent = false;                        // a run used it, or a newer ticket took its place
};

// A ticket to be issued: to a known player, or to a new one when `newPlayerName` is set.
struct TicketRequest {
  long long player = 0;
  std::optional<std::string> newPlayerName;
  std::string newTokenHash;
  TicketRecord ticket;
  int mostOpen = 3;  // a player's open tickets beyond this many are spent, the oldest first
};

// A run as the board keeps it.
struct RunRecord {
  long long id = 0;
  long long player = 0;
  std::string name;    // the player's display name
  std::string status;  // "queued", "verifying", "verified", "rejected"
  long long score = 0, frames = 0;
  std::string reason;
  long long divergingFrame = -1;
  std::int64_t submittedAt = 0;  // Unix seconds
};

// One line of the board: a player's best verified run.
struct BoardEntry {
  long long rank = 0;
  long long player = 0;
  std::string name;
  long long score = 0;
  long long run = 0;
};

// A submission to be stored: by a known player, or by a new one when `newPlayerName` is set.
struct Submission {
  long long player = 0;
  std::optional<std::string> newPlayerName;
  std::string newTokenHash;
  std::string contentHash;
  std::string_view replay;
  // The run's ticket, looked at in the same transaction as the run is stored: `checkTicket` gets
  // it (nothing when the board never issued it) and returns "" to accept or why it refuses.
  std::string ticket;
  std::function<std::string(const std::optional<TicketRecord>&)> checkTicket;
};

struct Submitted {
  long long run = 0;
  long long player = 0;    // the submitter (new or known)
  bool duplicate = false;  // the same replay was already stored: `run` is that one
  long long owner = 0;     // who submitted it first
  std::string refusal;     // the ticket's check refused it: nothing was stored
};

// A player's run on the board, for an operator.
struct RunOnBoard {
  BoardEntry entry;
  std::string replay;
};

// The next run for a verification worker.
struct Job {
  long long run = 0;
  std::string replay;
};

struct StoreCounts {
  long long queued = 0, verifying = 0, verified = 0, rejected = 0, players = 0;
};

// Where the board keeps players and runs. Every write is committed before the call returns.
// Safe to call from many threads; several server instances may share a PostgreSQL store.
class RunStore {
 public:
  virtual ~RunStore() = default;

  // Stores a submitted run (and its new player). A replay stored before is not stored again,
  // and then no new player is made either.
  virtual Submitted submit(const Submission& s) = 0;
  virtual std::optional<PlayerRecord> player(long long id) = 0;
  // Issues a ticket (and its new player); returns the player's id.
  virtual long long issueTicket(const TicketRequest& request) = 0;
  virtual void renamePlayer(long long id, const std::string& name) = 0;
  // The player's token is now the one whose hash is given; the old one no longer works.
  virtual void replaceToken(long long id, const std::string& tokenHash) = 0;

  // Hands the oldest waiting run to `instance`: a queued one, or one whose verification by an
  // instance has lasted longer than `leaseSeconds` (that instance died).
  virtual std::optional<Job> claim(const std::string& instance, int leaseSeconds) = 0;
  // Records what verification found; ranks a verified run when it is the player's best. Does
  // nothing when the run is no longer this instance's.
  virtual void finish(const std::string& instance, long long run, const Verdict& verdict) = 0;
  // Renews `instance`'s lease on a run it verifies; false when the run is no longer its own.
  virtual bool renew(const std::string& instance, long long run) = 0;
  // Gives a run that `instance` did not finish back to the queue.
  virtual void release(const std::string& instance, long long run) = 0;
  // Deletes the replays of runs rejected before `beforeSeconds` (Unix); returns how many.
  virtual long long purgeRejected(std::int64_t beforeSeconds) = 0;

  // An operator's moderation. Removing a run takes it off the board (the player's next best
  // verified run counts instead); a banned player's runs are off the board until unbanned.
  // Both return false when there is no such run or player.
  virtual bool removeRun(long long run) = 0;
  virtual bool setBanned(long long player, bool banned) = 0;
  // The board's best runs with their replays.
  virtual std::vector<RunOnBoard> topRuns(int count) = 0;
  // Puts the runs that this store's previous server left half-verified back in the queue, where
  // nothing else can be verifying them (one server per SQLite file).
  virtual void resumeAbandoned() = 0;

  virtual std::optional<RunRecord> run(long long id) = 0;
  // The replay of run `id` as it was submitted, or nothing for no such run.
  virtual std::optional<std::string> replayOf(long long id) = 0;
  // `count` entries of the board from rank `offset` + 1 on.
  virtual std::vector<BoardEntry> top(int count, long long offset) = 0;
  // The player's runs, newest first, skipping the `offset` newest.
  virtual std::vector<RunRecord> runsOf(long long player, int count, long long offset) = 0;
  // About `count` entries centred on the player's, or none when the player has no verified run.
  virtual std::vector<BoardEntry> around(long long player, int count) = 0;
  virtual std::optional<BoardEntry> best(long long player) = 0;
  // Counts every run: for operators and tests, not for anything asked often.
  virtual StoreCounts counts() = 0;
  // Runs queued or being verified (read from the queue's own index, cheap).
  virtual long long waiting() = 0;
  // "" when the store can take a write now, otherwise why not (a full disk, a lost database).
  // Costs one tiny write, never a scan of the runs.
  virtual std::string ready() = 0;
};

// Opens (creating or migrating its schema) the store named by `--db`: a PostgreSQL connection
// URI ("postgresql://..." or "postgres://..."), otherwise a SQLite file path. `beside`: an
// operator's command, which works on a SQLite file while its server runs.
// Throws std::runtime_error with a one-line message when it cannot.
std::unique_ptr<RunStore> openStore(const std::string& db, bool beside = false);

bool isPostgresUri(std::string_view db);

}  // namespace deepfall::server
