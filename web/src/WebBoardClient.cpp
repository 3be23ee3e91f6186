/*
 * Talks to the board with one request in flight at a time, as a small state machine driven from
 * outside. `pump` picks the next request and `ask` hands it to the page under a new number;
 * `answer` accepts only that number, frees the slot and updates the tickets, the outbox, the
 * entries or the account. Failures set a time before which `pump` stays idle. The outbox folder
 * and the account file carry the unsent runs and the player over to the next page load.
 */
#include "WebBoardClient.h"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/board/GlobalBoardSetting.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/StoredFile.h"

namespace deepfall {

namespace fs = std::filesystem;

namespace {

// After a failed attempt the next waits this long, twice as long after each further one.
constexpr double kFirstRetry = 15, kLongestRetry = 300;
// The name a browser player's runs go under until it is changed on the board.
constexpr const char* kPlayerName = "Browser player";

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double now() { return emscripten_get_now() / 1000.0; }

}  // namespace

// The account is loaded before any request can be made, so a known player is not registered again.
// If the outbox cannot be listed, the queue starts empty.
WebBoardClient::WebBoardClient()
    : accountFile_(GlobalBoardSetting::accountFile(df::PreferenceStore::defaultPreferencesFile())),
      outbox_(GlobalBoardSetting::outbox(df::PreferenceStore::defaultPreferencesFile())),
      name_(kPlayerName) {
  loadAccount();
  std::error_code ec;
  fs::create_directories(outbox_, ec);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(outbox_, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".dfreplay") files.push_back(entry.path().string());
  // A folder is listed in no set order. The names start with a time in milliseconds, all of the
  // same number of digits, so sorting them as text puts the oldest first.
  std::sort(files.begin(), files.end());
  waiting_.assign(files.begin(), files.end());
  // Each page load is a session of its own, on a seed of its own.
  seed_ = static_cast<unsigned long long>(EM_ASM_DOUBLE({ return Math.floor(Math.random() * 4294967295) + 1; }));
}

std::string WebBoardClient::where() const {
  char origin[256] = {};
  EM_ASM({ stringToUTF8(location.origin, $0, 256); }, origin);
  return origin;
}

// The copy keeps the original file name at its end, and with it the extension the constructor
// looks for after a reload. A run that could not be copied is not queued. Clearing `retryAt_` lets
// the new run be tried at once, but `retryWait_` stays, so another failure still lengthens the
// wait.
void WebBoardClient::submitFile(const std::string& path) {
  // Names sort in the order the runs ended.
  const std::string name = std::to_string(static_cast<unsigned long long>(EM_ASM_DOUBLE({ return Date.now(); }))) +
                           "-" + fs::path(path).filename().string();
  std::error_code ec;
  fs::copy_file(path, fs::path(outbox_) / name, fs::copy_options::overwrite_existing, ec);
  if (ec) return;
  waiting_.push_back((fs::path(outbox_) / name).string());
  retryAt_ = 0;
}

std::optional<WebBoardClient::Ticket> WebBoardClient::takeTicket() {
  if (tickets_.empty()) return std::nullopt;
  Ticket t = tickets_.front();
  tickets_.pop_front();
  return t;
}

void WebBoardClient::pump() {
  if (asked_ != Asked::nothing || now() < retryAt_) return;
  // Player 0 means no account yet, and the request then goes under the name.
  const std::string who = player_ ? "player=" + std::to_string(player_) : "name=" + name_;
  // Tickets come before runs, and runs before the table, so the table is fetched only once the
  // outbox is empty.
  if (tickets_.size() < kTicketsAtHand) {
    ask(Asked::ticket, "POST", "/v1/tickets?" + who, "");
  } else if (!waiting_.empty()) {
    ask(Asked::run, "POST", "/v1/runs?" + who, readAll(waiting_.front()));
  } else if (wantBoard_) {
    ask(Asked::board, "GET", "/v1/leaderboard?top=10", "");
  }
}

void WebBoardClient::ask(Asked what, const char* method, const std::string& path, const std::string& body) {
  // Set before the page is called, so the slot is already taken when the answer comes. The page
  // gets a copy of the body's bytes, which may therefore go when this returns.
  asked_ = what;
  ++request_;
  EM_ASM(
      {
        if (Module.boardRequest)
          Module.boardRequest($0, UTF8ToString($1), UTF8ToString($2), HEAPU8.slice($3, $3 + $4), UTF8ToString($5));
      },
      request_, method, path.c_str(), body.data(), body.size(), token_.c_str());
}

void WebBoardClient::answer(int request, int status, const std::string& body) {
  // Drops an answer to an earlier request, or a second answer to the same one.
  if (request != request_ || asked_ == Asked::nothing) return;
  const Asked asked = asked_;
  asked_ = Asked::nothing;
  // Parsing without exceptions: a body that is not JSON gives a value that is no object, which the
  // checks below turn away.
  nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (status == 0 || status >= 500) {
    // Not reached: later, and less often the longer it lasts.
    retryWait_ = retryWait_ == 0 ? kFirstRetry : std::min(kLongestRetry, retryWait_ * 2);
    retryAt_ = now() + retryWait_;
    return;
  }
  retryWait_ = 0;
  if (asked == Asked::board) {
    // Cleared even when the table is refused, so it is not asked for in every frame; the entries
    // shown before stay.
    wantBoard_ = false;
    if (status != 200 || !json.is_object() || !json["entries"].is_array()) return;
    std::vector<Entry> entries;
    for (const auto& e : json["entries"])
      if (e.is_object() && e.value("rank", 0LL) > 0)
        entries.push_back({e.value("rank", 0LL), e.value("name", std::string()), e.value("score", 0LL)});
    board_ = std::move(entries);
    return;
  }
  // An answer to a request made by name can bring a new account. It is stored before the ticket or
  // run is looked at, so the next request already uses it.
  if (json.is_object() && json.contains("player") && json["player"].is_number_integer() && json.contains("token") &&
      json["token"].is_string()) {
    player_ = json["player"];
    token_ = json["token"];
    saveAccount();
  }
  if (asked == Asked::ticket) {
    // A missing key reads as null here, so an incomplete ticket fails the type checks and counts
    // as refused.
    if (status == 200 && json.is_object() && json["ticket"].is_string() && json["seed"].is_number_unsigned())
      tickets_.push_back({json["ticket"], json["seed"]});
    else if (status != 401 && status != 403)
      retryAt_ = now() + kFirstRetry;  // refused: asked again later, not in every frame
    if (status != 401 && status != 403) return;
  }
  // Reached by tickets and runs alike. A run stays at the front of the queue and is sent again
  // under the name.
  if (status == 401 || status == 403) {
    // The board does not know this player any more: the next run registers anew.
    player_ = 0;
    token_.clear();
    saveAccount();
    return;
  }
  // A run: taken (or already there), or refused for good; either way it leaves the outbox.
  std::error_code ec;
  // The front is still the file that was sent, since `submitFile` only adds at the back while a
  // request is under way.
  fs::remove(waiting_.front(), ec);
  waiting_.pop_front();
  wantBoard_ = true;
}

void WebBoardClient::loadAccount() {
  nlohmann::json account;
  const df::storedfile::ReadResult read = df::storedfile::readWhole(accountFile_);
  // A missing, unreadable or incomplete account file leaves player 0 and an empty token, the state
  // of a new player.
  if (read.status != df::storedfile::ReadResult::Status::ok ||
      !df::storedfile::parseJson(read.content, account).empty() || !account.is_object())
    return;
  if (account.contains("player") && account["player"].is_number_integer() && account.contains("token") &&
      account["token"].is_string()) {
    player_ = account["player"];
    token_ = account["token"];
  }
}

void WebBoardClient::saveAccount() {
  // Also called after the account was cleared; the 0 it writes then loads as no account.
  nlohmann::json account = {{"player", player_}, {"token", token_}};
  std::ofstream(accountFile_, std::ios::trunc) << account.dump() << '\n';
}

}  // namespace deepfall
