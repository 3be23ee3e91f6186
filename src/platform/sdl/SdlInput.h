#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace df {

class Engine;

// What the player does at the desk, turned into what the game reads:
// - the left mouse button or the first finger on a touch screen is the first touch (in the touch
//   coordinates of ScreenLayout.h); on its way to the game it works the interface's controls
//   (TouchRouter), as a script's tap does;
// - a game controller's left stick tilts directly; a real accelerometer is read where the device
//   has one (desktop Linux has none); the arrows and A/D steer as keys (KeyGestures eases them);
// - every key is reported to the game under SDL's lower-case key name ("space", "z", "left"), and a
//   controller's buttons under names of where they sit ("pad-south", "pad-left-shoulder"); the
//   engine's KeyGestures turns them into dashes, smashes, the hold, the pause and the focus moves;
//   the left stick pushed well to a side is reported as "stick-left", "stick-up", ... too;
// - a window that loses the focus or is minimised pauses the run, as the pause control does, and so
//   does unplugging the controller in use;
// - a mouse dragged and held still is still dragging: its swipe counts from the press.
// Tilt from here takes over from a script's only while a stick or sensor is in use.
class SdlInput {
 public:
  explicit SdlInput(Engine& engine);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Takes one event.
  void handle(const SDL_Event& event);
  // Before each frame: reads the stick or sensor and works out the pointer's phase.
  void beginFrame();
  // The pointer's touch for this frame, if it is down or has just been let go.
  const std::optional<Touch>& pointerTouch() const { return pointer_; }
  // Rumbles a controller or haptic device, when there is one.
  void vibrate();

 private:
  void pressAt(SDL_FPoint picture);
  void releaseAt(SDL_FPoint picture);
  void moveTo(SDL_FPoint picture);
  void openDevices();
  // Does what the game's pause control does, when it is on screen.
  void pauseWhenLeft();
  // Reports the stick pushed to one side of an axis as a press of `low` or `high`.
  void stickStep(Sint16 value, int& side, const char* low, const char* high);

  Engine& engine_;
  SDL_GameController* controller_ = nullptr;
  SDL_Sensor* accelerometer_ = nullptr;
  SDL_Haptic* haptic_ = nullptr;

  bool tiltInUse_ = false;
  int stickX_ = 0, stickY_ = 0;  // the side each axis of the stick is pushed to, as reported

  // The pointer: down now, where, and what happened since the last frame.
  bool down_ = false;
  bool began_ = false, ended_ = false, moved_ = false;
  bool endNextFrame_ = false;
  bool movedSincePress_ = false;
  SDL_FPoint at_{};
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  std::optional<Touch> pointer_;
};

}  // namespace df
