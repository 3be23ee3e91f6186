#pragma once

#include <optional>
#include <string>
#include <vector>

namespace df {

// A board that every player shares, kept by a server that checks each run it ranks. The game
// reaches it only in the background: nothing here ever waits for the network.
class GlobalLeaderboard {
 public:
  struct Entry {
    long long rank = 0;
    std::string name;
    long long score = 0;
    long long player = 0;  // the board's id of the player: names may repeat, ids do not
  };

  virtual ~GlobalLeaderboard() = default;

  // Where the board is, as the screen names it.
  virtual std::string where() const = 0;
  // The best entries as last fetched, or nothing when the server could not be reached lately.
  virtual std::optional<std::vector<Entry>> entries() const = 0;
  // Asks for a fresh copy of the board in the background.
  virtual void refresh() = 0;
};

}  // namespace df
