#pragma once

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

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
  const df::FieldTable& fields() const override;

  void onStart() override;
  void onUpdate() override;

  // Keeps the pursuer held at the top for the opening of the scene.
  df::Sequence rollStart();
  // After a stretch of holding at the top, the pursuer stays up there.
  df::Sequence rollWait();
  // Lets the pursuer go again after a hold.
  df::Sequence rollAgain();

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

 private:
  float height() const;
  // Moves the pursuer by `dy` in world y, keeping its world x, at depth 0.
  void moveBy(float dy);
};

}  // namespace deepfall
