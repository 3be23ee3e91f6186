/*
 * Keeps the best scores of each board in a map, read from a file at construction and written back
 * whole after a report that changes them. Every list passes through tidy, whether it comes from
 * the file or from a report, so the rest can rely on its order and length. Disk trouble does not
 * stop the board: it carries on in memory, and keepOffDisk_ bars writing for the object's lifetime
 * when the existing file must not be replaced. A global board, if attached, affects only what the
 * screen shows.
 */
#include "platform/services/Leaderboard.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/SafeText.h"
#include "platform/core/Trace.h"
#include "platform/services/GlobalLeaderboard.h"
#include "platform/storage/StoredFile.h"

namespace df {

namespace {

// Highest first, each score once, no more than the board keeps.
void tidy(std::vector<std::int64_t>& scores) {
  // Sorting comes first because unique drops only neighbouring duplicates, and the cut comes last
  // so that repeats take no places: 50, 90, 50, 70 becomes 90, 70, 50.
  std::sort(scores.begin(), scores.end(), std::greater<>());
  scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
  if (scores.size() > Leaderboard::kKeptEntries) scores.resize(Leaderboard::kKeptEntries);
}

// Reads the boards out of the file's text; returns an empty text or what is wrong with it.
std::string parseBoards(const std::string& text, std::map<std::string, std::vector<std::int64_t>>& out) {
  nlohmann::json document;
  if (std::string problem = storedfile::parseJson(text, document); !problem.empty()) return problem;
  if (!document.is_object()) return std::string("the top level is ") + document.type_name() + ", not an object";
  for (const auto& [board, scores] : document.items()) {
    // The shortened, printable name is for messages only; the map is keyed by the name exactly as
    // the file has it.
    const std::string name = safetext::printable(board, 40);
    if (!scores.is_array())
      return "board \"" + name + "\" is " + storedfile::excerpt(scores) + ", not a list of scores";
    // Boards are filled in as they are read, so after an error the output may hold part of the
    // file and has to be discarded.
    std::vector<std::int64_t>& kept = out[board];
    for (const auto& score : scores) {
      // Unsigned values above the signed range are not scores either.
      if (!score.is_number_integer() || (score.is_number_unsigned() && score.get<std::uint64_t>() > INT64_MAX))
        return "board \"" + name + "\" holds " + storedfile::excerpt(score) + ", not a whole-number score";
      kept.push_back(score.get<std::int64_t>());
    }
    // The file may list scores in any order, repeated or in excess, so its lists are put in shape
    // like reported ones.
    tidy(kept);
  }
  return {};
}

}  // namespace

Leaderboard::Leaderboard(Trace& trace, Log& log, std::optional<std::string> file)
    : trace_(trace), log_(log), file_(std::move(file)) {
  if (file_) load();
}

bool Leaderboard::isInitialized() const {
  trace_.emit("service", {{"service", "leaderboard"}, {"op", "isInitialized"}});
  return initialized_;
}

void Leaderboard::initialize() {
  trace_.emit("service", {{"service", "leaderboard"}, {"op", "initialize"}});
  initialized_ = true;
}

void Leaderboard::reportScore(std::int64_t score, const std::string& board) {
  trace_.emit("service", {{"service", "leaderboard"}, {"op", "reportScore"}, {"score", score}, {"board", board}});
  if (!initialized_) {
    log_.write("Leaderboard: score " + std::to_string(score) + " for \"" + board +
               "\" ignored, the leaderboard is not initialised");
    return;
  }
  std::vector<std::int64_t>& scores = boards_[board];
  // Comparing with a copy avoids needless writes: reporting 70 to a board of 90, 70 tidies back to
  // the same list, as does a score too low for a full board.
  std::vector<std::int64_t> before = scores;
  scores.push_back(score);
  tidy(scores);
  if (scores != before) persist();
}

void Leaderboard::show(const std::string& board) {
  trace_.emit("service", {{"service", "leaderboard"}, {"op", "show"}, {"board", board}});
  if (global_) global_->refresh();  // for the next time: this one shows what is there now
  if (onShow) onShow(board, entries(board));
}

std::vector<std::string> Leaderboard::screenLines(const std::vector<std::int64_t>& best) const {
  std::vector<std::string> lines;
  // No value and an empty list mean different things here: no value falls back to the local
  // scores, while an empty list is a valid global board without scores.
  std::optional<std::vector<GlobalLeaderboard::Entry>> global = global_ ? global_->entries() : std::nullopt;
  if (global) {
    lines.push_back("Global board at " + global_->where());
    for (const auto& e : *global) {
      // Two players may share a name; then each is told apart by its id.
      bool shared = std::count_if(global->begin(), global->end(), [&](const auto& o) { return o.name == e.name; }) > 1;
      // With a shared name a line reads "3.   Sam #17   1200"; with a unique one the id is left
      // out.
      lines.push_back(std::to_string(e.rank) + ".   " + e.name + (shared ? " #" + std::to_string(e.player) : "") +
                      "   " + std::to_string(e.score));
    }
    if (global->empty()) lines.push_back("No scores yet");
    return lines;
  }
  lines.push_back(global_ ? "Local board: " + global_->where() + " unreachable" : "Local board");
  for (std::size_t i = 0; i < best.size(); ++i)
    lines.push_back(std::to_string(i + 1) + ".   " + std::to_string(best[i]));
  if (best.empty()) lines.push_back("No scores yet");
  return lines;
}

std::vector<std::int64_t> Leaderboard::entries(const std::string& board) const {
  auto it = boards_.find(board);
  return it == boards_.end() ? std::vector<std::int64_t>{} : it->second;
}

void Leaderboard::load() {
  storedfile::ReadResult read = storedfile::readWhole(*file_);
  // A missing file is the normal first start: the boards stay empty and the first persist creates
  // it.
  if (read.status == storedfile::ReadResult::Status::missing) return;

  if (read.status != storedfile::ReadResult::Status::ok) {
    // A folder, a device or a file it may not read is the user's, not a damaged board.
    keepOffDisk_ = true;
    log_.write("Leaderboard file " + *file_ + " " + read.problem +
               "; left it untouched and kept the boards in memory only");
    return;
  }
  // Parsed into a map of its own, so that a file damaged halfway through leaves boards_ empty
  // instead of partly filled.
  std::map<std::string, std::vector<std::int64_t>> parsed;
  std::string problem = parseBoards(read.content, parsed);
  if (problem.empty()) {
    boards_ = std::move(parsed);
    return;
  }

  std::string moveProblem;
  // Once the damaged file has been moved, its path is free and saving goes on as usual. If the
  // move fails, the file is still there and a save would overwrite it, hence the switch to memory
  // only.
  std::optional<std::string> aside = storedfile::moveAside(*file_, moveProblem);
  if (aside) {
    log_.write("Leaderboard file " + *file_ + " is damaged (" + problem + "); moved it to " + *aside +
               " and started with empty boards");
  } else {
    keepOffDisk_ = true;
    log_.write("Leaderboard file " + *file_ + " is damaged (" + problem + ") and " + moveProblem +
               "; started with empty boards kept in memory only");
  }
}

void Leaderboard::persist() {
  // Nothing is written without a file name, nor when load found something at that path that has to
  // stay as it is.
  if (!file_ || keepOffDisk_) return;
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [board, scores] : boards_) document[board] = scores;
  // Board names come from the game's code; the replacement only guards against bytes that are not text.
  std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string problem = storedfile::writeAtomically(*file_, text);
  if (problem.empty()) {
    // A successful save rearms the message below, so a run of failures is logged once, at its
    // start. Each later change tries the write again with all boards, so scores missed by a failed
    // save are included in the next good one.
    writeFailing_ = false;
    return;
  }
  if (!writeFailing_)
    log_.write("Could not save the leaderboard to " + *file_ + " (" + problem + "); scores are kept in memory");
  writeFailing_ = true;
}

}  // namespace df
