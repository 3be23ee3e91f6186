/*
 * Keeps sprites and clips under their names and lets a recipe's work wait. With facts known ahead,
 * the nth recipe takes the nth entry, gets a blank object of that size and is set aside; `makeAll`
 * later runs it and fills the same object. A returned reference therefore stays good across
 * `makeAll`, but registering the name again destroys the object behind it.
 */
#include "platform/services/Resources.h"

#include <utility>

namespace df {

const Sprite& Resources::addSprite(Sprite sprite) {
  // A recipe still waiting under this name is dropped, or `makeAll` would paint over the sprite
  // given here.
  paintLater_.erase(sprite.name);
  auto& slot = sprites_[sprite.name];
  slot = std::make_unique<Sprite>(std::move(sprite));
  return *slot;
}

const AudioClip& Resources::addClip(AudioClip clip) {
  makeLater_.erase(clip.name);
  clip.frames = clip.samples.size();
  auto& slot = clips_[clip.name];
  slot = std::make_unique<AudioClip>(std::move(clip));
  return *slot;
}

void Resources::knowAhead(std::span<const SpriteFacts> sprites, std::span<const ClipFacts> clips) {
  spriteFacts_ = sprites;
  clipFacts_ = clips;
  // Facts are matched by position, so the next recipe takes entry 0 of the new table.
  spriteRecipes_ = clipRecipes_ = 0;
}

const Sprite& Resources::addSprite(SpriteRecipe paint) {
  const std::size_t index = spriteRecipes_++;
  // Past the end of the table, or without one, the recipe runs now: only its result tells the
  // name.
  if (index >= spriteFacts_.size()) {
    const Sprite& made = addSprite(paint());
    spriteOrder_.push_back(made.name);
    return made;
  }
  const SpriteFacts* facts = &spriteFacts_[index];
  const std::string name(facts->name);
  Sprite named;
  named.name = name;
  named.width = facts->width;
  named.height = facts->height;
  named.pixelsPerUnit = facts->pixelsPerUnit;
  const Sprite& kept = addSprite(std::move(named));
  // Stored after `addSprite`, which erases a recipe waiting under this name.
  paintLater_[name] = std::move(paint);
  spriteOrder_.push_back(name);
  return kept;
}

const AudioClip& Resources::addClip(ClipRecipe make) {
  const std::size_t index = clipRecipes_++;
  if (index >= clipFacts_.size()) {
    const AudioClip& made = addClip(make());
    clipOrder_.push_back(made.name);
    return made;
  }
  const ClipFacts* facts = &clipFacts_[index];
  const std::string name(facts->name);
  AudioClip named;
  named.name = name;
  named.sampleRate = facts->sampleRate;
  const AudioClip& kept = addClip(std::move(named));
  // `addClip` has just set `frames` to 0 from the empty samples, so the known length goes in
  // afterwards.
  clips_[name]->frames = static_cast<std::size_t>(facts->frames);
  makeLater_[name] = std::move(make);
  clipOrder_.push_back(name);
  return kept;
}

std::string Resources::makeAll() {
  std::string differing;
  auto note = [&differing](const std::string& name) { differing += (differing.empty() ? "" : " ") + name; };
  for (auto& [name, paint] : paintLater_) {
    Sprite& kept = *sprites_[name];
    Sprite made = paint();
    // Compared before the facts are overwritten: a sprite named as 64 by 64 but painted 64 by 32
    // is reported, and still takes the painted size.
    if (made.name != name || made.width != kept.width || made.height != kept.height ||
        made.pixelsPerUnit != kept.pixelsPerUnit)
      note(name);
    // Filled in place: the game holds the sprite by address.
    kept.width = made.width;
    kept.height = made.height;
    kept.pixelsPerUnit = made.pixelsPerUnit;
    kept.pixels = std::move(made.pixels);
  }
  paintLater_.clear();
  for (auto& [name, make] : makeLater_) {
    AudioClip& kept = *clips_[name];
    AudioClip made = make();
    if (made.name != name || made.samples.size() != kept.frames || made.sampleRate != kept.sampleRate) note(name);
    kept.sampleRate = made.sampleRate;
    kept.samples = std::move(made.samples);
    kept.frames = kept.samples.size();
  }
  makeLater_.clear();
  return differing;
}

std::vector<SpriteFacts> Resources::spriteFacts() const {
  std::vector<SpriteFacts> facts;
  // A name registered twice as a recipe is listed twice, which keeps positions in step with the
  // registrations.
  for (const std::string& name : spriteOrder_) {
    const Sprite& s = *sprites_.at(name);
    facts.push_back({s.name, s.width, s.height, s.pixelsPerUnit});
  }
  return facts;
}

std::vector<ClipFacts> Resources::clipFacts() const {
  std::vector<ClipFacts> facts;
  for (const std::string& name : clipOrder_) {
    const AudioClip& c = *clips_.at(name);
    facts.push_back({c.name, c.sampleRate, static_cast<int>(c.frameCount())});
  }
  return facts;
}

}  // namespace df
