#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// A developer's recording switch: the R key opens a 5-second window of its own. Nothing in the game
// reads the window; the rock recording itself is `JsonData`'s.
class SpawnRecorderScript : public df::Component {
 public:
  explicit SpawnRecorderScript(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "SpawnRecorderScript"; }
  const df::FieldTable& fields() const override;

  void onUpdate() override;

  df::Sequence RecordTime();
  // Kept for the recorder's callers; records nothing.
  void SaveRockData(float posx, float size, float speed);

  // Not used by any behaviour.
  static thread_local int aliveCountE1;

  static constexpr double kWindow = 5;

 private:
  bool recording = false;
};

}  // namespace deepfall
