#pragma once

#include <map>
#include <optional>
#include <string>

namespace df {

class Log;
class Trace;

// The key/value store the game keeps between launches: 32-bit integers under text keys.
// With a file, every write goes to disk at once (temporary file, flush, rename), so a write
// survives even if the app is killed before the next explicit save.
class PreferenceStore {
 public:
  // Opens the store kept in `file`, or an in-memory store when there is none. A file that
  // cannot be read as a store is moved aside next to itself, reported in one log line, and
  // the store starts empty.
  PreferenceStore(Log& log, Trace& trace, std::optional<std::string> file);

  // The stored integer, or 0 when the key is absent.
  int getInt(const std::string& key) const;
  bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
  void setInt(const std::string& key, int value);
  void save();
  void deleteAll();

  const std::map<std::string, int>& entries() const { return values_; }

  // Where play mode keeps the store: $XDG_DATA_HOME/deepfall/preferences.json, or
  // $HOME/.local/share/deepfall/preferences.json.
  static std::string defaultPreferencesFile();

 private:
  void load();
  bool persist();

  Log& log_;
  Trace& trace_;
  std::optional<std::string> file_;
  std::map<std::string, int> values_;
  // Set while writes keep failing, so that a full disk gives one log line, not one per write.
  bool writeFailing_ = false;
  // Set when a damaged file could not be moved aside: it must not be overwritten.
  bool keepOffDisk_ = false;
};

}  // namespace df
