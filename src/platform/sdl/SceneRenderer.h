#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace df {

class Component;
class Engine;
class GameObject;
class Scene;
struct Sprite;

// A control of the interface as it was last drawn: what a press at a place of the picture reaches.
struct DrawnControl {
  Component* control;  // a Button, HoldButton, Toggle or Slider
  SDL_FRect area;      // picture pixels
};

// Draws the active scene into the renderer's 1080x1920 logical picture (see ScreenLayout.h for
// where things go): the world through the camera, then the interface.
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
  // The controls drawn by the last `draw`, in drawing order.
  const std::vector<DrawnControl>& controls() const { return controls_; }

  // Pieces for screens drawn over the game (advert, leaderboard). Picture pixels.
  void fill(SDL_FRect area, Color color);
  void outline(SDL_FRect area, Color color, float thickness);
  // Draws one line of text centred on `centre`; returns its size.
  SDL_FPoint text(const std::string& line, int size, SDL_FPoint centre, Color color);

 private:
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    long lastUsed = 0;
  };
  struct Tint {
    float r = 1, g = 1, b = 1;
  };

  void drawWorld(Scene& scene);
  void drawInterface(Scene& scene);
  void drawSprite(GameObject& object, const Sprite& sprite, Color color, bool flipX, Tint tint);
  void drawParticles(GameObject& object, const class ParticleSystem& system, Tint tint);
  void drawImage(GameObject& object, const class UIImage& image);
  SDL_Texture* textureOf(const Sprite& sprite);
  SDL_Texture* particleTexture();
  TTF_Font* font(int size);
  SDL_FPoint worldToPicture(Vec3 world) const;
  SDL_FRect interfaceArea(GameObject& object, Vec2 size) const;
  void forgetOldText();

  SDL_Renderer* renderer_;
  std::string fontFile_;
  std::string fontError_;
  std::map<int, TTF_Font*> fonts_;
  std::map<const Sprite*, SDL_Texture*> textures_;
  std::map<std::pair<int, std::string>, TextEntry> texts_;
  SDL_Texture* particle_ = nullptr;
  std::vector<DrawnControl> controls_;
  long frame_ = 0;
  // The camera of this draw.
  Vec2 cameraAt_{};
  float pixelsPerUnit_ = 1;
};

}  // namespace df
