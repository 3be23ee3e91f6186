#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Input.h"

namespace df {

class Engine;

struct WindowOptions {
  int width = 540, height = 960;
  bool fullscreen = false;
  bool vsync = true;  // off for timing frames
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

  // Opens everything and hooks the engine's services. Returns "" or what failed. The engine must
  // outlive the backend's use of it; `close` lets go of its hooks.
  std::string open(Engine& engine, const WindowOptions& options);
  void close();

  // Takes the events since the last call and prepares the input of the frame about to run, which
  // starts `realDelta` seconds after the last one. Returns false once the window has been closed.
  bool pollEvents(float realDelta);
  // The real pointer's touch for the frame about to run, if any.
  const std::optional<Touch>& pointerTouch() const;
  // After a frame: sound follows the scene, the picture is drawn (not yet shown).
  void syncAudio();
  void draw();
  // Writes the picture just drawn as a PNG. Returns "" or what went wrong.
  std::string screenshot(const std::string& path);
  // Shows the picture drawn (waiting for the display's refresh when vsync is on).
  void present();

  // Problems worth a line on standard error that did not stop the window: no sound, no font, no vsync.
  std::string warnings() const;
  // The renderer SDL picked ("opengl", "software", ...).
  std::string rendererName() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace df
