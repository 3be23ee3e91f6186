#pragma once

#include "platform/Component.h"

namespace deepfall {

class Bird;
class GameController;
class PauseMenu;
class Score;

// The pursuer: a rolling rock above the character that creeps down, climbs back while the player
// speeds up, and comes all the way down once the death strike has started.
class shake : public df::Component {
 public:
  explicit shake(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "shake"; }
  void describe(df::FieldList& f) override;

  // Switches off the hazard destroyer (child 2).
  void DisableHazardDestoyer();

  Bird* bd = nullptr;
  Score* sc = nullptr;
  GameController* gameMan = nullptr;
  float speed = 0;
  float rotSpeed = 0;
  bool holdRock = false;
  df::GameObject* rock = nullptr;
  bool deathStrike = false;
  PauseMenu* pause = nullptr;
};

}  // namespace deepfall
