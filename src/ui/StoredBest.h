#pragma once

#include <algorithm>

#include "platform/storage/PreferenceStore.h"

namespace deepfall {

// The best distance kept in the store ("Highscore"), in whole metres. A distance is never below 0,
// so a negative stored value (a hand-edited file) counts as no best yet: it is neither shown,
// reported to the leaderboard nor taken as a best to beat.
class StoredBest {
 public:
  static constexpr const char* kKey = "Highscore";
  static int read(const df::PreferenceStore& prefs) { return std::max(0, prefs.getInt(kKey)); }
  // The same through a key kept by a reader that looks every frame.
  static df::PreferenceStore::Key key() { return df::PreferenceStore::Key(kKey); }
  static int read(const df::PreferenceStore& prefs, const df::PreferenceStore::Key& key) {
    return std::max(0, prefs.getInt(key));
  }
  static bool damaged(const df::PreferenceStore& prefs) { return prefs.getInt(kKey) < 0; }
};

}  // namespace deepfall
