/*
 * Moves finished runs from the game to the board server and brings tickets and the leaderboard
 * back. Calls from the game's side change shared state under mutex_ or write an outbox file, then
 * set wake_ and signal cv_; the network requests are made by one worker thread. A pass of the
 * worker renews the token if asked, sends the outbox, refills the tickets and fetches the board,
 * and stops at the first step that returns false. Requests go out with mutex_ released, on copies
 * of the player and token, so that taking the mutex does not mean waiting for the server.
 */
#include "app/board/GlobalBoardClient.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/storage/StoredFile.h"

namespace deepfall {

namespace fs = std::filesystem;

namespace {

// After a failed attempt the worker waits this long, twice as long after each further one.
constexpr std::chrono::seconds kFirstRetry{15};
// Also the pause after a pass in which everything worked. The waits after failures run 15, 30, 60,
// 120, 240 and then 300 seconds, since 480 is cut to this.
constexpr std::chrono::seconds kLongestRetry{300};

// Sorting puts the oldest run first, because the names carry a zero-padded number. Subfolders are
// not entered, so replays under "refused" stay out. A folder that cannot be opened gives an empty
// list through `ec`, not an exception.
std::vector<fs::path> waitingFiles(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".dfreplay") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The board's code for what it refused, or "".
std::string errorOf(const HttpAnswer& a) {
  // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
  // object, and so ends as "".
  nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
  return body.is_object() && body.contains("error") && body["error"].is_string() ? body["error"].get<std::string>()
                                                                                 : "";
}

std::string messageOf(const HttpAnswer& a) {
  nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
  if (body.is_object() && body.contains("message") && body["message"].is_string()) return body["message"];
  return "status " + std::to_string(a.status);
}

}  // namespace

// The account is loaded and sequence_ set before the thread starts, so neither needs the mutex
// here. Starting worker_ must stay the last step, since work() uses the other members at once.
GlobalBoardClient::GlobalBoardClient(ServerAddress server, std::string accountFile, std::string outbox,
                                     std::string name, Log log, std::string extraCa)
    : server_(std::move(server)),
      http_(server_, std::chrono::seconds(10), std::move(extraCa)),
      accountFile_(std::move(accountFile)),
      outbox_(std::move(outbox)),
      name_(std::move(name)),
      log_(std::move(log)) {
  if (!server_.tls && !server_.loopback())
    log_("global board: " + server_.text() + " is plain http: the player's token crosses the network in clear");
  loadAccount();
  std::error_code ec;
  fs::create_directories(outbox_, ec);
  // Names sort in the order the runs ended, after whatever earlier sessions left.
  sequence_ = static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  worker_ = std::thread([this] { work(); });
}

// The flag is set under the mutex so that the worker cannot miss it between testing its condition
// and going to sleep. join() then waits for a request under way and for the last takeFiles().
GlobalBoardClient::~GlobalBoardClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  worker_.join();
}

void GlobalBoardClient::submit(const std::string& replay) {
  // When keep() fails there is nothing new to send, so the worker is not woken.
  if (!keep(replay)) return;
  {
    std::lock_guard lock(mutex_);
    wake_ = true;
  }
  cv_.notify_all();
}

void GlobalBoardClient::submitFile(std::string path) {
  {
    std::lock_guard lock(mutex_);
    handedOver_.push_back(std::move(path));
    wake_ = true;
  }
  cv_.notify_all();
}

void GlobalBoardClient::takeFiles() {
  std::vector<std::string> paths;
  {
    std::lock_guard lock(mutex_);
    // The swap empties the shared list in one short step; the file work below runs without the
    // mutex, and a path handed over meanwhile waits for the next call.
    paths.swap(handedOver_);
  }
  for (const std::string& path : paths) {
    df::storedfile::ReadResult read = df::storedfile::readWhole(path);
    if (read.status != df::storedfile::ReadResult::Status::ok) {
      log_("global board: cannot read the run's replay " + path + " to send it (" + read.problem + ")");
      continue;
    }
    keep(read.content);
  }
}

bool GlobalBoardClient::keep(const std::string& replay) {
  std::vector<fs::path> files = waitingFiles(outbox_);
  // Makes room before the new file is written: with 50 waiting one goes, as 50 - 0 >= 50 holds and
  // 50 - 1 does not; with 52 three go. Either way 49 remain and the new run makes 50.
  for (std::size_t i = 0; files.size() - i >= kMostWaiting; ++i) {
    std::error_code ec;
    fs::remove(files[i], ec);
    log_("global board: the outbox is full; dropped the oldest run waiting, " + files[i].filename().string());
  }
  unsigned long long n;
  {
    // The caller of submit() and the worker can both be here, so the number is taken under the
    // mutex and no two runs get the same one.
    std::lock_guard lock(mutex_);
    n = ++sequence_;
  }
  char name[40];
  // Twenty digits hold the largest 64-bit number, so sorting the names as text sorts them by
  // number: 1700000000001 gives run-00000001700000000001.dfreplay, 33 characters and the
  // terminator.
  std::snprintf(name, sizeof name, "run-%020llu.dfreplay", n);
  std::string problem = df::storedfile::writeAtomically((fs::path(outbox_) / name).string(), replay);
  if (!problem.empty()) {
    log_("global board: cannot keep the run to send it later (" + problem + ")");
    return false;
  }
  return true;
}

