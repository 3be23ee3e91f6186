#pragma once

#include "platform/core/Component.h"

namespace deepfall {

// A marker on whoosh effects; it has no behaviour of its own.
class whooshes : public df::Component {
 public:
  explicit whooshes(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "whooshes"; }

  void onStart() override {}
  void onUpdate() override {}
};

}  // namespace deepfall
