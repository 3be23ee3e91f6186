#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HoldButton.h"
#include "platform/Light.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/ScrollingTexture.h"
#include "platform/Slider.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Toggle.h"
#include "platform/UIImage.h"
#include "platform/sdl/ScreenLayout.h"

namespace df {

namespace {

// Texts not drawn for this many frames give their textures back (a score changes every frame).
constexpr long kTextKeepFrames = 90;
// The most particles one system shows.
constexpr int kMaxParticles = 200;
// How fast particles leave their emitter, world units per second.
constexpr float kParticleSpeed = 2.0f;

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

bool usable(const Component& c) { return c.isActiveAndEnabled() && !c.gameObject().destroyed(); }

// A deterministic hash for particle directions; the game's generator is never drawn from here.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float unit(std::uint32_t h) { return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff); }

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::string& fontFile)
    : renderer_(renderer), fontFile_(fontFile) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  font(48);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [sprite, texture] : textures_) SDL_DestroyTexture(texture);
  for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  if (particle_) SDL_DestroyTexture(particle_);
}

TTF_Font* SceneRenderer::font(int size) {
  size = std::clamp(size, 4, 512);
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  if (!fontError_.empty()) return nullptr;
  TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), size);
  if (!f) {
    fontError_ = "cannot open the font " + fontFile_ + ": " + TTF_GetError();
    return nullptr;
  }
  fonts_[size] = f;
  return f;
}

SDL_Texture* SceneRenderer::textureOf(const Sprite& sprite) {
  auto it = textures_.find(&sprite);
  if (it != textures_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  if (sprite.width > 0 && sprite.height > 0 &&
      sprite.pixels.size() == static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height)) {
    // 0xRRGGBBAA words are SDL's RGBA8888 on any byte order.
    texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, sprite.width, sprite.height);
    if (texture) {
      SDL_UpdateTexture(texture, nullptr, sprite.pixels.data(), sprite.width * 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
  }
  textures_[&sprite] = texture;
  return texture;
}

SDL_Texture* SceneRenderer::particleTexture() {
  if (particle_) return particle_;
  constexpr int kSize = 32;
  std::vector<std::uint32_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (2.0f * x + 1) / kSize - 1, v = (2.0f * y + 1) / kSize - 1;
      float edge = std::clamp((1 - std::sqrt(u * u + v * v)) * 3, 0.0f, 1.0f);
      pixels[static_cast<std::size_t>(y * kSize + x)] = 0xffffff00u | byte(edge);
    }
  particle_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
  if (particle_) {
    SDL_UpdateTexture(particle_, nullptr, pixels.data(), kSize * 4);
    SDL_SetTextureBlendMode(particle_, SDL_BLENDMODE_BLEND);
  }
  return particle_;
}

SDL_FPoint SceneRenderer::worldToPicture(Vec3 world) const {
  return {ScreenLayout::kWidth / 2 + (world.x - cameraAt_.x) * pixelsPerUnit_,
          ScreenLayout::kHeight / 2 - (world.y - cameraAt_.y) * pixelsPerUnit_};
}

