#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace df {

class GlobalLeaderboard;
class Log;
class Trace;

// Stand-in for the game-services leaderboard: a local board kept in a file (or in memory).
// Each board keeps its best distinct scores, highest first.
class Leaderboard {
 public:
  static constexpr std::size_t kKeptEntries = 10;

  // Opens the boards kept in `file` (JSON: board name -> scores), or keeps them in memory when
  // there is none. A damaged file is moved aside and reported like the preference file.
  Leaderboard(Trace& trace, Log& log, std::optional<std::string> file);

  bool isInitialized() const;
  void initialize();
  // Records `score` on the board; ignored (with a log line) while the service is not initialised.
  void reportScore(std::int64_t score, const std::string& board);
  // Shows the board's screen through `onShow`.
  void show(const std::string& board);

  // The best scores of a board, highest first; empty for a board never reported to. Not traced.
  std::vector<std::int64_t> entries(const std::string& board) const;

  // From now on the screen shows `global`'s board when it can, this local one otherwise
  // (nullptr: the local one only). Scores are still recorded here.
  void useGlobal(GlobalLeaderboard* global) { global_ = global; }
  // Whether the run under way goes to the global board (it started with the board's ticket):
  // nothing when there is no global board, false for a run that stays on this local one.
  void setRunForGlobal(bool forGlobal) { runForGlobal_ = forGlobal; }
  std::optional<bool> runForGlobal() const { return global_ ? std::optional(runForGlobal_) : std::nullopt; }
  // The lines of the leaderboard screen: which board it is, then its entries.
  std::vector<std::string> screenLines(const std::vector<std::int64_t>& best) const;

  // Backend hook that draws the leaderboard screen; unset in the simulator.
  std::function<void(const std::string& board, const std::vector<std::int64_t>& best)> onShow;

 private:
  void load();
  void persist();

  Trace& trace_;
  Log& log_;
  std::optional<std::string> file_;
  std::map<std::string, std::vector<std::int64_t>> boards_;
  bool initialized_ = false;
  bool writeFailing_ = false;
  bool keepOffDisk_ = false;
  GlobalLeaderboard* global_ = nullptr;
  bool runForGlobal_ = false;
};

}  // namespace df
