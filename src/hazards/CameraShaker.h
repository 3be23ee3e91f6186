#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace df {
class Camera;
}

namespace deepfall {

// Shakes the main camera briefly when the character is hit.
class CameraShaker : public df::Component {
 public:
  explicit CameraShaker(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "CameraShaker"; }
  void describe(df::FieldList& f) override;

 private:
  df::Vec3 cameraInitialPosition{};

 public:
  float shakeMagnitude = 0.003f;
  float shakeTime = 0.05f;
  df::Camera* mainCamera = nullptr;
};

}  // namespace deepfall
