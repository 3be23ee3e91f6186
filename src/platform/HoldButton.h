#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Math.h"

namespace df {

// The press-and-hold control: reports a press and a release.
class HoldButton : public Component {
 public:
  explicit HoldButton(GameObject& owner) : Component(owner) {}
  std::function<void()> onPress;
  std::function<void()> onRelease;
  Vec2 size{1080, 400};  // pixels of the reference screen

  void press() {
    if (isActiveAndEnabled() && onPress) onPress();
  }
  void release() {
    if (isActiveAndEnabled() && onRelease) onRelease();
  }
};

}  // namespace df
