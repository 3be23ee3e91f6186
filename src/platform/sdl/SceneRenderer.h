#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/sdl/DrawCounts.h"
#include "platform/sdl/SpritePieces.h"

namespace df {

class Component;
class Engine;
class GameObject;
class ParticleSystem;
class Scene;
struct Sprite;

// Draws the active scene into the renderer's 1080x1920 logical picture (see ScreenLayout.h for
// where things go): the world through the camera, then the interface, whose controls take the
// places InterfaceHitTest tests touches against.
class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, const std::string& fontFile);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // False when the font could not be opened (text is then left out); `fontError` says why.
  bool hasFont() const { return fontError_.empty(); }
  const std::string& fontError() const { return fontError_; }

  void draw(Engine& engine);
  // What the last `draw` put on the picture, the pieces drawn over it since included.
  const DrawCounts& counts() const { return counts_; }

  // Pieces for screens drawn over the game (advert, leaderboard). Picture pixels.
  void fill(SDL_FRect area, Color color);
  void outline(SDL_FRect area, Color color, float thickness);
  // A band `thickness` wide round the outside of `area`, its corners rounded with `radius`.
  void ring(SDL_FRect area, float radius, float thickness, Color color);
  // Draws one line of text centred on `centre`; returns its size.
  SDL_FPoint text(const std::string& line, int size, SDL_FPoint centre, Color color);
  // Draws a sprite stretched over `area`; false when it has no picture.
  bool picture(const Sprite& sprite, SDL_FRect area);

 private:
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    long lastUsed = 0;
  };
  // A sprite's texture and the pieces of it worth drawing.
  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    SpritePieces pieces;
    // Set when every texel is one colour whose channels are each 0 or 255: drawn with a colour
    // mod, it gives just the mod (or nothing) in every channel, so a plain fill draws the very
    // same pixels at a fraction of a textured draw's cost.
    std::optional<std::uint32_t> solid;
  };
  struct Seed {
    std::uint32_t value = 0;
    long lastUsed = 0;
  };
  // A sprite or particle system of the world, in drawing order.
  struct Item {
    int order;
    float z;
    std::size_t sequence;
    Component* component;
    bool sprite;  // a SpriteRenderer, else a ParticleSystem
  };
  struct Tint {
    float r = 1, g = 1, b = 1;
  };

  void drawWorld(Scene& scene);
  void drawInterface(Scene& scene);
  void drawSprite(GameObject& object, const Sprite& sprite, Color color, bool flipX, Tint tint);
  // Whether the sprite, drawn now, would hide the whole picture under it.
  bool hidesPicture(GameObject& object, const Sprite& sprite, Color color);
  void drawPieces(const Picture& picture, const SDL_FRect& dest, int flip, bool blendAll);
  // Fills `area` as the solid picture drawn there with colour mod (r, g, b, a) would.
  void drawSolid(std::uint32_t texel, SDL_FRect area, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void drawParticles(GameObject& object, const ParticleSystem& system, Tint tint);
  void drawEmber(SDL_Texture* texture, float x, float y, float size, std::uint8_t alpha);
  void drawImage(GameObject& object, const class UIImage& image);
  // The sprite's texture, made on first use (sprites do not change once registered); null when
  // it cannot be made.
  const Picture* pictureOf(const Sprite& sprite);
  SDL_Texture* particleTexture();
  std::uint32_t particleSeed(const ParticleSystem& system);
  TTF_Font* font(int size);
  SDL_FPoint worldToPicture(Vec3 world) const;
  SDL_FRect interfaceArea(GameObject& object, Vec2 size) const;
  void forgetOldText();

  SDL_Renderer* renderer_;
  std::string fontFile_;
  std::string fontError_;
  std::map<int, TTF_Font*> fonts_;
  std::map<const Sprite*, Picture> pictures_;
  std::map<std::pair<int, std::string>, TextEntry> texts_;
  SDL_Texture* particle_ = nullptr;
  std::map<const ParticleSystem*, Seed> seeds_;
  std::uint32_t nextSeed_ = 1;
  std::vector<Item> items_;
  DrawCounts counts_;
  long frame_ = 0;
  // The camera of this draw.
  Vec2 cameraAt_{};
  float pixelsPerUnit_ = 1;
};

}  // namespace df
