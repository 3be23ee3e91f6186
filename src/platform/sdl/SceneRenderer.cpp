#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/Toggle.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/Light.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/presentation/ScrollingTexture.h"
#include "platform/presentation/Sprite.h"
#include "platform/presentation/SpriteRenderer.h"

namespace df {

namespace {

// Texts not drawn for this many frames give their textures back (a score changes every frame).
constexpr long kTextKeepFrames = 90;
// A particle system not drawn for this many frames is numbered anew when it comes back.
constexpr long kSeedKeepFrames = 90;
// The most particles one system shows.
constexpr int kMaxParticles = 200;
constexpr float kRadiansPerDegree = 3.14159265f / 180;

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

bool onPicture(const SDL_FRect& r) {
  return r.x < ScreenLayout::kWidth && r.y < ScreenLayout::kHeight && r.x + r.w > 0 && r.y + r.h > 0;
}

// The particle picture is even out to two thirds of its radius; this much short of that, its
// smoothed samples are still wholly even.
constexpr float kEvenParticleRadius = 0.55f;

// Whether the even middle of a particle of diameter `size` centred on (x, y) covers the picture.
bool coversPicture(float x, float y, float size) {
  float dx = std::max(x, ScreenLayout::kWidth - x), dy = std::max(y, ScreenLayout::kHeight - y);
  float even = kEvenParticleRadius * size / 2;
  return dx * dx + dy * dy <= even * even;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::string& fontFile)
    : renderer_(renderer), fontFile_(fontFile) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  font(48);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [sprite, picture] : pictures_)
    if (picture.texture) SDL_DestroyTexture(picture.texture);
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

const SceneRenderer::Picture* SceneRenderer::pictureOf(const Sprite& sprite) {
  auto it = pictures_.find(&sprite);
  if (it == pictures_.end()) {
    Picture picture;
    if (sprite.width > 0 && sprite.height > 0 &&
        sprite.pixels.size() == static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height)) {
      // 0xRRGGBBAA words are SDL's RGBA8888 on any byte order.
      picture.texture =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, sprite.width, sprite.height);
      if (picture.texture) {
        SDL_UpdateTexture(picture.texture, nullptr, sprite.pixels.data(), sprite.width * 4);
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
        picture.width = sprite.width;
        picture.height = sprite.height;
        picture.pieces = SpritePieces(sprite.width, sprite.height, sprite.pixels);
        if (std::optional<std::uint32_t> one = picture.pieces.oneColour()) {
          bool exact = true;
          for (int shift = 0; shift < 32; shift += 8)
            if (std::uint32_t c = (*one >> shift) & 0xffu; c != 0 && c != 0xffu) exact = false;
          if (exact) picture.solid = one;
        }
      }
    }
    it = pictures_.emplace(&sprite, std::move(picture)).first;
  }
  return it->second.texture ? &it->second : nullptr;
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
  Rect r = InterfaceHitTest::area(object, size);
  return {r.x, r.y, r.width, r.height};
}

void SceneRenderer::draw(Engine& engine) {
  ++frame_;
  counts_ = {};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (Scene* scene = engine.activeScene()) {
    drawWorld(*scene);
    drawInterface(*scene);
  }
  forgetOldText();
  for (auto it = seeds_.begin(); it != seeds_.end();)
    it = frame_ - it->second.lastUsed > kSeedKeepFrames ? seeds_.erase(it) : std::next(it);
}

