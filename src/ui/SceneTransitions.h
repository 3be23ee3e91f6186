#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// Goes back one scene: from the game to the main menu.
class SceneTransitions : public df::Component {
 public:
  explicit SceneTransitions(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "SceneTransitions"; }

  // Loads the scene before the active one; from the first scene there is none, and nothing loads.
  void PlayMenu();
};

}  // namespace deepfall
