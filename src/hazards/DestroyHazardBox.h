#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// A trigger area past the top of the shaft: every hazard that enters it is switched off, which
// hands pooled hazards back to the pool.
class DestroyHazardBox : public df::Component {
 public:
  explicit DestroyHazardBox(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "DestroyHazardBox"; }

  void onTriggerEnter(df::Collider2D& other) override;
};

}  // namespace deepfall
