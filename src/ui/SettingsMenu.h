#pragma once

#include <string>

#include "platform/Component.h"

namespace deepfall {

// The main menu's settings and start-up work; here its leaderboard side: reporting the stored best
// and opening the board's screen.
class SettingsMenu : public df::Component {
 public:
  explicit SettingsMenu(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "SettingsMenu"; }
  void describe(df::FieldList& f) override;

  // Reports the stored best to the board, unless there is none yet.
  void SendScore();
  // Bound to the menu's leaderboard control: starts the service if need be, reports, shows the board.
  void ShowLeaderboard();

  // The board's name as the leaderboard service knows it.
  std::string LumoLeaderboardName;
};

}  // namespace deepfall
