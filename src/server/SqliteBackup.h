#pragma once

#include <string>

namespace deepfall::server {

// Copies the SQLite board `db` to `to` while a server may be using it (SQLite's online backup,
// a page at a time between the server's writes), checks the copy, and only then puts it at `to`:
// a backup that fails leaves whatever was there. Returns "" or what went wrong.
std::string backupSqlite(const std::string& db, const std::string& to);

}  // namespace deepfall::server
