#pragma once

#include <string>
#include <vector>

#include "server/LeaderboardServer.h"

namespace deepfall::server {

struct ServerCommandLine {
  ServerConfig config;
  std::string db = "deepfall-board.sqlite";
  bool help = false;
  bool version = false;
};

// Reads deepfall-server's arguments: "" or the one line that says what is wrong.
std::string parseServerCommandLine(const std::vector<std::string>& args, ServerCommandLine& out);
const char* serverHelpText();

}  // namespace deepfall::server
