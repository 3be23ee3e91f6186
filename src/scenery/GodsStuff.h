#pragma once

#include "platform/core/Component.h"

namespace df {
class AudioSource;
}

namespace deepfall {

// Ends the opening: once the dark overlay is fully opaque (or, on a restart, once the short opening
// has run its course) the sky scenery goes and the cave behind it is shown, once.
class GodsStuff : public df::Component {
 public:
  explicit GodsStuff(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "GodsStuff"; }
  const df::FieldTable& fields() const override;

  void onStart() override;
  void onUpdate() override;

  // The thump of the arrival; on a restart also the flash of the character and the end of the opening.
  df::Sequence ThumpDelay();

  df::GameObject* black = nullptr;
  df::GameObject* cbg = nullptr;
  df::GameObject* sky = nullptr;
  df::GameObject* clouds = nullptr;
  df::GameObject* whisps = nullptr;
  df::GameObject* dummyGrimlet = nullptr;
  df::AudioSource* sourceThump = nullptr;

  // Game seconds of the restart opening, from the start of the scene.
  static constexpr double kThumpAt = 0.3;
  static constexpr double kFlashAfterThump = 0.1;
  static constexpr double kFlashLength = 0.53;
  static constexpr double kRestartRest = 3;

 private:
  // True once the overlay is fully opaque: the moment the sky may go unseen.
  bool overlayOpaque() const;

  bool destroy = false;
};

}  // namespace deepfall