void SceneRenderer::drawWorld(Scene& scene) {
  const std::vector<DrawnList::Entry>& drawn = scene.drawn().entries();
  // The first camera and light made, as a walk over every component would find them.
  const Camera* camera = nullptr;
  const Light* light = nullptr;
  for (const DrawnList::Entry& e : drawn) {
    if (!usable(*e.component)) continue;
    if (e.kind == DrawnKind::Camera && (!camera || e.component->serial() < camera->serial()))
      camera = static_cast<const Camera*>(e.component);
    else if (e.kind == DrawnKind::Light && (!light || e.component->serial() < light->serial()))
      light = static_cast<const Light*>(e.component);
  }
  float size = camera && camera->orthographicSize > 0.01f ? camera->orthographicSize : 5;
  Vec3 at = camera ? camera->gameObject().transform().position() : Vec3{};
  cameraAt_ = {at.x, at.y};
  pixelsPerUnit_ = ScreenLayout::kHeight / (2 * size);
  Color back = camera ? camera->background : Color{0, 0, 0, 1};

  Tint tint;
  if (light) {
    // A light switched down to nothing leaves the world's colours alone (the caves); turned up, it
    // washes the world in its colour (the red and green of hell), at most this far, so that the
    // character and the hazards keep their own colours under it.
    constexpr float kStrongestWash = 0.6f;
    float k = kStrongestWash * std::clamp(light->intensity, 0.0f, 1.0f);
    auto wash = [k](float c) { return 1 + (std::clamp(c, 0.0f, 1.0f) - 1) * k; };
    tint = {wash(light->color.r), wash(light->color.g), wash(light->color.b)};
  }

  // Kept from frame to frame, so that drawing allocates nothing once it has seen a busy moment.
  std::vector<Item>& items = items_;
  items.clear();
  std::size_t sequence = 0;
  for (const DrawnList::Entry& e : drawn) {
    if (e.kind != DrawnKind::Sprite && e.kind != DrawnKind::Particles) continue;
    GameObject& object = e.component->gameObject();
    if (!object.activeInHierarchy() || object.destroyed() || !e.component->enabled()) continue;
    float z = object.transform().position().z;
    if (e.kind == DrawnKind::Sprite) {
      if (auto* r = static_cast<SpriteRenderer*>(e.component); r->sprite())
        items.push_back({r->sortingOrder, z, sequence++, r, true});
    } else if (auto* p = static_cast<ParticleSystem*>(e.component); p->isPlaying()) {
      // Without an order of its own, a system takes its object's first sprite's.
      int order = p->sortingOrder.value_or(0);
      if (!p->sortingOrder)
        if (auto* ownSprite = object.get<SpriteRenderer>()) order = ownSprite->sortingOrder;
      items.push_back({order, z, sequence++, p, false});
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.sequence < b.sequence;
  });
  // What lies under a sprite that hides the whole picture is not drawn, the camera's background
  // neither: a software renderer would spend its time on pixels that nobody sees.
  std::size_t from = items.size();
  while (from > 0) {
    const Item& item = items[from - 1];
    if (item.sprite) {
      auto* r = static_cast<SpriteRenderer*>(item.component);
      if (hidesPicture(r->gameObject(), *r->sprite(), r->color)) break;
    }
    --from;
  }
  if (from == 0) {
    // Opaque, so drawn without blending.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    fill({0, 0, ScreenLayout::kWidth, ScreenLayout::kHeight}, {back.r, back.g, back.b, 1});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  } else {
    --from;
  }
  for (std::size_t i = from; i < items.size(); ++i) {
    const Item& item = items[i];
    GameObject& object = item.component->gameObject();
    if (item.sprite) {
      auto* r = static_cast<SpriteRenderer*>(item.component);
      drawSprite(object, *r->sprite(), r->color, r->flipX, r->lit ? tint : Tint{});
    } else
      drawParticles(object, *static_cast<ParticleSystem*>(item.component), tint);
  }
}

namespace {

// Where a sprite goes in the picture, before its rotation.
SDL_FRect placeSprite(const Transform& t, const Sprite& sprite, Vec2 cameraAt, float pixelsPerUnit) {
  Vec3 scale = t.lossyScale();
  float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
  float w = static_cast<float>(sprite.width) / ppu * std::abs(scale.x) * pixelsPerUnit;
  float h = static_cast<float>(sprite.height) / ppu * std::abs(scale.y) * pixelsPerUnit;
  Vec3 at = t.position();
  float x = ScreenLayout::kWidth / 2 + (at.x - cameraAt.x) * pixelsPerUnit;
  float y = ScreenLayout::kHeight / 2 - (at.y - cameraAt.y) * pixelsPerUnit;
  return {x - w / 2, y - h / 2, w, h};
}

}  // namespace

bool SceneRenderer::hidesPicture(GameObject& object, const Sprite& sprite, Color color) {
  const Picture* picture = pictureOf(sprite);
  if (!picture || !picture->pieces.wholeOpaque() || byte(color.a) != 255 || object.transform().rotation() != 0)
    return false;
  // A repeating picture fills its own area whatever its offset.
  SDL_FRect d = placeSprite(object.transform(), sprite, cameraAt_, pixelsPerUnit_);
  return d.x <= 0 && d.y <= 0 && d.x + d.w >= ScreenLayout::kWidth && d.y + d.h >= ScreenLayout::kHeight;
}

