#pragma once

#include "platform/core/Component.h"

namespace deepfall {

class Bird;
class GameController;

// A sliding spike that moves diagonally up and to the left for a few seconds, then is gone.
// Not for pooled objects: it destroys its own object.
class MoveSideSpikes : public df::Component {
 public:
  explicit MoveSideSpikes(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "MoveSideSpikes"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onUpdate() override;

  // Base speed, set in the scene; grows by the ground ramp's rate at creation.
  float speed = 0;
  Bird* other = nullptr;
  GameController* gm = nullptr;
};

}  // namespace deepfall
