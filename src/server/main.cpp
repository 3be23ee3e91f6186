// deepfall-server: the global board. Every submitted run is played again by the game's own code
// before its score counts.
#include <signal.h>
#include <sys/resource.h>

#include <iostream>
#include <thread>

#include "app/Version.h"
#include "server/AdminCommand.h"
#include "server/GameRunVerifier.h"
#include "server/LeaderboardServer.h"
#include "server/ServerCommandLine.h"
#include "server/SqliteBackup.h"

int main(int argc, char** argv) {
  using namespace deepfall::server;
  if (argc > 1 && std::string(argv[1]) == "admin") return runAdmin({argv + 2, argv + argc}, std::cout, std::cerr);
  ServerCommandLine command;
  if (std::string e = parseServerCommandLine({argv + 1, argv + argc}, command, serverEnvironment()); !e.empty()) {
    std::cerr << "deepfall-server: " << e << '\n';
    return 2;
  }
  if (command.help) {
    std::cout << serverHelpText();
    return 0;
  }
  if (command.version) {
    std::cout << "deepfall-server " << deepfall::kVersion << '\n';
    return 0;
  }
  if (command.command == ServerCommandLine::Command::Backup) {
    if (isPostgresUri(command.db)) {
      std::cerr << "deepfall-server: a PostgreSQL board is backed up with pg_dump, not by the server\n";
      return 2;
    }
    if (std::string e = backupSqlite(command.db, command.backupTo); !e.empty()) {
      std::cerr << "deepfall-server: " << e << '\n';
      return 1;
    }
    std::cout << "deepfall-server: " << command.db << " copied to " << command.backupTo << std::endl;
    return 0;
  }
  // Every connection is a descriptor: allow as many as the system lets this process have.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(command.config.maxConnections) + 64 > files.rlim_cur)
    command.config.maxConnections = static_cast<int>(std::max<rlim_t>(16, files.rlim_cur - 64));
  // SIGINT and SIGTERM stop the server through a thread of their own; the runs being verified
  // are interrupted and handed back to the queue. (A kill loses nothing either: what was
  // accepted is stored.)
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  signal(SIGPIPE, SIG_IGN);

  auto log = [](const std::string& line) { std::cerr << "deepfall-server: " + line + "\n"; };
  std::unique_ptr<RunStore> store;
  try {
    store = openStore(command.db);
  } catch (const std::exception& e) {
    log(e.what());
    return 1;
  }
  GameRunVerifier verifier;
  LeaderboardServer server(*store, verifier, command.config, log);
  // Starting reads the board (runs left half-verified): a database damaged inside fails here.
  try {
    if (std::string e = server.bind(); !e.empty()) {
      log(e);
      return 1;
    }
  } catch (const std::exception& e) {
    log("cannot start on the board's database: " + std::string(e.what()));
    return 1;
  }
  std::cout << "deepfall-server: listening on " << command.config.host << ":" << server.port() << ", board "
            << (isPostgresUri(command.db) ? "in PostgreSQL" : command.db) << ", " << command.config.workers
            << " verification worker(s)" << std::endl;
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    server.stop();
  });
  server.serve();
  // Stopped some other way: let the waiting thread go too.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}