std::size_t GlobalBoardClient::waiting() const { return waitingFiles(outbox_).size(); }

std::string GlobalBoardClient::where() const {
  std::string text = server_.text();
  // text() puts "//" after the scheme in either case, so find() succeeds. A default port is left
  // out and a path prefix stays.
  return text.substr(text.find("//") + 2);
}

long long GlobalBoardClient::player() const {
  std::lock_guard lock(mutex_);
  return player_;
}

std::optional<std::vector<GlobalBoardClient::Entry>> GlobalBoardClient::entries() const {
  std::lock_guard lock(mutex_);
  return board_;
}

void GlobalBoardClient::renewToken() {
  {
    std::lock_guard lock(mutex_);
    renew_ = true;
    wake_ = true;
  }
  cv_.notify_all();
}

bool GlobalBoardClient::renewing() const {
  std::lock_guard lock(mutex_);
  return renew_;
}

void GlobalBoardClient::refresh() {
  {
    std::lock_guard lock(mutex_);
    wake_ = true;
  }
  cv_.notify_all();
}

std::optional<BoardTicket> GlobalBoardClient::takeTicket() {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  std::optional<BoardTicket> taken;
  {
    std::lock_guard lock(mutex_);
    // Those too close to their end would expire before the run is sent.
    std::erase_if(tickets_, [now](const BoardTicket& t) { return t.expires - now < kTicketMarginSeconds; });
    // The margin is 14400 seconds: a ticket with 14399 left has just been erased, one with 14400
    // is still here. The front one was fetched first.
    if (!tickets_.empty()) {
      taken = std::move(tickets_.front());
      tickets_.erase(tickets_.begin());
    }
    wake_ = true;
  }
  cv_.notify_all();
  return taken;
}

std::size_t GlobalBoardClient::ticketsAtHand() const {
  std::lock_guard lock(mutex_);
  return tickets_.size();
}

// Gets one ticket per turn of the loop. True lets the pass go on to the leaderboard, even when the
// token is blocked or a ticket was refused; false makes work() back off. Without a player it asks
// by name, the answer registers one, and the next turn already uses the new token.
bool GlobalBoardClient::fetchTickets() {
  for (;;) {
    long long player;
    std::string token;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || blocked_ || tickets_.size() >= kTicketsAtHand) return !stopping_;
      player = player_;
      token = token_;
    }
    HttpAnswer a =
        player ? http_.post("/v1/tickets?player=" + std::to_string(player), "", {"Authorization: Bearer " + token})
               : http_.post("/v1/tickets?name=" + HttpClient::escape(name_), "", {});
    if (a.status != 200) {
      if (a.status == 0) {
        std::lock_guard lock(mutex_);
        board_.reset();  // the screen says the global board cannot be reached
      }
      if (a.status == 0 || a.status == 429 || a.status >= 500) return false;  // tried again later
      // A bare 404 is not enough to give up the account; the board's own code must say that the
      // player is unknown.
      if (a.status == 404 && player && errorOf(a) == "unknown-player") return forgetPlayer(player);
      log_("global board: " + server_.text() + " gives no ticket (" + messageOf(a) + "); runs stay local");
      std::lock_guard lock(mutex_);
      if (a.status == 401 || a.status == 403) blocked_ = true;
      return true;  // refused for now; the board itself is there
    }
    nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
    // Gives null for a missing key or a body that is no object, and null fails the type tests
    // below.
    auto field = [&body](const char* key) {
      return body.is_object() ? body.value(key, nlohmann::json()) : nlohmann::json();
    };
    const nlohmann::json id = field("ticket"), seed = field("seed"), expires = field("expires");
    if (!id.is_string() || id.get<std::string>().empty() || id.get<std::string>().size() > 64 ||
        !seed.is_number_unsigned() || !expires.is_number_integer()) {
      log_("global board: " + server_.text() + " answered a ticket that does not read; runs stay local");
      return false;
    }
    const bool registered = !player && field("player").is_number_integer() && field("token").is_string();
    if (!player && !registered) {
      log_("global board: " + server_.text() + " gave a ticket without a player; runs stay local");
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      if (registered) {
        player_ = body["player"].get<long long>();
        token_ = body["token"].get<std::string>();
      }
      tickets_.push_back({id.get<std::string>(), seed.get<std::uint64_t>(), expires.get<std::int64_t>()});
    }
    // Called with the lock released, because saveAccount() locks mutex_ itself and a std::mutex
    // cannot be locked twice by one thread.
    if (registered) saveAccount();
  }
}

