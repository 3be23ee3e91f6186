/*
 * Assembles the camera, its holder and the light, and returns references to them for the other
 * builders. It has to run before buildBackdrop, which takes the light, and buildPauseScreen, which
 * takes the listener.
 */
#include "scenes/game/CameraRig.h"

#include "hazards/CameraShaker.h"
#include "platform/audio/AudioListener.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/Light.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"

namespace deepfall {

CameraRig buildCameraRig(df::Scene& s) {
  df::GameObject& holder = kit::object(s, "CameraHolder", nullptr, tuning::kCameraHolder);
  df::GameObject& cameraObj = kit::object(s, "Main Camera", &holder, tuning::kCameraRest);
  auto& camera = cameraObj.add<df::Camera>();
  auto& listener = cameraObj.add<df::AudioListener>();
  camera.orthographicSize = tuning::kCameraStartSize;
  auto& shaker = cameraObj.add<CameraShaker>();
  shaker.mainCamera = &camera;
  df::GameObject& dirLight = kit::object(s, "dirLight");
  dirLight.add<df::Light>();
  // The references bind by position, so this order must match the fields of CameraRig.
  return {cameraObj, camera, listener, shaker, dirLight};
}

}  // namespace deepfall
