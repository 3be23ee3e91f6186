#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// A heart that nobody collects goes away by itself.
class heartManScript : public df::Component {
 public:
  explicit heartManScript(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "heartManScript"; }

  void onStart() override;

  static constexpr double kLifetime = 10;
};

}  // namespace deepfall
