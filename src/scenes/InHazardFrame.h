#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace deepfall {

// Puts its object, once created, under the scene object that carries the hazards' frame of
// reference. Spike walls and the flagpole place themselves by local position (their snap points
// and start point are fixed numbers); in that frame the spawn height is where they start, so a
// wall that snaps to a shaft wall stays at the height at which it was placed. Pooled objects stay
// in the pool's list: only their parent changes.
class InHazardFrame : public df::Component {
 public:
  static constexpr const char* kFrameName = "hazardFrame";

  explicit InHazardFrame(df::GameObject& owner) : Component(owner) {}

  void onCreate() override {
    if (df::GameObject* frame = scene().find(kFrameName)) gameObject().setParent(frame);
  }
};

}  // namespace deepfall
