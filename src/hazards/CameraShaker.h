#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {
class Camera;
}

namespace deepfall {

// Shakes the main camera briefly when the character is hit.
class CameraShaker : public df::Component {
 public:
  explicit CameraShaker(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "CameraShaker"; }
  const df::FieldTable& fields() const override;

  // Puts the camera at its rest position and shakes it for `shakeTime` seconds.
  void ShakeIt();
  // One step of the shake: a small random nudge on x and y, adding up over the shake.
  void StartCameraShaking();
  // Ends every running shake and puts the camera back at rest.
  void stopCameraShaking();

  // The camera's rest position over the shaft.
  static constexpr df::Vec3 kRestPosition{2.97f, -6.2f, -7.5f};

 private:
  df::Vec3 cameraInitialPosition{};

 public:
  float shakeMagnitude = 0.003f;
  float shakeTime = 0.05f;
  df::Camera* mainCamera = nullptr;
};

}  // namespace deepfall
