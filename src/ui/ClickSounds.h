#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// A holder of interface sounds that the scenes may carry; it does nothing by itself.
class ClickSounds : public df::Component {
 public:
  explicit ClickSounds(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "ClickSounds"; }
};

}  // namespace deepfall
