#include "ui/SettingsMenu.h"

#include <cstdint>

#include "platform/Engine.h"
#include "platform/Leaderboard.h"
#include "platform/PreferenceStore.h"

namespace deepfall {

void SettingsMenu::describe(df::FieldList& f) { f.add("LumoLeaderboardName", LumoLeaderboardName); }

void SettingsMenu::SendScore() {
  int best = engine().prefs().getInt("Highscore");
  if (best == 0) return;
  engine().leaderboard().reportScore(static_cast<std::int64_t>(best), LumoLeaderboardName);
}

void SettingsMenu::ShowLeaderboard() {
  df::Leaderboard& board = engine().leaderboard();
  if (!board.isInitialized()) board.initialize();
  SendScore();
  board.show(LumoLeaderboardName);
}

}  // namespace deepfall