bool GlobalBoardClient::forgetPlayer(long long player) {
  // The server no longer knows us (its board was started anew): the next request makes a new player.
  log_("global board: " + server_.text() + " no longer knows player " + std::to_string(player) +
       "; the next run registers anew");
  // Clears the account in memory only; the file keeps the old entry until saveAccount() replaces
  // it after the next registration. Returning false ends the caller's pass, so the registering
  // request goes out in a later one.
  std::lock_guard lock(mutex_);
  player_ = 0;
  token_.clear();
  return false;
}

void GlobalBoardClient::work() {
  std::chrono::seconds pause{0}, backOff = kFirstRetry;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The first pause is 0 and wake_ starts true, so the first pass runs at once. wake_ is
      // cleared before the work, so a run submitted during a pass sets it again and the next wait
      // returns without delay.
      cv_.wait_for(lock, pause, [this] { return stopping_ || wake_; });
      if (stopping_) break;
      wake_ = false;
    }
    takeFiles();
    // Runs waiting go first, so that their tickets are spent before new ones are asked for (the
    // board keeps only a few of a player's tickets open).
    if (renew() && sendOutbox() && fetchTickets() && fetchBoard()) {
      backOff = kFirstRetry;
      pause = kLongestRetry;  // nothing waits: look at the board now and then
    } else {
      // This failure waits the present time and the next one twice as long; a wake cuts the wait
      // short but leaves backOff as it is.
      pause = backOff;
      backOff = std::min(kLongestRetry, backOff * 2);
    }
  }
  // The session's last run, handed over as the game closes, waits for the next session.
  takeFiles();
}

// Goes from the oldest run on. No answer or a busy server leaves the file and returns false, an
// accepted run is deleted, and a run refused for itself is moved aside while the loop goes on. A
// refused token leaves the files waiting and returns true, so that the leaderboard is still
// fetched.
bool GlobalBoardClient::sendOutbox() {
  for (const fs::path& file : waitingFiles(outbox_)) {
    std::string replay = readAll(file);
    long long player;
    std::string token;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || blocked_) return !stopping_;
      player = player_;
      token = token_;
    }
    HttpAnswer a =
        player ? http_.post("/v1/runs?player=" + std::to_string(player), replay, {"Authorization: Bearer " + token})
               : http_.post("/v1/runs?name=" + HttpClient::escape(name_), replay, {});
    if (a.status == 0 || a.status == 429 || a.status >= 500) {
      if (a.status == 0) {
        std::lock_guard lock(mutex_);
        board_.reset();  // the screen says the global board cannot be reached
      }
      return false;
    }
    std::error_code ec;
    if (a.status == 200 || a.status == 202) {
      nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
      if (!body.is_object() || !body.contains("id") || !body["id"].is_number_integer()) {
        log_("global board: " + server_.text() + " accepted a run with an answer that is not the board's");
        return false;
      }
      if (!player) {
        // A new player's answer must carry its account, or the run would count for no one we know.
        if (!body.contains("player") || !body["player"].is_number_integer() || !body.contains("token") ||
            !body["token"].is_string()) {
          log_("global board: " + server_.text() + " answered a new player's run without a player and token");
          return false;
        }
        {
          std::lock_guard lock(mutex_);
          player_ = body["player"].get<long long>();
          token_ = body["token"].get<std::string>();
        }
        // Saved before the replay is removed, so that a stop between the two leaves the run in the
        // outbox with its player already known.
        saveAccount();
      }
      fs::remove(file, ec);
      continue;
    }
    if (a.status == 404 && player) return forgetPlayer(player);
    if (a.status == 401 || a.status == 403) {
      log_("global board: " + server_.text() + " refuses this player's token (" + messageOf(a) + "); runs wait in " +
           outbox_);
      std::lock_guard lock(mutex_);
      blocked_ = true;
      return true;
    }
    // Refused for good (not a replay of a version the server knows, too large, someone else's):
    // kept aside, not sent again.
    fs::path refused = fs::path(outbox_) / "refused";
    fs::create_directories(refused, ec);
    fs::rename(file, refused / file.filename(), ec);
    log_("global board: " + server_.text() + " refused " + file.filename().string() + ": " + messageOf(a));
  }
  return true;
}

