#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/LeaderboardServer.h"

namespace deepfall::server {

struct ServerCommandLine {
  enum class Command { Serve, Backup };
  Command command = Command::Serve;
  ServerConfig config;
  std::string db = "deepfall-board.sqlite";
  std::string backupTo;  // `deepfall-server backup FILE`
  bool help = false;
  bool version = false;
};

// Reads deepfall-server's settings: "" or the one line that says what is wrong and where. Every
// option comes from, in rising order of weight, the file of `--config FILE` (or of
// DEEPFALL_SERVER_CONFIG), the DEEPFALL_SERVER_* environment variables (`--http-threads` is
// DEEPFALL_SERVER_HTTP_THREADS) and the command line. `environment`: the variables to read.
std::string parseServerCommandLine(const std::vector<std::string>& args, ServerCommandLine& out,
                                   const std::map<std::string, std::string>& environment = {});
// The DEEPFALL_SERVER_* variables of this process.
std::map<std::string, std::string> serverEnvironment();
const char* serverHelpText();

}  // namespace deepfall::server
