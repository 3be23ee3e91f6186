#include "platform/storage/PreferenceStore.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/SafeText.h"
#include "platform/core/Trace.h"
#include "platform/storage/FileLock.h"
#include "platform/storage/StoredFile.h"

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
    if (value.is_number_unsigned()) {
      fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    } else if (value.is_number_integer()) {
      auto number = value.get<std::int64_t>();
      fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    }
    if (!fits)
      return "the value of \"" + safetext::printable(key, 40) + "\" is " + storedfile::excerpt(value) +
             ", not a 32-bit integer";
    out[key] = static_cast<int>(value.get<std::int64_t>());
  }
  return {};
}

}  // namespace

PreferenceStore::PreferenceStore(Log& log, Trace& trace, std::optional<std::string> file)
    : log_(log), trace_(trace), file_(std::move(file)) {
  if (file_) open();
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::refuse(const std::string& why) {
  keepOffDisk_ = true;
  refusal_ = why;
  log_.write("Preferences file " + *file_ + " " + why + "; left it untouched and kept the preferences in memory only");
}

void PreferenceStore::open() {
  // Only a file is the store's: anything else at its place is the user's and stays as it is.
  using Status = storedfile::ReadResult::Status;
  storedfile::ReadResult look = storedfile::readWhole(*file_);
  if (look.status == Status::notAFile || look.status == Status::unreadable) return refuse(look.problem);
  lock_ = std::make_unique<FileLock>(storedfile::followLinks(*file_));
  if (lock_->outcome() == FileLock::Outcome::busy) {
    inUseElsewhere_ = true;
    const long holder = lock_->holder();
    lock_.reset();
    return refuse("is in use by another running game" +
                  (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()));
  }
  load();
}

int PreferenceStore::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

int PreferenceStore::getInt(const Key& key) const {
  if (key.store_ != this || key.slot_ >= slots_.size() || slots_[key.slot_].origin != key.name_) {
    key.slot_ = slotFor(key.name_);
    key.store_ = this;
  }
  const int* value = slots_[key.slot_].value;
  return value ? *value : 0;
}

std::size_t PreferenceStore::slotFor(const char* name) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].origin == name) return i;
  auto it = values_.find(name);
  slots_.push_back({name, name, it == values_.end() ? nullptr : &it->second});
  return slots_.size() - 1;
}

void PreferenceStore::setInt(const std::string& key, int value) {
  auto [it, added] = values_.try_emplace(key, value);
  if (added)
    for (Slot& slot : slots_)
      if (slot.name == key) slot.value = &it->second;
  const bool changed = added || it->second != value;
  it->second = value;
  trace_.emit("pref", {{"key", key}, {"value", value}});
  // A write that leaves the stored value as it was leaves the file alone too.
  if (changed) persist();
}

void PreferenceStore::save() {
  trace_.emit("prefs-save");
  persist();
}

void PreferenceStore::deleteAll() {
  trace_.emit("prefs-erase");
  values_.clear();
  for (Slot& slot : slots_) slot.value = nullptr;
  persist();
}

void PreferenceStore::load() {
  using Status = storedfile::ReadResult::Status;
  storedfile::ReadResult read = storedfile::readWhole(*file_);
  if (read.status == Status::missing) return;  // first launch
  if (read.status != Status::ok) {
    // Swapped for something else since it was first looked at: still not the store's to move.
    refuse(read.problem);
    return;
  }

  // Empty: made by the lock at a first launch, nothing stored yet (a write is never empty).
  if (read.content.empty()) return;
  std::map<std::string, int> parsed;
  std::string problem = parseStore(read.content, parsed);
  if (problem.empty()) {
    values_ = std::move(parsed);
    return;
  }

  // Keep the damaged file for whoever wants to look at it, and start afresh.
  std::string moveProblem;
  std::optional<std::string> aside = storedfile::moveAside(*file_, moveProblem);
  if (aside) {
    // The lock went with the damaged file: the store's name is locked afresh.
    lock_ = std::make_unique<FileLock>(storedfile::followLinks(*file_));
    log_.write("Preferences file " + *file_ + " is damaged (" + problem + "); moved it to " + *aside +
               " and started with an empty store");
  } else {
    keepOffDisk_ = true;
    log_.write("Preferences file " + *file_ + " is damaged (" + problem + ") and " + moveProblem +
               "; started with an empty store kept in memory only");
  }
}

bool PreferenceStore::persist() {
  if (!file_ || keepOffDisk_) return false;
  nlohmann::json document = nlohmann::json::object();  // sorted keys
  for (const auto& [key, value] : values_) document[key] = value;
  // Keys come from the game's code; the replacement only guards against bytes that are not text.
  std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string problem = storedfile::writeAtomically(*file_, text, lock_.get());
  if (problem.empty()) {
    writeFailing_ = false;
    return true;
  }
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
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return std::string(home) + "/.local/share";
    return std::string(".");
  };
  return dataFolder() + "/deepfall/preferences.json";
}

}  // namespace df
