#pragma once

#include <optional>
#include <string>

namespace df {

class Log;
class Trace;

// Stand-in for the game-services leaderboard: a local board kept in a file (or in memory).
class Leaderboard {
 public:
  Leaderboard(Trace& trace, Log& log, std::optional<std::string> file);

 private:
  Trace& trace_;
  Log& log_;
  std::optional<std::string> file_;
};

}  // namespace df
