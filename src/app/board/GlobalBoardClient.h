#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/board/HttpClient.h"
#include "platform/services/GlobalLeaderboard.h"

namespace deepfall {

// A ticket from the global board: a run played on its seed, carrying it, counts on the board.
struct BoardTicket {
  std::string id;
  std::uint64_t seed = 0;
  std::int64_t expires = 0;  // Unix seconds, by the board's clock
};

// The game's side of the global board. Finished runs' replays wait in an outbox folder until a
// worker thread has handed them to the server, so that no frame ever waits for the network and
// a run played offline is sent once the server can be reached again. The player's id and secret
// token, which the server gives with the first run it accepts, are kept in the account file.
class GlobalBoardClient : public df::GlobalLeaderboard {
 public:
  using Log = std::function<void(const std::string&)>;
  // At most this many replays wait; past it the oldest goes.
  static constexpr std::size_t kMostWaiting = 50;
  static constexpr int kShownEntries = 10;

  // `accountFile`: where the player's id and token are kept (per server); `outbox`: the folder of
  // replays waiting. `name`: the name the board shows for a new player.
  // `extraCa`: a PEM file of a certificate authority trusted besides the system's ones.
  GlobalBoardClient(ServerAddress server, std::string accountFile, std::string outbox, std::string name, Log log,
                    std::string extraCa = "");
  ~GlobalBoardClient() override;
  GlobalBoardClient(const GlobalBoardClient&) = delete;
  GlobalBoardClient& operator=(const GlobalBoardClient&) = delete;

  // Keeps a finished run's replay in the outbox and wakes the worker. Writes a file; never
  // waits for the network.
  void submit(const std::string& replay);
  // The same for a replay the game has written to `path`: the worker thread copies it into the
  // outbox, so the caller (the frame) does no file work at all.
  void submitFile(std::string path);
  // Tickets are fetched in the background and kept ready, one for the next run and a spare.
  static constexpr std::size_t kTicketsAtHand = 2;
  // A ticket is given to a run only while this much of its life is left: the longest run the
  // board takes, so that the run is sent before its ticket expires.
  static constexpr std::int64_t kTicketMarginSeconds = 4 * 3600;
  // A ticket fetched beforehand for the run about to start, or nothing when none is at hand (the
  // run then stays on the local board). Never waits; the worker fetches the next one.
  std::optional<BoardTicket> takeTicket();
  std::size_t ticketsAtHand() const;

  // Replays still in the outbox.
  std::size_t waiting() const;
  // The player as the server knows it (0 before its first run was accepted).
  long long player() const;
  // Asks the server, at the next contact, for a new token in place of the kept one (which then
  // stops working), for a player whose account file may have been seen by others.
  void renewToken();
  // Whether a renewal asked for is still to be done.
  bool renewing() const;

  // HOST:PORT, short enough for the screen.
  std::string where() const override;
  std::optional<std::vector<Entry>> entries() const override;
  void refresh() override;

 private:
  void work();
  // Keeps `replay` in the outbox; false when it cannot be written.
  bool keep(const std::string& replay);
  // Copies the files handed over by submitFile into the outbox.
  void takeFiles();
  // Sends what waits; false when the server could not be reached (try again later).
  bool sendOutbox();
  bool fetchBoard();
  // False when the server could not be reached or answered nonsense (try again later).
  bool renew();
  // Asks the board for tickets until enough are at hand; false when it could not be reached.
  bool fetchTickets();
  // The board does not know `player` any more: the next request registers anew. Returns false.
  bool forgetPlayer(long long player);
  void loadAccount();
  void saveAccount();

  ServerAddress server_;
  HttpClient http_;
  std::string accountFile_, outbox_, name_;
  Log log_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  bool wake_ = true;
  long long player_ = 0;
  std::string token_;
  bool blocked_ = false;  // the server refuses our token: sending stops until the game restarts
  bool renew_ = false;
  std::optional<std::vector<Entry>> board_;
  std::vector<BoardTicket> tickets_;
  std::vector<std::string> handedOver_;  // by submitFile, not yet in the outbox
  unsigned long long sequence_ = 0;
  std::thread worker_;
};

}  // namespace deepfall
