#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace df {

class FileLock;
class Log;
class Trace;

// The key/value store the game keeps between launches: 32-bit integers under text keys.
// With a file, every write goes to disk at once (temporary file, flush, rename), so a write
// survives even if the app is killed before the next explicit save.
class PreferenceStore {
 public:
  // Opens the store kept in `file`, or an in-memory store when there is none. A regular file whose
  // content cannot be read as a store is moved aside next to itself, reported in one log line, and
  // the store starts empty. A path the store cannot use (a folder, a device, a named pipe, a file it
  // may not read, a file another running game keeps its values in) is left untouched: the store
  // keeps its values in memory only and says why in one log line and in `refusal()`.
  // A linked file is written through to the link's target.
  PreferenceStore(Log& log, Trace& trace, std::optional<std::string> file);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A key read every frame: its place in the store is looked up on the first read and kept, so
  // that later reads do no search. Each holder keeps its own (a member of the component reading it).
  class Key {
   public:
    explicit constexpr Key(const char* name) : name_(name) {}
    const char* name() const { return name_; }

   private:
    friend class PreferenceStore;
    const char* name_;
    mutable const PreferenceStore* store_ = nullptr;
    mutable std::size_t slot_ = 0;
  };

  // The stored integer, or 0 when the key is absent.
  int getInt(const std::string& key) const;
  int getInt(const Key& key) const;
  bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
  void setInt(const std::string& key, int value);
  void save();
  void deleteAll();

  const std::map<std::string, int>& entries() const { return values_; }

  // Why the file the store was given is not used ("is a folder, not a file"), or empty when it is
  // (or there is none).
  const std::string& refusal() const { return refusal_; }
  // Whether that is because another running game keeps its values in the file.
  bool inUseElsewhere() const { return inUseElsewhere_; }

  // Where play mode keeps the store: $XDG_DATA_HOME/deepfall/preferences.json, or
  // $HOME/.local/share/deepfall/preferences.json.
  static std::string defaultPreferencesFile();

 private:
  void open();
  void load();
  void refuse(const std::string& why);
  bool persist();

  Log& log_;
  Trace& trace_;
  std::optional<std::string> file_;
  std::map<std::string, int> values_;
  // The keys read through `Key`, each with its value in `values_` (null while absent). Map entries
  // stay in place, so a slot changes only when its key is added or every key is erased.
  struct Slot {
    std::string name;
    const char* origin;  // the Key's name it was made for
    const int* value;
  };
  std::size_t slotFor(const char* name) const;
  mutable std::vector<Slot> slots_;
  // Set while writes keep failing, so that a full disk gives one log line, not one per write.
  bool writeFailing_ = false;
  // Set when the file must not be written: a damaged one that could not be moved aside, or a
  // path the store refused.
  bool keepOffDisk_ = false;
  std::string refusal_;
  bool inUseElsewhere_ = false;
  std::unique_ptr<FileLock> lock_;
};

}  // namespace df
