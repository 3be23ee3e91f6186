/*
 * Runs a private PostgreSQL server in a folder under /tmp for as long as the object lives. The
 * constructor calls initdb, then pg_ctl, through `run`, where an empty string means success; the
 * first failure stays in `why_` and ends the setup. `freshDatabase` connects through the socket in
 * that folder, so it needs a started cluster.
 */
#include "PostgresCluster.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>

namespace deepfall::server::test {

namespace fs = std::filesystem;

namespace {
const char* kBin = "/usr/lib/postgresql/15/bin";
}

std::string PostgresCluster::run(const std::string& command) {
  std::string full = asUser_ + command + " >>" + dir_ + "/setup.log 2>&1";
  int raw = std::system(full.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? "" : "\"" + command + "\" failed (see " + dir_ + "/setup.log)";
}

PostgresCluster::PostgresCluster() {
  if (!fs::exists(fs::path(kBin) / "initdb") || !fs::exists(fs::path(kBin) / "pg_ctl")) {
    why_ = std::string("PostgreSQL 15 is not installed (no ") + kBin + "/initdb); scripts/setup installs it";
    return;
  }
  // A short path: the socket's name must fit in a unix socket address.
  dir_ = "/tmp/dfpg-" + std::to_string(::getpid());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  // PostgreSQL will not run as root: then the cluster belongs to the postgres user.
  if (::geteuid() == 0) {
    passwd* pg = ::getpwnam("postgres");
    if (!pg) {
      why_ = "running as root and there is no postgres user to run PostgreSQL";
      return;
    }
    // initdb runs as postgres and has to create the data folder in here.
    if (::chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
      why_ = "cannot hand " + dir_ + " to the postgres user";
      return;
    }
    asUser_ = "runuser -u postgres -- ";
  }
  std::string bin = kBin;
  why_ = run(bin + "/initdb -D " + dir_ + "/data -U deepfall --auth=trust -E UTF8 --no-sync --no-instructions");
  // -w waits until the server takes connections, 60 seconds at most, so `freshDatabase` can
  // connect at once.
  if (why_.empty())
    why_ = run(bin + "/pg_ctl -D " + dir_ + "/data -w -t 60 -l " + dir_ + "/server.log -o \"-k " + dir_ +
               " -c listen_addresses='' -c fsync=off -c max_connections=200\" start");
  started_ = why_.empty();
}

PostgresCluster::~PostgresCluster() {
  if (dir_.empty()) return;
  // Waits for the server to end before its files are deleted; immediate mode skips the shutdown
  // checkpoint, as no data is kept.
  if (started_) run(std::string(kBin) + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop");
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string PostgresCluster::freshDatabase() {
  std::string base = "postgresql:///postgres?host=" + dir_ + "&user=deepfall";
  std::string name = "board" + std::to_string(++databases_);
  pqxx::connection c(base);
  // PostgreSQL refuses CREATE DATABASE inside a transaction block.
  pqxx::nontransaction w(c);
  w.exec("CREATE DATABASE " + name);
  return "postgresql:///" + name + "?host=" + dir_ + "&user=deepfall";
}

}  // namespace deepfall::server::test