void SceneRenderer::drawSprite(GameObject& object, const Sprite& sprite, Color color, bool flipX, Tint tint) {
  const Picture* picture = pictureOf(sprite);
  if (!picture || color.a <= 0) return;
  SDL_Texture* texture = picture->texture;
  const Transform& t = object.transform();
  Vec3 scale = t.lossyScale();
  SDL_FRect dest = placeSprite(t, sprite, cameraAt_, pixelsPerUnit_);
  float w = dest.w, h = dest.h;
  if (dest.x > ScreenLayout::kWidth + w + h || dest.y > ScreenLayout::kHeight + w + h || dest.x + w < -h ||
      dest.y + h < -w)
    return;  // well outside the picture, whatever its rotation
  ++counts_.sprites;
  SDL_SetTextureColorMod(texture, byte(color.r * tint.r), byte(color.g * tint.g), byte(color.b * tint.b));
  std::uint8_t alpha = byte(color.a);
  SDL_SetTextureAlphaMod(texture, alpha);
  int flip = SDL_FLIP_NONE;
  if (flipX != (scale.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
  if (scale.y < 0) flip |= SDL_FLIP_VERTICAL;
  double angle = -static_cast<double>(t.rotation());
  if (angle != 0) {
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dest, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }

  const auto* scroll = object.get<ScrollingTexture>();
  Vec2 offset = scroll && scroll->enabled() ? scroll->offset : Vec2{};
  float ox = offset.x - std::floor(offset.x), oy = offset.y - std::floor(offset.y);
  if (ox == 0 && oy == 0) {
    if (picture->solid) {
      drawSolid(*picture->solid, dest, byte(color.r * tint.r), byte(color.g * tint.g), byte(color.b * tint.b), alpha);
      return;
    }
    drawPieces(*picture, dest, flip, alpha != 255);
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
      drawPieces(*picture, tile, flip, alpha != 255);
    }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::drawPieces(const Picture& picture, const SDL_FRect& dest, int flip, bool blendAll) {
  const float sx = dest.w / static_cast<float>(picture.width), sy = dest.h / static_cast<float>(picture.height);
  bool blending = true;
  for (const SpritePieces::Piece& p : picture.pieces.pieces()) {
    int left = flip & SDL_FLIP_HORIZONTAL ? picture.width - p.x - p.width : p.x;
    int top = flip & SDL_FLIP_VERTICAL ? picture.height - p.y - p.height : p.y;
    // Both edges from the sprite's own corner, so that neighbouring pieces meet exactly.
    float x0 = dest.x + static_cast<float>(left) * sx, x1 = dest.x + static_cast<float>(left + p.width) * sx;
    float y0 = dest.y + static_cast<float>(top) * sy, y1 = dest.y + static_cast<float>(top + p.height) * sy;
    SDL_FRect to{x0, y0, x1 - x0, y1 - y0};
    if (!onPicture(to)) continue;
    if (bool blend = blendAll || !p.opaque; blend != blending) {
      blending = blend;
      SDL_SetTextureBlendMode(picture.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    SDL_Rect from{p.x, p.y, p.width, p.height};
    SDL_RenderCopyExF(renderer_, picture.texture, &from, &to, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  if (!blending) SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
}

void SceneRenderer::drawSolid(std::uint32_t texel, SDL_FRect area, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                              std::uint8_t a) {
  auto channel = [texel](int shift, std::uint8_t mod) {
    return ((texel >> shift) & 0xffu) != 0 ? mod : std::uint8_t{0};
  };
  std::uint8_t alpha = channel(0, a);
  if (alpha == 0) return;
  SDL_SetRenderDrawColor(renderer_, channel(24, r), channel(16, g), channel(8, b), alpha);
  SDL_RenderFillRectF(renderer_, &area);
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
  std::uint32_t seed = particleSeed(system);
  const std::uint8_t r = byte(m.startColor.r * tint.r), g = byte(m.startColor.g * tint.g),
                     b = byte(m.startColor.b * tint.b);
  SDL_SetTextureColorMod(texture, r, g, b);
  // Particles whose even middle covers the whole picture (a wind grown far beyond the screen) only
  // wash it in their colour, and washes of one colour add up in any order: what still shows
  // through is the product of what each lets through. They are laid as one fill at the end.
  float through = 1;
  for (long i = first; i < last; ++i) {
    float born = m.loop ? static_cast<float>(i) / rate : 0;
    float age = now - born;
    if (age < 0 || age >= life) continue;
    std::uint32_t h = mix(seed ^ mix(static_cast<std::uint32_t>(i)));
    float angle = (system.shape.direction + (unit(h) - 0.5f) * system.shape.arc) * kRadiansPerDegree;
    float speed = m.startSpeed * (0.4f + 0.6f * unit(mix(h)));
    float f = age / life;
    float s = size * (1 - (1 - system.endSize) * f);
    float x = origin.x + std::cos(angle) * speed * age * pixelsPerUnit_;
    float y = origin.y - std::sin(angle) * speed * age * pixelsPerUnit_;
    std::uint8_t alpha = byte(m.startColor.a * (1 - f));
    SDL_FRect dest{x - s / 2, y - s / 2, s, s};
    if (alpha == 0 || !onPicture(dest)) continue;
    ++counts_.particles;
    if (system.glow) {
      drawEmber(texture, x, y, s, alpha);
      continue;
    }
    if (coversPicture(x, y, s)) {
      through *= 1 - static_cast<float>(alpha) / 255;
      continue;
    }
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
  }
  if (std::uint8_t wash = byte(1 - through); wash > 0) {
    SDL_SetRenderDrawColor(renderer_, r, g, b, wash);
    SDL_FRect all{0, 0, ScreenLayout::kWidth, ScreenLayout::kHeight};
    SDL_RenderFillRectF(renderer_, &all);
  }
}

void SceneRenderer::drawEmber(SDL_Texture* texture, float x, float y, float size, std::uint8_t alpha) {
  // A faint wide halo, then the core, both adding light.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
  const float halo = size * 2.4f;
  SDL_FRect wide{x - halo / 2, y - halo / 2, halo, halo};
  SDL_SetTextureAlphaMod(texture, static_cast<std::uint8_t>(alpha / 4));
  SDL_RenderCopyF(renderer_, texture, nullptr, &wide);
  SDL_FRect core{x - size / 2, y - size / 2, size, size};
  SDL_SetTextureAlphaMod(texture, alpha);
  SDL_RenderCopyF(renderer_, texture, nullptr, &core);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

std::uint32_t SceneRenderer::particleSeed(const ParticleSystem& system) {
  // Systems are numbered as they are first drawn, so a run draws the same particles every time.
  auto [it, added] = seeds_.try_emplace(&system, Seed{nextSeed_, frame_});
  if (added) ++nextSeed_;
  it->second.lastUsed = frame_;
  return mix(it->second.value);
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
  const Picture* picture = image.sprite ? pictureOf(*image.sprite) : nullptr;
  SDL_Texture* texture = picture ? picture->texture : nullptr;
  if (!texture) {
    fill(dest, image.color);
    return;
  }
  if (picture->solid) {
    // Any part of a one-colour picture is that colour.
    drawSolid(*picture->solid, dest, byte(image.color.r), byte(image.color.g), byte(image.color.b),
              byte(image.color.a));
    ++counts_.panels;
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
  ++counts_.panels;
}

void SceneRenderer::drawInterface(Scene& scene) {
  const std::vector<DrawnList::Entry>& drawn = scene.drawn().entries();
  auto isInterface = [](DrawnKind k) { return k >= DrawnKind::Image; };
  // The drawn components of one object stand together: each object with a part of the interface
  // is drawn in turn, in creation order.
  for (std::size_t i = 0, end = 0; i < drawn.size(); i = end) {
    end = i + 1;
    while (end < drawn.size() && drawn[end].object == drawn[i].object) ++end;
    if (std::none_of(drawn.begin() + static_cast<std::ptrdiff_t>(i), drawn.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const DrawnList::Entry& e) { return isInterface(e.kind); }))
      continue;
    GameObject* object = &drawn[i].component->gameObject();
    if (!object->activeInHierarchy() || object->destroyed() || object->get<SpriteRenderer>()) continue;
    auto* image = object->get<UIImage>();
    if (image && image->enabled()) drawImage(*object, *image);
    for (std::size_t j = i; j < end; ++j) {
      Component* c = drawn[j].component;
      if (!c->enabled()) continue;
      if (auto* button = drawn[j].kind == DrawnKind::Button ? static_cast<Button*>(c) : nullptr) {
        SDL_FRect area = interfaceArea(*object, button->size);
        // A button without a picture of its own is a plain panel.
        if (!image) {
          fill(area, {0.1f, 0.1f, 0.15f, button->interactable ? 0.75f : 0.35f});
          outline(area, {1, 1, 1, button->interactable ? 0.8f : 0.3f}, 4);
        }
      } else if (auto* hold = drawn[j].kind == DrawnKind::HoldButton ? static_cast<HoldButton*>(c) : nullptr) {
        SDL_FRect area = interfaceArea(*object, hold->size);
        // The press-and-hold strip: faint, with a marker line along its top.
        fill(area, {1, 1, 1, 0.06f});
        fill({area.x + area.w * 0.35f, area.y + 24, area.w * 0.3f, 8}, {1, 1, 1, 0.35f});
      } else if (auto* toggle = drawn[j].kind == DrawnKind::Toggle ? static_cast<Toggle*>(c) : nullptr) {
        SDL_FRect area = interfaceArea(*object, {ScreenLayout::kToggleSize, ScreenLayout::kToggleSize});
        fill(area, {0.1f, 0.1f, 0.15f, 0.75f});
        outline(area, {1, 1, 1, 0.9f}, 4);
        if (toggle->isOn())
          fill({area.x + area.w * 0.2f, area.y + area.h * 0.2f, area.w * 0.6f, area.h * 0.6f}, {0.5f, 0.9f, 0.5f, 1});
      } else if (auto* slider = drawn[j].kind == DrawnKind::Slider ? static_cast<Slider*>(c) : nullptr) {
        SDL_FRect area = interfaceArea(*object, slider->size);
        float span = slider->maxValue() - slider->minValue();
        float f = span > 0 ? (slider->value() - slider->minValue()) / span : 0;
        fill({area.x, area.y + area.h * 0.4f, area.w, area.h * 0.2f}, {1, 1, 1, 0.4f});
        fill({area.x + f * area.w - area.h * 0.3f, area.y, area.h * 0.6f, area.h}, {1, 1, 1, 0.9f});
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
  ++counts_.panels;
}

void SceneRenderer::outline(SDL_FRect a, Color color, float k) {
  fill({a.x, a.y, a.w, k}, color);
  fill({a.x, a.y + a.h - k, a.w, k}, color);
  fill({a.x, a.y + k, k, a.h - 2 * k}, color);
  fill({a.x + a.w - k, a.y + k, k, a.h - 2 * k}, color);
}

void SceneRenderer::ring(SDL_FRect a, float radius, float thickness, Color color) {
  if (color.a <= 0 || thickness <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(a.w, a.h) / 2);
  // The path round the rounded rectangle, a quarter circle at each corner; the band between the
  // path and its copy `thickness` further out is drawn as one strip of triangles.
  constexpr int kCornerSteps = 8;
  constexpr float kQuarter = 1.5707963f;
  const SDL_FPoint corners[] = {{a.x + a.w - radius, a.y + a.h - radius},
                                {a.x + radius, a.y + a.h - radius},
                                {a.x + radius, a.y + radius},
                                {a.x + a.w - radius, a.y + radius}};
  const SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
  std::vector<SDL_Vertex> strip;
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= kCornerSteps; ++i) {
      float angle = kQuarter * (static_cast<float>(corner) + static_cast<float>(i) / kCornerSteps);
      float dx = std::cos(angle), dy = std::sin(angle);
      SDL_FPoint at = corners[corner];
      strip.push_back({{at.x + dx * radius, at.y + dy * radius}, c, {0, 0}});
      strip.push_back({{at.x + dx * (radius + thickness), at.y + dy * (radius + thickness)}, c, {0, 0}});
    }
  strip.push_back(strip[0]);
  strip.push_back(strip[1]);
  std::vector<int> indices;
  for (int i = 0; i + 3 < static_cast<int>(strip.size()); i += 2)
    indices.insert(indices.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
  SDL_RenderGeometry(renderer_, nullptr, strip.data(), static_cast<int>(strip.size()), indices.data(),
                     static_cast<int>(indices.size()));
  ++counts_.panels;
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
  ++counts_.texts;
  return {w, h};
}

bool SceneRenderer::picture(const Sprite& sprite, SDL_FRect area) {
  const Picture* p = pictureOf(sprite);
  if (!p) return false;
  SDL_SetTextureColorMod(p->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(p->texture, 255);
  SDL_RenderCopyF(renderer_, p->texture, nullptr, &area);
  ++counts_.panels;
  return true;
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
