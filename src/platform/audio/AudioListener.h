#pragma once

#include "platform/core/Component.h"

namespace df {

// The scene's ears: while a scene has audio listeners, its sounds are heard only through an enabled one.
class AudioListener : public Component {
 public:
  explicit AudioListener(GameObject& owner) : Component(owner) {}
};

}  // namespace df
