#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// Sends its object forward at `speed` through the one 3D body of the game.
class Mover : public df::Component {
 public:
  explicit Mover(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Mover"; }
  const df::FieldTable& fields() const override;

  void onStart() override;

  float speed = 0;
};

}  // namespace deepfall
