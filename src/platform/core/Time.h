#pragma once

namespace df {

// The clocks of one engine. Game time is scaled by `timeScale` and capped per frame;
// real time is neither.
class Time {
 public:
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;
  static constexpr float kPhysicsStep = 0.02f;

  float timeScale = 1.0f;
  float deltaTime = 0.0f;          // game seconds of this frame
  float unscaledDeltaTime = 0.0f;  // real seconds of this frame
  double time = 0.0;               // game seconds since start
  double unscaledTime = 0.0;       // real seconds since start
  double physicsTime = 0.0;        // game time the physics clock has reached
  long frameCount = 0;             // frames begun so far; the current frame's index is frameCount - 1

  // Advances both clocks by one frame of `realSeconds`.
  void advance(float realSeconds) {
    unscaledDeltaTime = realSeconds;
    deltaTime = (realSeconds < kMaxFrameTime ? realSeconds : kMaxFrameTime) * timeScale;
    time += deltaTime;
    unscaledTime += realSeconds;
    ++frameCount;
  }
};

}  // namespace df
