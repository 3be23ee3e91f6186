#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A tappable interface control bound to one public operation of the game.
class Button : public Component {
 public:
  Button(GameObject& owner, std::string operation, std::function<void()> onClick)
      : Component(owner), operation_(std::move(operation)), onClick_(std::move(onClick)) {}
  // "Class.operation" of what the button does.
  const std::string& operation() const { return operation_; }
  bool interactable = true;
  Vec2 size{300, 120};  // pixels of the reference screen
  // Does what a tap does, when the button can be tapped.
  void click() {
    if (interactable && isActiveAndEnabled() && onClick_) onClick_();
  }

 private:
  std::string operation_;
  std::function<void()> onClick_;
};

}  // namespace df
