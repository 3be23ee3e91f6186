#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/presentation/ScreenLayout.h"

namespace df {

// The press-and-hold control: reports a press and a release.
class HoldButton : public Component {
 public:
  // The scene keeps its hold controls apart, so that pressing them all need not search it.
  explicit HoldButton(GameObject& owner) : Component(owner) { owner.scene().holdControls_.push_back(this); }
  std::function<void()> onPress;
  std::function<void()> onRelease;
  Vec2 size{ScreenLayout::kWidth, 400};  // pixels of the reference screen

  void press() {
    if (isActiveAndEnabled() && onPress) onPress();
  }
  void release() {
    if (isActiveAndEnabled() && onRelease) onRelease();
  }
};

}  // namespace df