SDL_FRect SceneRenderer::interfaceArea(GameObject& object, Vec2 size) const {
  Vec3 at = object.transform().position();
  Vec3 scale = object.transform().lossyScale();
  float w = size.x * std::abs(scale.x), h = size.y * std::abs(scale.y);
  Vec2 centre = ScreenLayout::interfaceToPicture({at.x, at.y});
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

void SceneRenderer::draw(Engine& engine) {
  ++frame_;
  controls_.clear();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (Scene* scene = engine.activeScene()) {
    drawWorld(*scene);
    drawInterface(*scene);
  }
  forgetOldText();
}

void SceneRenderer::drawWorld(Scene& scene) {
  const Camera* camera = nullptr;
  const Light* light = nullptr;
  for (Component* c : scene.components()) {
    if (!camera)
      if (auto* cam = dynamic_cast<Camera*>(c); cam && usable(*cam)) camera = cam;
    if (!light)
      if (auto* l = dynamic_cast<Light*>(c); l && usable(*l)) light = l;
  }
  float size = camera && camera->orthographicSize > 0.01f ? camera->orthographicSize : 5;
  Vec3 at = camera ? camera->gameObject().transform().position() : Vec3{};
  cameraAt_ = {at.x, at.y};
  pixelsPerUnit_ = ScreenLayout::kHeight / (2 * size);
  Color back = camera ? camera->background : Color{0, 0, 0, 1};
  fill({0, 0, ScreenLayout::kWidth, ScreenLayout::kHeight}, {back.r, back.g, back.b, 1});

  Tint tint;
  if (light) {
    float k = std::max(0.0f, light->intensity);
    tint = {std::min(1.0f, light->color.r * k), std::min(1.0f, light->color.g * k), std::min(1.0f, light->color.b * k)};
  }

  struct Item {
    int order;
    float z;
    std::size_t sequence;
    Component* component;
  };
  std::vector<Item> items;
  std::size_t sequence = 0;
  for (GameObject* object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyed()) continue;
    auto* ownSprite = object->get<SpriteRenderer>();
    for (const auto& c : object->components()) {
      if (!c->enabled()) continue;
      if (auto* r = dynamic_cast<SpriteRenderer*>(c.get()); r && r->sprite()) {
        items.push_back({r->sortingOrder, object->transform().position().z, sequence++, r});
      } else if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && p->isPlaying()) {
        items.push_back({ownSprite ? ownSprite->sortingOrder : 0, object->transform().position().z, sequence++, p});
      }
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.sequence < b.sequence;
  });
  for (const Item& item : items) {
    GameObject& object = item.component->gameObject();
    if (auto* r = dynamic_cast<SpriteRenderer*>(item.component))
      drawSprite(object, *r->sprite(), r->color, r->flipX, tint);
    else
      drawParticles(object, *static_cast<ParticleSystem*>(item.component), tint);
  }
}

