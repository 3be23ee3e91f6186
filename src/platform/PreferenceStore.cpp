/*
 * Keeps integer settings in a map and mirrors them to a JSON object on disk. The constructor fills
 * the map once; after that, reads come from memory alone and each mutation rewrites the whole file
 * through persist(). Two flags steer that path: keepOffDisk_ stops writing for the life of the
 * store, while writeFailing_ only mutes repeated log lines as later writes still try again.
 */
#include "platform/PreferenceStore.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/StoredFile.h"
#include "platform/Trace.h"

namespace df {

namespace {

// Reads the stored values out of the file's text. Returns an empty text when it is a store,
// otherwise what is wrong with it.
std::string parseStore(const std::string& text, std::map<std::string, int>& out) {
  nlohmann::json document;
  if (std::string problem = storedfile::parseJson(text, document); !problem.empty()) return problem;
  if (!document.is_object()) return std::string("the top level is ") + document.type_name() + ", not an object";
  for (const auto& [key, value] : document.items()) {
    bool fits = false;
    // Unsigned must be tested first, since is_number_integer() is true for unsigned values too:
    // 18446744073709551615 read as int64_t would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
      fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    } else if (value.is_number_integer()) {
      auto number = value.get<std::int64_t>();
      fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    }
    // One bad value rejects the whole store: 2147483648, 1.5 or true ends the parse at once.
    if (!fits) return "the value of \"" + key + "\" is " + value.dump() + ", not a 32-bit integer";
    out[key] = value.get<int>();
  }
  return {};
}

}  // namespace

PreferenceStore::PreferenceStore(Log& log, Trace& trace, std::optional<std::string> file)
    : log_(log), trace_(trace), file_(std::move(file)) {
  if (file_) load();
}

int PreferenceStore::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void PreferenceStore::setInt(const std::string& key, int value) {
  values_[key] = value;
  trace_.emit("pref", {{"key", key}, {"value", value}});
  persist();
}

void PreferenceStore::save() {
  trace_.emit("prefs-save");
  persist();
}

void PreferenceStore::deleteAll() {
  trace_.emit("prefs-erase");
  values_.clear();
  persist();
}

void PreferenceStore::load() {
  storedfile::ReadResult read = storedfile::readWhole(*file_);
  if (read.status == storedfile::ReadResult::Status::missing) return;  // first launch

  // A file that exists but could not be read keeps the reader's problem text and takes the same
  // move-aside path as bad content.
  std::string problem = read.problem;
  if (read.status == storedfile::ReadResult::Status::ok) {
    // Parsed into a local map, so a failure halfway leaves values_ empty rather than partly
    // filled.
    std::map<std::string, int> parsed;
    problem = parseStore(read.content, parsed);
    if (problem.empty()) {
      values_ = std::move(parsed);
      return;
    }
  }

  // Keep the damaged file for whoever wants to look at it, and start afresh.
  std::string moveProblem;
  std::optional<std::string> aside = storedfile::moveAside(*file_, moveProblem);
  if (aside) {
    log_.write("Preferences file " + *file_ + " is damaged (" + problem + "); moved it to " + *aside +
               " and started with an empty store");
  } else {
    keepOffDisk_ = true;
    log_.write("Preferences file " + *file_ + " is damaged (" + problem + ") and " + moveProblem +
               "; started with an empty store kept in memory only");
  }
}

bool PreferenceStore::persist() {
  // The setters ignore the result, so false simply means that the map may be ahead of the disk.
  if (!file_ || keepOffDisk_) return false;
  nlohmann::json document = nlohmann::json::object();  // sorted keys
  for (const auto& [key, value] : values_) document[key] = value;
  std::string problem = storedfile::writeAtomically(*file_, document.dump(2) + "\n");
  if (problem.empty()) {
    writeFailing_ = false;
    return true;
  }
  // A success clears the flag, so fail, fail, succeed, fail logs two lines.
  if (!writeFailing_)
    log_.write("Could not save preferences to " + *file_ + " (" + problem + "); values are kept in memory");
  writeFailing_ = true;
  return false;
}

std::string PreferenceStore::defaultPreferencesFile() {
  // Built by construction rather than assignment: GCC 12 warns falsely on assigning a C string here.
  auto dataFolder = []() -> std::string {
    // Relative values of XDG_DATA_HOME are to be ignored.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/')
      return std::string(dataHome);
    // An empty HOME counts as unset; the path then becomes ./deepfall/preferences.json, relative
    // to the working directory.
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return std::string(home) + "/.local/share";
    return std::string(".");
  };
  return dataFolder() + "/deepfall/preferences.json";
}

}  // namespace df
