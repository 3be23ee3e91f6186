#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// The main menu's play and quit controls.
class MainMenu : public df::Component {
 public:
  explicit MainMenu(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "MainMenu"; }

  void onStart() override;

  // Loads the scene after this one: the game.
  void PlayGame();
  void QuitGame();
};

}  // namespace deepfall
