#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// A short effect that switches its own object off a moment after it is switched on; a pooled
// effect is thereby free again for the next request.
class ScriptPART : public df::Component {
 public:
  explicit ScriptPART(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "ScriptPART"; }

  void onActivate() override;

  // How long the effect shows, in game seconds.
  static constexpr double kShowSeconds = 1.2;

 private:
  df::Sequence ghostSparkLength();
};

}  // namespace deepfall
