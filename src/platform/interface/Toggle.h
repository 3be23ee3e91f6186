#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace df {

// An on/off switch of the interface; setting it reports the new value.
class Toggle : public Component {
 public:
  explicit Toggle(GameObject& owner) : Component(owner) {}
  bool isOn() const { return on_; }
  void setIsOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    if (onValueChanged) onValueChanged(on);
  }
  // Sets the value without reporting it (for calibrating from stored settings).
  void setIsOnWithoutNotify(bool on) { on_ = on; }
  std::function<void(bool)> onValueChanged;

 private:
  bool on_ = true;
};

}  // namespace df