// Replaces board_ whatever the outcome: a failed answer leaves it without a value, which differs
// from a board with no entries, an empty list. The result follows board_, so a failed fetch makes
// the worker back off.
bool GlobalBoardClient::fetchBoard() {
  HttpAnswer a = http_.get("/v1/leaderboard?top=" + std::to_string(kShownEntries));
  nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
  std::optional<std::vector<Entry>> board;
  auto integer = [](const nlohmann::json& e, const char* key) { return e.contains(key) && e[key].is_number_integer(); };
  if (a.status == 200 && body.is_object() && body.contains("entries") && body["entries"].is_array()) {
    board.emplace();
    for (const auto& e : body["entries"]) {
      // One entry that is not the board's makes the whole answer a failed one.
      if (!e.is_object() || !integer(e, "rank") || !integer(e, "score") || !integer(e, "player") ||
          !e.contains("name") || !e["name"].is_string()) {
        log_("global board: " + server_.text() + " answered the board with an entry that is not one");
        board.reset();
        break;
      }
      board->push_back({e["rank"].get<long long>(), e["name"].get<std::string>(), e["score"].get<long long>(),
                        e["player"].get<long long>()});
    }
  }
  std::lock_guard lock(mutex_);
  board_ = std::move(board);
  return board_.has_value();
}

// Comes first in a pass, so that a new token is in place before anything else is sent. Where it
// returns false, renew_ stays set and a later pass asks again; another refusal clears it and the
// old token stays.
bool GlobalBoardClient::renew() {
  long long player;
  std::string token;
  {
    std::lock_guard lock(mutex_);
    if (!renew_) return true;
    player = player_;
    token = token_;
  }
  if (!player) {
    log_("global board: no player to renew the token of yet; the first run makes one");
    std::lock_guard lock(mutex_);
    renew_ = false;
    return true;
  }
  HttpAnswer a = http_.post("/v1/players/" + std::to_string(player) + "/token", "", {"Authorization: Bearer " + token});
  if (a.status == 0 || a.status == 429 || a.status >= 500) return false;
  nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
  if (a.status != 200) {
    log_("global board: " + server_.text() + " gives no new token (" + messageOf(a) + ")");
  } else if (!body.is_object() || !body.contains("token") || !body["token"].is_string() ||
             body["token"].get<std::string>().empty()) {
    log_("global board: " + server_.text() + " answered the new token with something else");
    return false;
  } else {
    {
      std::lock_guard lock(mutex_);
      token_ = body["token"].get<std::string>();
    }
    saveAccount();
    log_("global board: player " + std::to_string(player) + " has a new token; the old one no longer works");
  }
  std::lock_guard lock(mutex_);
  renew_ = false;
  return true;
}

// Called from the constructor before the worker exists, hence no lock. A file that cannot be read
// leaves player_ at 0, and the next ticket or run sent registers a player.
void GlobalBoardClient::loadAccount() {
  df::storedfile::ReadResult read = df::storedfile::readWhole(accountFile_);
  if (read.status != df::storedfile::ReadResult::Status::ok) return;
  nlohmann::json doc;
  if (!df::storedfile::parseJson(read.content, doc).empty() || !doc.is_object()) {
    log_("global board: " + accountFile_ + " is damaged; the next run registers a new player");
    return;
  }
  // value() returns a copy, which the const reference keeps alive to the end of the function.
  // Accounts are keyed by the server's URL, so another server has its own player.
  const nlohmann::json& account = doc.value(server_.text(), nlohmann::json());
  if (account.is_object() && account.value("player", nlohmann::json()).is_number_integer() &&
      account.value("token", nlohmann::json()).is_string()) {
    player_ = account["player"].get<long long>();
    token_ = account["token"].get<std::string>();
  }
}

// Reads the file again and changes only this server's entry, so that accounts on other servers
// survive. If it cannot be read or parsed, a new object takes its place. The mutex covers the copy
// of the account, not the file work.
void GlobalBoardClient::saveAccount() {
  nlohmann::json doc = nlohmann::json::object();
  df::storedfile::ReadResult read = df::storedfile::readWhole(accountFile_);
  if (read.status == df::storedfile::ReadResult::Status::ok) {
    nlohmann::json old;
    if (df::storedfile::parseJson(read.content, old).empty() && old.is_object()) doc = old;
  }
  {
    std::lock_guard lock(mutex_);
    doc[server_.text()] = {{"player", player_}, {"token", token_}};
  }
  std::string problem = df::storedfile::writeSecretAtomically(accountFile_, doc.dump(2) + "\n");
  if (!problem.empty()) log_("global board: cannot keep the player's token in " + accountFile_ + " (" + problem + ")");
}

}  // namespace deepfall
