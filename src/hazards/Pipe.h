#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// An obstacle that sends the character back to the main menu when it touches it.
class Pipe : public df::Component {
 public:
  explicit Pipe(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Pipe"; }

  void onContactBegin(const df::Contact& contact) override;
};

}  // namespace deepfall
