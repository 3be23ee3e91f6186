#pragma once

#include <optional>
#include <string>

namespace deepfall {

// Which board server the game sends its runs to, and the name the player goes by there: a
// stored setting next to the preference file, changed by `--leaderboard URL|off` and
// `--player-name NAME` (and then kept for the next launches).
struct GlobalBoardSetting {
  std::optional<std::string> url;  // none: the local board only
  std::string name = "Player";
  std::optional<std::string> ca;  // a PEM file of an authority trusted besides the system's
  bool plainHttp = false;         // the player allowed `url` to be http:// to another machine

  // What the command line asks to change.
  struct Change {
    std::optional<std::string> url, name, ca;
    bool allowPlainHttp = false;
  };

  // Where the setting and what goes with it live, beside `prefsFile`.
  static std::string settingFile(const std::string& prefsFile) { return prefsFile + ".board"; }
  static std::string accountFile(const std::string& prefsFile) { return prefsFile + ".board-account"; }
  static std::string outbox(const std::string& prefsFile) { return prefsFile + ".outbox"; }

  // Reads the stored setting, then applies the command line's values and stores them when they
  // change it. Returns "" or one line saying what is wrong (a bad URL, name or authority changes
  // nothing). A new URL is allowed plain http only when the change says so.
  static std::string resolve(const std::string& prefsFile, const Change& change, GlobalBoardSetting& out);
};

}  // namespace deepfall
