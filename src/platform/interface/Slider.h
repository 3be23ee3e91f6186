#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A slider of the interface: a value held within [minValue, maxValue]; setting it reports the new value.
class Slider : public Component {
 public:
  explicit Slider(GameObject& owner, float minValue = 0, float maxValue = 1)
      : Component(owner), min_(std::min(minValue, maxValue)), max_(std::max(minValue, maxValue)), value_(min_) {}

  float value() const { return value_; }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // Clamps `value` into the range; reports it when it differs from the current one. Not-a-number is ignored.
  void setValue(float value) {
    if (std::isnan(value)) return;
    value = std::clamp(value, min_, max_);
    if (value == value_) return;
    value_ = value;
    if (onValueChanged) onValueChanged(value_);
  }
  // Sets the value without reporting it (for calibrating from stored settings).
  void setValueWithoutNotify(float value) {
    if (!std::isnan(value)) value_ = std::clamp(value, min_, max_);
  }
  // Changes the range (either order) and clamps the value into it without reporting.
  void setRange(float minValue, float maxValue) {
    min_ = std::min(minValue, maxValue);
    max_ = std::max(minValue, maxValue);
    value_ = std::clamp(value_, min_, max_);
  }
  std::function<void(float)> onValueChanged;
  Vec2 size{600, 80};  // pixels of the reference screen

 private:
  float min_;
  float max_;
  float value_;
};

}  // namespace df
