#include "server/Schema.h"

namespace deepfall::server {

namespace {

// One schema for both databases; only the names of a few types differ.
std::vector<std::string> steps(const std::string& id, const std::string& bytes) {
  return {
      // 1: players, runs (with their replays, so that any run can be checked again) and each
      // player's best verified run, which is what the board ranks.
      "CREATE TABLE players (id " + id +
          ", name TEXT NOT NULL, token_hash TEXT NOT NULL, created_at BIGINT NOT NULL);"
          "CREATE TABLE runs (id " +
          id + ", player_id BIGINT NOT NULL REFERENCES players (id), content_hash TEXT NOT NULL UNIQUE, replay " +
          bytes +
          " NOT NULL, status TEXT NOT NULL, score BIGINT, frames BIGINT, reason TEXT, diverging_frame BIGINT, "
          "submitted_at BIGINT NOT NULL, claimed_by TEXT, claimed_at BIGINT, finished_at BIGINT);"
          "CREATE INDEX runs_waiting ON runs (id) WHERE status IN ('queued', 'verifying');"
          "CREATE INDEX runs_player ON runs (player_id);"
          "CREATE TABLE best (player_id BIGINT PRIMARY KEY REFERENCES players (id), score BIGINT NOT NULL, "
          "run_id BIGINT NOT NULL);"
          "CREATE INDEX best_rank ON best (score DESC, run_id);",
      // 2: one row that readiness checks rewrite, to learn whether the store takes a write.
      "CREATE TABLE readiness (id INTEGER PRIMARY KEY, at BIGINT NOT NULL);",
      // 3: the tickets that runs are played on, one run each; an operator's bans and removals.
      "CREATE TABLE tickets (id TEXT PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players (id), seed BIGINT "
      "NOT NULL, issued_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, spent BIGINT NOT NULL DEFAULT 0);"
      "CREATE INDEX tickets_open ON tickets (player_id, issued_at) WHERE spent = 0;"
      "ALTER TABLE players ADD COLUMN banned BIGINT NOT NULL DEFAULT 0;"
      "ALTER TABLE runs ADD COLUMN removed BIGINT NOT NULL DEFAULT 0;"
      "CREATE INDEX runs_rejected ON runs (finished_at) WHERE status = 'rejected';",
  };
}

}  // namespace

const std::vector<std::string>& schemaSteps(Dialect dialect) {
  static const std::vector<std::string> sqlite = steps("INTEGER PRIMARY KEY", "BLOB");
  static const std::vector<std::string> postgres = steps("BIGSERIAL PRIMARY KEY", "BYTEA");
  return dialect == Dialect::Sqlite ? sqlite : postgres;
}

}  // namespace deepfall::server
