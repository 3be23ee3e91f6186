#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace df {
class Engine;
}

namespace deepfall {

// An automatic player for long unattended runs: before each frame it may tilt, tap and hold, the
// way a script would. It may look at the game (as a player looks at the screen), never change it.
class Bot {
 public:
  // What a bot can do to the input of the frame about to run.
  struct Actions {
    virtual ~Actions() = default;
    virtual void tilt(float x) = 0;
    virtual void tap(float x, float y) = 0;
    // A swipe from the middle of the screen, `dx` pixels sideways (positive: to the right).
    virtual void swipe(float dx) = 0;
    // A tap on the middle of the named control, when a player could press it now.
    virtual void press(const std::string& control) = 0;
    // The press-and-hold control: press (true) or release (false).
    virtual void hold(bool down) = 0;
  };

  virtual ~Bot() = default;
  virtual void act(long frame, double realTime, df::Engine& engine, Actions& actions) = 0;
};

// The names `--bot` takes, "none" first.
const std::vector<std::string>& botNames();
bool isBotName(const std::string& name);
// The bot of that name for a screen of the given size, or nothing for "none" and unknown names.
// A bot draws from its own generator seeded from `seed`, never from the game's.
std::unique_ptr<Bot> makeBot(const std::string& name, std::uint64_t seed, int screenWidth, int screenHeight);

}  // namespace deepfall