void SceneRenderer::drawSprite(GameObject& object, const Sprite& sprite, Color color, bool flipX, Tint tint) {
  SDL_Texture* texture = textureOf(sprite);
  if (!texture || color.a <= 0) return;
  const Transform& t = object.transform();
  Vec3 scale = t.lossyScale();
  float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
  float w = static_cast<float>(sprite.width) / ppu * std::abs(scale.x) * pixelsPerUnit_;
  float h = static_cast<float>(sprite.height) / ppu * std::abs(scale.y) * pixelsPerUnit_;
  SDL_FPoint centre = worldToPicture(t.position());
  SDL_FRect dest{centre.x - w / 2, centre.y - h / 2, w, h};
  if (dest.x > ScreenLayout::kWidth + w + h || dest.y > ScreenLayout::kHeight + w + h || dest.x + w < -h ||
      dest.y + h < -w)
    return;  // well outside the picture, whatever its rotation
  SDL_SetTextureColorMod(texture, byte(color.r * tint.r), byte(color.g * tint.g), byte(color.b * tint.b));
  SDL_SetTextureAlphaMod(texture, byte(color.a));
  int flip = SDL_FLIP_NONE;
  if (flipX != (scale.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
  if (scale.y < 0) flip |= SDL_FLIP_VERTICAL;
  double angle = -static_cast<double>(t.rotation());

  const auto* scroll = object.get<ScrollingTexture>();
  Vec2 offset = scroll && scroll->enabled() ? scroll->offset : Vec2{};
  float ox = offset.x - std::floor(offset.x), oy = offset.y - std::floor(offset.y);
  if ((ox == 0 && oy == 0) || angle != 0) {
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dest, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // A repeating picture moved by its texture offset: the sample point moves by the offset, so the
  // picture moves the other way (left for x, down for y), drawn as four tiles inside its own area.
  SDL_Rect clip{static_cast<int>(std::floor(dest.x)), static_cast<int>(std::floor(dest.y)),
                static_cast<int>(std::ceil(dest.w)) + 1, static_cast<int>(std::ceil(dest.h)) + 1};
  SDL_RenderSetClipRect(renderer_, &clip);
  for (int i = 0; i < 2; ++i)
    for (int j = -1; j < 1; ++j) {
      SDL_FRect tile{dest.x - ox * w + static_cast<float>(i) * w, dest.y + oy * h + static_cast<float>(j) * h, w, h};
      SDL_RenderCopyExF(renderer_, texture, nullptr, &tile, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::drawParticles(GameObject& object, const ParticleSystem& system, Tint tint) {
  SDL_Texture* texture = particleTexture();
  const ParticleSystem::MainModule& m = system.main;
  float life = m.startLifetime;
  if (!texture || life <= 0) return;
  float now = system.playTime();
  // Each particle's birth time: one burst at the start, or a steady stream at the emission rate.
  float rate = std::max(0.0f, system.emissionRate);
  long first = 0, last = 0;
  if (!m.loop) {
    if (now >= life) return;
    last = std::clamp(static_cast<long>(std::lround(rate)), 1L, static_cast<long>(kMaxParticles));
  } else {
    if (rate <= 0) return;
    last = static_cast<long>(std::floor(now * rate)) + 1;
    first = std::max(0L, static_cast<long>(std::floor((now - life) * rate)) + 1);
    first = std::max(first, last - kMaxParticles);
  }
  SDL_FPoint origin = worldToPicture(object.transform().position());
  float size = m.startSize * m.startSizeMultiplier * pixelsPerUnit_;
  auto seed = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&system) >> 4);
  SDL_SetTextureColorMod(texture, byte(m.startColor.r * tint.r), byte(m.startColor.g * tint.g),
                         byte(m.startColor.b * tint.b));
  for (long i = first; i < last; ++i) {
    float born = m.loop ? static_cast<float>(i) / rate : 0;
    float age = now - born;
    if (age < 0 || age >= life) continue;
    std::uint32_t h = mix(seed ^ mix(static_cast<std::uint32_t>(i)));
    float angle = unit(h) * 6.2831853f;
    float speed = kParticleSpeed * (0.4f + 0.6f * unit(mix(h)));
    float f = age / life;
    float s = size * (1 - 0.5f * f);
    float x = origin.x + std::cos(angle) * speed * age * pixelsPerUnit_;
    float y = origin.y - std::sin(angle) * speed * age * pixelsPerUnit_;
    SDL_SetTextureAlphaMod(texture, byte(m.startColor.a * (1 - f)));
    SDL_FRect dest{x - s / 2, y - s / 2, s, s};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
  }
}

void SceneRenderer::drawImage(GameObject& object, const UIImage& image) {
  SDL_FRect area = interfaceArea(object, image.size);
  float fillAmount = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (fillAmount <= 0 || image.color.a <= 0) return;
  // A meter fills along its longer side: upward when tall, rightward when wide.
  bool upward = area.h > area.w;
  SDL_FRect dest = area;
  if (upward) {
    dest.h = area.h * fillAmount;
    dest.y = area.y + area.h - dest.h;
  } else {
    dest.w = area.w * fillAmount;
  }
  SDL_Texture* texture = image.sprite ? textureOf(*image.sprite) : nullptr;
  if (!texture) {
    fill(dest, image.color);
    return;
  }
  const Sprite& sprite = *image.sprite;
  SDL_Rect source{0, 0, sprite.width, sprite.height};
  if (upward) {
    source.h = std::max(1, static_cast<int>(std::lround(static_cast<float>(sprite.height) * fillAmount)));
    source.y = sprite.height - source.h;
  } else {
    source.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(sprite.width) * fillAmount)));
  }
  SDL_SetTextureColorMod(texture, byte(image.color.r), byte(image.color.g), byte(image.color.b));
  SDL_SetTextureAlphaMod(texture, byte(image.color.a));
  SDL_RenderCopyF(renderer_, texture, &source, &dest);
}

void SceneRenderer::drawInterface(Scene& scene) {
  for (GameObject* object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyed() || object->get<SpriteRenderer>()) continue;
    auto* image = object->get<UIImage>();
    if (image && image->enabled()) drawImage(*object, *image);
    for (const auto& c : object->components()) {
      if (!c->enabled()) continue;
      if (auto* button = dynamic_cast<Button*>(c.get())) {
        SDL_FRect area = interfaceArea(*object, button->size);
        // A button without a picture of its own is a plain panel.
        if (!image) {
          fill(area, {0.1f, 0.1f, 0.15f, button->interactable ? 0.75f : 0.35f});
          outline(area, {1, 1, 1, button->interactable ? 0.8f : 0.3f}, 4);
        }
        controls_.push_back({button, area});
      } else if (auto* hold = dynamic_cast<HoldButton*>(c.get())) {
        SDL_FRect area = interfaceArea(*object, hold->size);
        // The press-and-hold strip: faint, with a marker line along its top.
        fill(area, {1, 1, 1, 0.06f});
        fill({area.x + area.w * 0.35f, area.y + 24, area.w * 0.3f, 8}, {1, 1, 1, 0.35f});
        controls_.push_back({hold, area});
      } else if (auto* toggle = dynamic_cast<Toggle*>(c.get())) {
        SDL_FRect area = interfaceArea(*object, {ScreenLayout::kToggleSize, ScreenLayout::kToggleSize});
        fill(area, {0.1f, 0.1f, 0.15f, 0.75f});
        outline(area, {1, 1, 1, 0.9f}, 4);
        if (toggle->isOn())
          fill({area.x + area.w * 0.2f, area.y + area.h * 0.2f, area.w * 0.6f, area.h * 0.6f}, {0.5f, 0.9f, 0.5f, 1});
        controls_.push_back({toggle, area});
      } else if (auto* slider = dynamic_cast<Slider*>(c.get())) {
        SDL_FRect area = interfaceArea(*object, slider->size);
        float span = slider->maxValue() - slider->minValue();
        float f = span > 0 ? (slider->value() - slider->minValue()) / span : 0;
        fill({area.x, area.y + area.h * 0.4f, area.w, area.h * 0.2f}, {1, 1, 1, 0.4f});
        fill({area.x + f * area.w - area.h * 0.3f, area.y, area.h * 0.6f, area.h}, {1, 1, 1, 0.9f});
        controls_.push_back({slider, area});
      }
    }
    if (auto* label = object->get<TextLabel>(); label && label->enabled() && !label->text().empty()) {
      Vec3 at = object->transform().position();
      float scale = std::abs(object->transform().lossyScale().y);
      Vec2 centre = ScreenLayout::interfaceToPicture({at.x, at.y});
      text(label->text(), static_cast<int>(std::lround(static_cast<float>(label->fontSize) * scale)),
           {centre.x, centre.y}, label->color);
    }
  }
}

