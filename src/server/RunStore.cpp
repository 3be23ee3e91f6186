/*
 * Chooses the store by a case-sensitive prefix alone: any other string is opened as a SQLite path,
 * and `beside` matters only there.
 */
#include "server/RunStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace deepfall::server {

bool isPostgresUri(std::string_view db) { return db.starts_with("postgresql://") || db.starts_with("postgres://"); }

std::unique_ptr<RunStore> openStore(const std::string& db, bool beside) {
  if (isPostgresUri(db)) return std::make_unique<PostgresStore>(db);
  return std::make_unique<SqliteStore>(db, beside);
}

}  // namespace deepfall::server
