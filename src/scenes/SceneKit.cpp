/*
 * Builds scene objects and fits them with components, finding sprites, clips and mixers by name
 * through the engine. A caller makes an object first, then passes it to the helpers that add to
 * it; these reach the engine through the object's own scene. The returned references let the
 * caller adjust a component afterwards, as the menu does to loop its music.
 */
#include "scenes/SceneKit.h"

#include <utility>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Resources.h"

namespace deepfall::kit {

df::GameObject& object(df::Scene& scene, std::string name, df::GameObject* parent, df::Vec3 at, bool active,
                       std::string tag) {
  df::GameObject& o = scene.create(std::move(name), std::move(tag), parent);
  o.transform().localPosition = at;
  // An inactive object still takes components and children, so a hidden screen can be built whole
  // and shown later.
  if (!active) o.setActive(false);
  return o;
}

const df::Sprite* spriteNamed(df::Scene& scene, const std::string& name) {
  return scene.engine().resources().sprite(name);
}

const df::AudioClip* clipNamed(df::Scene& scene, const std::string& name) {
  return scene.engine().resources().clip(name);
}

df::SpriteRenderer& drawn(df::GameObject& o, const char* sprite, int order) {
  auto& r = o.add<df::SpriteRenderer>(spriteNamed(o.scene(), sprite));
  r.sortingOrder = order;
  return r;
}

df::SpriteRenderer& drawn(df::GameObject& o, const char* sprite, int order, df::Vec3 scale) {
  auto& r = drawn(o, sprite, order);
  // Replaces the object's scale rather than multiplying it, and children placed under the object
  // inherit the stretch.
  o.transform().localScale = scale;
  return r;
}

df::UIImage& image(df::GameObject& o, const char* sprite, df::Vec2 size) {
  auto& i = o.add<df::UIImage>(spriteNamed(o.scene(), sprite));
  i.size = size;
  return i;
}

df::TextLabel& label(df::GameObject& o, std::string text, float fontSize, df::Color colour) {
  auto& t = o.add<df::TextLabel>(std::move(text));
  t.fontSize = fontSize;
  t.color = colour;
  return t;
}

df::Vec2 buttonSize(ButtonSize size) {
  // The faces are painted at 15:4; both sizes keep it.
  return size == ButtonSize::Large ? df::Vec2{600, 160} : df::Vec2{420, 112};
}

void buttonFace(df::GameObject& o, ButtonLook look, ButtonSize size, std::string caption) {
  image(o, look == ButtonLook::Primary ? "uiButtonPrimary" : "uiButton", buttonSize(size));
  // An empty caption adds no label, which leaves the face free for the caller's own icon and text,
  // as on the store buttons.
  if (!caption.empty()) label(o, std::move(caption), size == ButtonSize::Large ? 72 : 52);
}

df::AudioSource& sound(df::GameObject& o, const char* clip, const char* mixer) {
  // A null name skips the lookup, and an unregistered name finds null, so either way the source
  // starts without a clip.
  auto& a = o.add<df::AudioSource>(clip ? clipNamed(o.scene(), clip) : nullptr);
  a.output = &o.scene().engine().mixer(mixer);
  return a;
}

df::ParticleSystem& effect(df::GameObject& o, df::Color colour, float size, float rate) {
  auto& p = o.add<df::ParticleSystem>();
  p.main.startColor = colour;
  p.main.startSize = size;
  p.emissionRate = rate;
  return p;
}

}  // namespace deepfall::kit
