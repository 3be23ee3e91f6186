#pragma once

namespace df {
class AudioListener;
class Camera;
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class CameraShaker;

// The camera under its holder, with the listener and the shake, and the scene's light.
struct CameraRig {
  df::GameObject& cameraObj;
  df::Camera& camera;
  df::AudioListener& listener;
  CameraShaker& shaker;
  df::GameObject& dirLight;
};

CameraRig buildCameraRig(df::Scene& scene);

}  // namespace deepfall
