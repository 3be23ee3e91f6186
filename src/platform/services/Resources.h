#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/presentation/Sprite.h"
#include "platform/services/AssetFacts.h"

namespace df {

// The app's resources by name: sprites, audio clips and text assets. The game registers its
// procedural art and sound at start-up; lookups of unknown names yield nothing.
//
// A picture or sound registered as a recipe whose facts are known ahead is only named: it has its
// name and size or length and no pixels or samples until `makeAll`, which a backend that draws and
// plays calls. A headless run never pays for what nobody sees or hears. Without facts a recipe runs
// at once.
class Resources {
 public:
  using SpriteRecipe = std::function<Sprite()>;
  using ClipRecipe = std::function<AudioClip()>;

  const Sprite* sprite(const std::string& name) const;
  const AudioClip* clip(const std::string& name) const;
  std::optional<std::string> text(const std::string& name) const;

  const Sprite& addSprite(Sprite sprite);
  const AudioClip& addClip(AudioClip clip);
  void addText(const std::string& name, std::string text) { texts_[name] = std::move(text); }
  // A text the program holds for its whole run (built into it): kept as a view, never copied here.
  void addBuiltInText(const std::string& name, std::string_view text) { texts_[name] = text; }

  // The facts of the recipes registered from now on, in the order they are registered (the build
  // measures them by registering the same recipes in the same order); the tables must outlive this.
  void knowAhead(std::span<const SpriteFacts> sprites, std::span<const ClipFacts> clips);
  const Sprite& addSprite(SpriteRecipe paint);
  const AudioClip& addClip(ClipRecipe make);
  // Paints and synthesises everything only named so far. Returns the names whose result differs
  // from the facts they were named with (empty when the facts are the build's own).
  std::string makeAll();
  std::size_t waiting() const { return paintLater_.size() + makeLater_.size(); }
  // The facts of everything registered as a recipe, in registration order: what the build measures.
  std::vector<SpriteFacts> spriteFacts() const;
  std::vector<ClipFacts> clipFacts() const;

 private:
  std::map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  std::map<std::string, std::variant<std::string, std::string_view>> texts_;
  std::span<const SpriteFacts> spriteFacts_;
  std::span<const ClipFacts> clipFacts_;
  std::size_t spriteRecipes_ = 0, clipRecipes_ = 0;
  std::vector<std::string> spriteOrder_, clipOrder_;
  std::map<std::string, SpriteRecipe> paintLater_;
  std::map<std::string, ClipRecipe> makeLater_;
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
  return std::visit([](const auto& text) { return std::string(text); }, it->second);
}

}  // namespace df