void SceneRenderer::fill(SDL_FRect area, Color color) {
  if (color.a <= 0) return;
  SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
  SDL_RenderFillRectF(renderer_, &area);
}

void SceneRenderer::outline(SDL_FRect a, Color color, float k) {
  fill({a.x, a.y, a.w, k}, color);
  fill({a.x, a.y + a.h - k, a.w, k}, color);
  fill({a.x, a.y + k, k, a.h - 2 * k}, color);
  fill({a.x + a.w - k, a.y + k, k, a.h - 2 * k}, color);
}

SDL_FPoint SceneRenderer::text(const std::string& line, int size, SDL_FPoint centre, Color color) {
  if (line.empty() || size <= 0 || color.a <= 0) return {0, 0};
  auto key = std::make_pair(size, line);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TTF_Font* f = font(size);
    if (!f) return {0, 0};
    TextEntry entry;
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255})) {
      entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      entry.width = surface->w;
      entry.height = surface->h;
      SDL_FreeSurface(surface);
    }
    it = texts_.emplace(key, entry).first;
  }
  TextEntry& entry = it->second;
  entry.lastUsed = frame_;
  if (!entry.texture) return {0, 0};
  SDL_SetTextureColorMod(entry.texture, byte(color.r), byte(color.g), byte(color.b));
  SDL_SetTextureAlphaMod(entry.texture, byte(color.a));
  auto w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
  SDL_FRect dest{centre.x - w / 2, centre.y - h / 2, w, h};
  SDL_RenderCopyF(renderer_, entry.texture, nullptr, &dest);
  return {w, h};
}

void SceneRenderer::forgetOldText() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace df
