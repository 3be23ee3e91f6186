#pragma once

#include <functional>
#include <string>

namespace df {

class Log;
class Trace;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The device: vibration, links, quitting, the screen and the frame rate. Every call is traced;
// what really happens (a browser opening, say) is up to the backend's hooks.
class Device {
 public:
  Device(Trace& trace, Log& log, int screenWidth, int screenHeight, Rect safeArea);

  void vibrate();
  // Opens http and https links only (printable ASCII, no spaces), handed to the backend as they
  // are (never through a shell). Returns false, with a log line, for anything else.
  bool openURL(const std::string& url);
  void quit();
  bool quitRequested() const { return quit_; }
  // Full screen or a window, where the backend has one.
  void setFullscreen(bool on);

  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  Rect safeArea() const { return safeArea_; }
  void setTargetFrameRate(int fps);
  int targetFrameRate() const { return targetFrameRate_; }

  // Backend hooks; unset in the simulator.
  std::function<void()> onVibrate;
  std::function<void(const std::string&)> onOpenURL;
  std::function<void(bool)> onFullscreen;

 private:
  Trace& trace_;
  Log& log_;
  int width_, height_;
  Rect safeArea_;
  int targetFrameRate_ = -1;
  bool quit_ = false;
};

}  // namespace df
