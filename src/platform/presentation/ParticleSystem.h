#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A particle emitter; the game touches only its main module and play/stop. Its clock runs on game
// time × simulation speed while it plays; a system that does not loop is one burst and stops by
// itself once the burst's particles have lived their start lifetime. Stopping freezes the clock.
class ParticleSystem : public Component {
 public:
  // A stopped system sits out the frame walk until it plays.
  explicit ParticleSystem(GameObject& owner) : Component(owner) { wantUpdates(false); }

  struct MainModule {
    float startLifetime = 1;
    float startSize = 1;
    float startSizeMultiplier = 1;
    float simulationSpeed = 1;
    float startSpeed = 2;  // world units per second, away from the emitter
    Color startColor{};
    bool loop = true;
  };
  MainModule main;
  // Where particles head: around `direction` (degrees, 0 to the right, 90 up) within `arc` degrees.
  struct ShapeModule {
    float direction = 90;
    float arc = 360;
  };
  ShapeModule shape;
  // Its own place among the sprites; unset, that of a sprite on the same object (or 0).
  std::optional<int> sortingOrder;
  float emissionRate = 10;  // particles per second while playing
  // A particle's size at the end of its life, as a share of its start size; it fades out as well.
  float endSize = 0.5f;
  // Glowing particles (embers) add their light to what lies under them, inside a soft halo.
  bool glow = false;
  // Starts from the beginning each time its object is switched on, as effects shown by activation expect.
  bool playOnAwake = true;

  // Starts (or restarts) the system from its beginning.
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  // Seconds since the last play, in the system's own (simulation-speed) time; drawn by backends.
  float playTime() const { return playTime_; }

  void onActivate() override;
  void onUpdate() override;

 private:
  bool playing_ = false;
  float playTime_ = 0;
};

}  // namespace df
