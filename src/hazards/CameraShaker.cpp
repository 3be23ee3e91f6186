/*
 * Jolts the main camera by stacking small random offsets on its position. ShakeIt resets the
 * camera, then schedules a repeating nudge and a single stop, which cancels the repeat and
 * restores the saved position.
 */
#include "hazards/CameraShaker.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/presentation/Camera.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {
constexpr double kStepInterval = 0.005;
}

void CameraShaker::ShakeIt() {
  // Starting from rest keeps offsets left by a shake still running out of this one.
  mainCamera->transform().localPosition = kRestPosition;
  cameraInitialPosition = kRestPosition;
  invokeRepeating("StartCameraShaking", 0, kStepInterval, [this] { StartCameraShaking(); });
  invoke("stopCameraShaking", shakeTime, [this] { stopCameraShaking(); });
}

void CameraShaker::StartCameraShaking() {
  df::Random& random = engine().random();
  const float r1 = random.range(0.0f, 1.0f);
  const float r2 = random.range(0.0f, 1.0f);
  // With reduced motion the camera stands still; the draws are made all the same, so that the
  // rest of the run plays as it would.
  if (engine().prefs().getInt(SettingsScreen::kReducedMotionKey) == 1) return;
  df::Transform& t = mainCamera->transform();
  df::Vec3 p = t.position();
  // Maps a draw in 0 to 1 onto plus or minus shakeMagnitude: 0.75 with 0.003 gives 0.0045 - 0.003
  // = 0.0015.
  p.x += r1 * 2 * shakeMagnitude - shakeMagnitude;
  p.y += r2 * 2 * shakeMagnitude - shakeMagnitude;
  t.setPosition(p);
}

void CameraShaker::stopCameraShaking() {
  // The name must match the one given to invokeRepeating, or the nudges would go on.
  cancelInvoke("StartCameraShaking");
  mainCamera->transform().localPosition = cameraInitialPosition;
}

const df::FieldTable& CameraShaker::fields() const {
  static const df::FieldTable table{
      {"cameraInitialPosition", &CameraShaker::cameraInitialPosition},
      {"shakeMagnitude", &CameraShaker::shakeMagnitude},
      {"shakeTime", &CameraShaker::shakeTime},
      {"mainCamera", &CameraShaker::mainCamera},
  };
  return table;
}

}  // namespace deepfall
