#pragma once

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace deepfall {

// The afterimage trail of a dash; enabled only while the character dashes.
class echoEffect : public df::Component {
 public:
  explicit echoEffect(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "echoEffect"; }
  const df::FieldTable& fields() const override;
  void onUpdate() override;

  float timeBtwSpawns = 0;
  float startTimeBtwSpawns = 0;
  df::Template echo;
};

}  // namespace deepfall
