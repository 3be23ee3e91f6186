#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace df {
class AudioSource;
struct AudioClip;
}  // namespace df

namespace deepfall {

// Plays the interface's click sounds.
class ClickSound : public df::Component {
 public:
  explicit ClickSound(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "ClickSound"; }
  const df::FieldTable& fields() const override;

  // Plays click clip `index`; an index without a clip is logged and plays nothing.
  void Click(int index);

  df::AudioSource* clickSource = nullptr;
  std::vector<const df::AudioClip*> clickClips;
};

}  // namespace deepfall
