#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// Removes its object a fixed time after it starts. Not for pooled objects.
class DestroyHazard : public df::Component {
 public:
  explicit DestroyHazard(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "DestroyHazard"; }
  const df::FieldTable& fields() const override;

  void onStart() override;

  // Seconds of game time; set in the scene.
  float lifetime = 0;
};

}  // namespace deepfall
