#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// Marks the best-score flag; the flag moves through its rising-hazard component and needs nothing more.
class flagpoleScript : public df::Component {
 public:
  explicit flagpoleScript(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "flagpoleScript"; }

  void onStart() override {}
  void onUpdate() override {}
};

}  // namespace deepfall
