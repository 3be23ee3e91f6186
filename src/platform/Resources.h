/*
 * Keeps each asset in a map keyed by name and owns it. The add methods store a sprite, clip or
 * text under its name, and the lookups hand back a plain pointer to the stored object, or a copy
 * for texts. Registering a name again destroys the earlier sprite or clip, so pointers taken
 * before that must not be used afterwards.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/AudioClip.h"
#include "platform/Sprite.h"

namespace df {

// The app's resources by name: sprites, audio clips and text assets. The game registers its
// procedural art and sound at start-up; lookups of unknown names yield nothing.
class Resources {
 public:
  const Sprite* sprite(const std::string& name) const;
  const AudioClip* clip(const std::string& name) const;
  // Returns a copy, so a later addText under the same name does not change what the caller holds.
  std::optional<std::string> text(const std::string& name) const;

  const Sprite& addSprite(Sprite sprite);
  const AudioClip& addClip(AudioClip clip);
  void addText(const std::string& name, std::string text) { texts_[name] = std::move(text); }

 private:
  std::map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  std::map<std::string, std::string> texts_;
};

inline const Sprite* Resources::sprite(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second.get();
}
inline const AudioClip* Resources::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.get();
}
inline std::optional<std::string> Resources::text(const std::string& name) const {
  auto it = texts_.find(name);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}
inline const Sprite& Resources::addSprite(Sprite sprite) {
  // The slot is found before the move, because moving the sprite may empty the name that serves as
  // the key.
  auto& slot = sprites_[sprite.name];
  slot = std::make_unique<Sprite>(std::move(sprite));
  return *slot;
}
inline const AudioClip& Resources::addClip(AudioClip clip) {
  auto& slot = clips_[clip.name];
  slot = std::make_unique<AudioClip>(std::move(clip));
  return *slot;
}

}  // namespace df
