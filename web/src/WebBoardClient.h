#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/GlobalLeaderboard.h"

namespace deepfall {

// The global board for the browser build: the board that served the page (same origin), reached
// through the page's fetch. Nothing waits: `pump`, called every animation frame, starts the next
// request when none is under way, and the page hands each answer back through `answer`. Finished
// runs' replays wait in the outbox folder in the persistent data folder until the board took them,
// so a run played offline goes once the board can be reached; the player's id and token are kept
// beside the preferences, as on the desktop.
class WebBoardClient : public df::GlobalLeaderboard {
 public:
  WebBoardClient();

  std::string where() const override;
  std::optional<std::vector<Entry>> entries() const override { return board_; }
  void refresh() override { wantBoard_ = true; }

  // A replay the game wrote: copied into the outbox now, sent when its turn comes.
  void submitFile(const std::string& path);
  // The seed of the session about to start.
  unsigned long long seed() const { return seed_; }

  // A ticket from the board: a run played on its seed, carrying it, counts there.
  struct Ticket {
    std::string id;
    std::uint64_t seed = 0;
  };
  // Tickets are fetched ahead and kept ready, one for the next run and a spare.
  static constexpr std::size_t kTicketsAtHand = 2;
  // The ticket for the run about to start, or nothing when none is at hand (the run then stays on
  // the local board). Never waits; the next one is fetched meanwhile.
  std::optional<Ticket> takeTicket();
  std::size_t ticketsAtHand() const { return tickets_.size(); }

  void pump();
  void answer(int request, int status, const std::string& body);

 private:
  enum class Asked { nothing, run, board, ticket };
  void ask(Asked what, const char* method, const std::string& path, const std::string& body);
  void loadAccount();
  void saveAccount();

  std::string accountFile_, outbox_, name_;
  long long player_ = 0;
  std::string token_;
  std::deque<std::string> waiting_;  // outbox files, oldest first
  std::deque<Ticket> tickets_;
  std::optional<std::vector<Entry>> board_;
  bool wantBoard_ = true;
  Asked asked_ = Asked::nothing;
  int request_ = 0;
  double retryAt_ = 0, retryWait_ = 0;
  unsigned long long seed_ = 1;
};

}  // namespace deepfall
