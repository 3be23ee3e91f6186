/*
 * Turns an operator's command line into one action on the board's store. A first pass sorts the
 * arguments into options and plain words. The words must then give a known command and a number in
 * range before the store is opened, so a mistyped command never reaches the database. Results go
 * to `out` and complaints to `err`, and the status tells bad arguments (2) from work that failed
 * (1).
 */
#include "server/AdminCommand.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/core/SafeText.h"
#include "platform/storage/StoredFile.h"
#include "server/RunStore.h"

namespace deepfall::server {

namespace {

namespace fs = std::filesystem;

// The number must fill the whole text: "12x", " 5", "+5" and "" all give nullopt, as does one too
// large for long long. Both bounds are inclusive, so with 1 and 100 the text "100" passes and
// "101" does not.
std::optional<long long> whole(const std::string& text, long long least, long long most) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < least || v > most) return std::nullopt;
  return v;
}

}  // namespace

const char* adminHelpText() {
  return "deepfall-server admin: moderation of the board, on its database (the server may be running)\n"
         "\n"
         "  deepfall-server admin [--db PATH|postgresql://...] top [N] [--replays DIR]\n"
         "  deepfall-server admin [--db ...] remove RUN\n"
         "  deepfall-server admin [--db ...] ban PLAYER | unban PLAYER\n"
         "\n"
         "  top N          the N best runs (10, up to 100), with each replay written to DIR (board-replays),\n"
         "                 so that `deepfall replay DIR/run-RUN.dfreplay` shows how it was played\n"
         "  remove RUN     takes the run off the board; the player's next best verified run counts instead\n"
         "  ban PLAYER     takes the player's runs off the board and gives it no more tickets\n"
         "  unban PLAYER   puts them back\n";
}

int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string db = "deepfall-board.sqlite", dir = "board-replays";
  std::vector<std::string> words;
  // Options may stand anywhere among the words: `top --db X 5` leaves the words {top, 5}. When an
  // option is repeated, the last value wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      out << adminHelpText();
      return 0;
    }
    if (args[i] == "--db" || args[i] == "--replays") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "deepfall-server admin: " << args[i] << " needs a value\n";
        return 2;
      }
      std::string& value = args[i] == "--db" ? db : dir;
      value = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      err << "deepfall-server admin: unknown option \"" << df::safetext::printable(args[i])
          << "\" (deepfall-server admin --help lists them)\n";
      return 2;
    } else {
      words.push_back(args[i]);
    }
  }
  const std::string what = words.empty() ? "" : words[0];
  const bool one = what == "remove" || what == "ban" || what == "unban";
  // One optional carries both the number and the verdict on the words. "top" gives 10 and "top 5"
  // gives 5, while "top 0", a bare "ban" and an unknown command all give nullopt and end below
  // with status 2.
  std::optional<long long> n = what == "top" && words.size() <= 2
                                   ? (words.size() == 2 ? whole(words[1], 1, 100) : std::optional(10LL))
                               : one && words.size() == 2 ? whole(words[1], 1, INT64_MAX)
                                                          : std::nullopt;
  if (!n) {
    err << "deepfall-server admin: "
        << (what == "top" || one ? "\"" + df::safetext::printable(words.size() > 1 ? words[1] : "") + "\" is not a " +
                                       (what == "top" ? "count of 1 to 100" : "run or player id")
                                 : "give top, remove, ban or unban")
        << "\n";
    return 2;
  }
  try {
    std::unique_ptr<RunStore> store = openStore(db, true);
    if (what == "top") {
      // With an error code the call does not throw. A directory that could not be made shows up as
      // the failed write of the first replay.
      std::error_code ec;
      fs::create_directories(dir, ec);
      char line[160];
      std::snprintf(line, sizeof line, "%4s  %8s  %7s  %7s  %-24s  %s\n", "rank", "score", "run", "player", "name",
                    "replay");
      out << line;
      // The cast loses nothing, since `whole` held the count to 100 at most.
      for (const RunOnBoard& r : store->topRuns(static_cast<int>(*n))) {
        std::string file = (fs::path(dir) / ("run-" + std::to_string(r.entry.run) + ".dfreplay")).string();
        // A run without stored bytes keeps its row; only the last column changes.
        if (r.replay.empty()) {
          file = "(no replay kept)";
        } else if (std::string problem = df::storedfile::writeAtomically(file, r.replay); !problem.empty()) {
          err << "deepfall-server admin: cannot write " << file << ": " << problem << '\n';
          return 1;
        }
        // The same widths as the heading keep the columns in line. The path is streamed
        // separately, so a long one is not cut at the 160 bytes of `line`.
        std::snprintf(line, sizeof line, "%4lld  %8lld  %7lld  %7lld  %-24s  ", r.entry.rank, r.entry.score,
                      r.entry.run, r.entry.player, df::safetext::printable(r.entry.name).c_str());
        out << line << file << '\n';
      }
      return 0;
    }
    // `n` is a run id for remove and a player id for ban and unban, which differ only in the flag
    // they pass.
    const bool done = what == "remove" ? store->removeRun(*n) : store->setBanned(*n, what == "ban");
    if (!done) {
      err << "deepfall-server admin: there is no " << (what == "remove" ? "run " : "player ") << *n << '\n';
      return 1;
    }
    out << (what == "remove" ? "run " : "player ") << *n
        << (what == "remove" ? " is off the board"
            : what == "ban"  ? " is banned"
                             : " is no longer banned")
        << '\n';
    return 0;
  } catch (const std::exception& e) {
    err << "deepfall-server admin: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace deepfall::server
