#pragma once

#include <algorithm>

#include "platform/core/Math.h"

namespace df {

// Where things are on the game's screen. The game is laid out for a 1080x1920 portrait reference
// screen; the window shows that picture whole, letterboxed, at any window size.
//
// The picture: reference pixels from its top-left corner, y downward (what the renderer draws in).
//
// The world: the camera's orthographic size is half the picture's height in world units, the
// camera's position is the picture's centre, y upward. Sprites are centred on their object and
// draw back to front by sorting order, then by z (larger z is farther back), then in the order
// their objects were created. Particles sort like sprites of their system's own order, else of
// the order of a sprite on the same object, else of order 0. The scene's light tints the world
// (not the interface): at intensity 0 not at all, from intensity 1 at its strongest (60 % of the
// way to the light's colour).
//
// The interface: an object with a UIImage, TextLabel, Button, HoldButton, Toggle or Slider and no
// SpriteRenderer is part of the interface. Its position (x, y of its world position, through its
// parents) is in reference pixels from the screen's centre, y upward; z is not used. The area it
// covers is its component's `size` times its scale, centred on that position; a label's text is
// centred there too. The interface draws over the world in the order its objects were created, and
// a press goes to the last-drawn control under the pointer. A toggle covers 80x80 pixels.
//
// Touches (what the game reads from Input): pixels of the device's screen from its bottom-left
// corner, y upward, like the touch screen of a phone held upright. The picture fills the screen
// whole and centred, keeping its shape (the window's screen is the reference screen itself), so a
// touch reaches the interface at the same place of the picture on a screen of any size.
struct ScreenLayout {
  // The reference screen: the one home of its size. A run's screen is this one unless it says
  // otherwise (EngineConfig, the simulator's --screen, a replay's header).
  static constexpr int kReferenceWidth = 1080, kReferenceHeight = 1920;
  static constexpr float kWidth = kReferenceWidth, kHeight = kReferenceHeight;
  static constexpr float kToggleSize = 80;

  static Vec2 pictureToInterface(Vec2 p) { return {p.x - kWidth / 2, kHeight / 2 - p.y}; }
  static Vec2 interfaceToPicture(Vec2 u) { return {u.x + kWidth / 2, kHeight / 2 - u.y}; }
  static Vec2 pictureToTouch(Vec2 p) { return {p.x, kHeight - p.y}; }

  // The same on a `screenWidth` x `screenHeight` screen.
  static Vec2 touchToPicture(Vec2 t, float screenWidth, float screenHeight) {
    Fit f = fit(screenWidth, screenHeight);
    return {(t.x - f.left) / f.scale, kHeight - (t.y - f.bottom) / f.scale};
  }
  static Vec2 pictureToTouch(Vec2 p, float screenWidth, float screenHeight) {
    Fit f = fit(screenWidth, screenHeight);
    return {f.left + p.x * f.scale, f.bottom + (kHeight - p.y) * f.scale};
  }

 private:
  struct Fit {
    float scale, left, bottom;
  };
  static Fit fit(float w, float h) {
    float scale = w > 0 && h > 0 ? std::min(w / kWidth, h / kHeight) : 1;
    return {scale, (w - kWidth * scale) / 2, (h - kHeight * scale) / 2};
  }
};

}  // namespace df
