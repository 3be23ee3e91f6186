#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// Rubble that settles against the nearer shaft wall: child 0 is the piece for the right side,
// child 1 the piece for the left; in the middle neither shows. It goes away after a while.
class Rubble : public df::Component {
 public:
  explicit Rubble(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Rubble"; }

  void onStart() override;

  static constexpr double kLifetime = 6;
  // How far from the middle the rubble must lie to rest against a side.
  static constexpr float kSideFrom = 0.2f;
};

}  // namespace deepfall
