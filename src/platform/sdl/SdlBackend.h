#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/presentation/Sprite.h"
#include "platform/sdl/DrawCounts.h"

namespace df {

class Engine;

struct WindowOptions {
  int width = 540, height = 960;
  bool fullscreen = false;
  bool vsync = true;  // off for timing frames
  // Shows a replay: the player's input does not reach the game and the services open no screens;
  // the keys pressed are kept for `takeKeys` instead.
  bool viewOnly = false;
  // The window's icon, which docks and task bars show; the game's own painted one.
  std::optional<Sprite> icon;
};

// The desktop backend: a resizable window showing the game's portrait picture letterboxed, the
// scene drawn through its camera with the interface over it, the mouse, keys, controllers and
// sensors as the game's input, the scene's sound, and the device, advert and leaderboard screens
// the services ask for. F11 toggles full screen, F12 saves a screenshot in the user's data folder.
class SdlBackend {
 public:
  SdlBackend();
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Opens the window, its renderer, the font and the sound device. Returns "" or what failed.
  // Nothing here needs the game, so the game may be made meanwhile on another thread.
  std::string open(const WindowOptions& options);
  // Takes the game's input and hooks its services. The engine must outlive the backend's use of
  // it; `close` lets go of its hooks.
  void attach(Engine& engine);
  void close();

  // Takes the events since the last call and prepares the input of the frame about to run.
  // Returns false once the window has been closed.
  bool pollEvents();
  // In view-only mode: the keys pressed since the last call (SDL's lower-case names).
  std::vector<std::string> takeKeys();
  // The real pointer's touch for the frame about to run, if any.
  const std::optional<Touch>& pointerTouch() const;
  // After a frame: sound follows the scene, the picture is drawn (not yet shown).
  void syncAudio();
  void draw();
  // Writes the picture just drawn as a PNG. Returns "" or what went wrong.
  std::string screenshot(const std::string& path);
  // Full screen or the window, at once.
  void setFullscreen(bool on);
  // Shows the picture drawn (waiting for the display's refresh when vsync is on).
  void present();

  // Problems worth a line on standard error that did not stop the window: no sound, no font, no vsync.
  std::string warnings() const;
  // The renderer SDL picked ("opengl", "software", ...).
  std::string rendererName() const;
  // What `open` spent its time on, for the bench: "window 20 ms, renderer 95 ms, text 1 ms | sound
  // device 100 ms" (the sound device opens beside the rest).
  std::string openTimes() const;
  // What the last `draw` put on the picture.
  const DrawCounts& drawCounts() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace df
