#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace df {

class Engine;
class Scene;

// Keys and controller buttons turned into what a finger does. The game reads touches and its
// controls, not keys; a key that stands for a gesture makes that very touch sequence, so the
// thresholds, windows and guards that judge a finger judge the key too:
// - a dash key: a sideways swipe from the character, well past the swipe threshold (touch began in
//   the key's frame, ended on the next, as a script's swipe does);
// - the smash key: a double tap at the character (began, ended, began, ended on four frames in a row);
// - a hold key: presses the press-and-hold controls, and lets go when the last hold key is up;
// - a back key: closes a service's screen, else presses the control on screen bound to one of the
//   back operations the game names (in a run the pause control, on the pause screen resume);
// - a steering key (left/right arrow, A/D) leans the tilt that the game reads towards its side,
//   eased over real time as a phone is tilted, and levels it out when let go; while it leans, it
//   stands in for the device's reading unless the device leans further;
// - while a control has focus (FocusNavigator: a menu or a service's screen is up), the arrows,
//   Tab, the D-pad and the stick move the focus, and Enter or the south button press it; the down
//   arrow and the south button hold only while nothing has focus.
// Keys reach it by name, from the window and from a script alike (Input::setKey), named by where
// they sit (KeyPositions.h); the controller's buttons have names of their own ("pad-south", ...).
// Since the steering is worked out here from the keys, a replay of a keyboard run holds the keys and
// no tilt of its own. Gestures queue: a second dash key pressed while the first swipe is still under
// way swipes once the first has ended.
// The keyboard's keys for the game's actions are the player's to choose (`Bound`); the menus'
// keys (arrows, Tab, Enter, Escape) and the controller's buttons stay where they are.
class KeyGestures {
 public:
  enum class Action {
    None,
    DashLeft,
    DashRight,
    Smash,
    Hold,
    SteerLeft,
    SteerRight,
    Back,
    Up,
    Down,
    Left,
    Right,
    Next,
    Press
  };
  // The actions a keyboard key of the player's choice works, in the order the settings list them.
  enum class Bound { SteerLeft, SteerRight, DashLeft, DashRight, Smash, Hold, Pause };
  static constexpr std::size_t kBoundCount = 7;

  // The sideways reading a steering key leans towards, and how fast the lean follows it (the share
  // of the way it goes per real second).
  static constexpr float kSteerTilt = 0.6f;
  static constexpr float kSteerRate = 8.0f;

  // What a key or button name stands for, with a control in focus or without.
  Action actionOf(std::string_view name, bool focused) const;

  // The key bound to `action`: the player's, or its default ("a", "d", "z", "x", "c", "space",
  // "escape").
  const std::string& keyFor(Bound action) const { return keys_[static_cast<std::size_t>(action)]; }
  static std::string_view defaultKey(Bound action);
  // Binds `key` (a key position's name) to `action`; an action that had that key takes the one
  // `action` leaves, so that no key works two actions.
  void bind(Bound action, const std::string& key);
  void resetKeys();
  // The next keyboard key pressed is bound to `action` instead of doing anything; Escape gives up.
  // `done` learns which, once.
  void listen(Bound action, std::function<void(bool bound)> done);
  bool listening() const { return static_cast<bool>(done_); }

  // Gestures touch the active object tagged `tag`, seen through the scene's camera; a dash swipes
  // several times `swipeThreshold` pixels. Without such an object, gesture keys do nothing.
  void aimAt(std::string tag, float swipeThreshold);
  // The operations ("Class.operation") whose buttons the back keys press; of those on screen, the
  // one drawn on top.
  void setBackOperations(std::vector<std::string> operations) { backOperations_ = std::move(operations); }

  // Step 1 of the frame, once its input is visible: takes this frame's key presses, leans the tilt
  // for the steering keys held and shows the first touch of a gesture under way in place of any other.
  void frame(Engine& engine);
  // What the player plays with, as the last press or touch said: the game names its controls in
  // the words of that one (keys, a controller's buttons, or touch gestures, also the mouse's).
  enum class Device { Touch, Keyboard, Controller };
  Device device() const { return device_; }

  // The lean of the steering keys, as the game reads it this frame.
  float steering() const { return steerTilt_; }
  // A new scene starts with no finger on the screen; hold and steering keys still down stay held.
  void forget();

 private:
  void start(Engine& engine, Scene& scene, Action action);
  void hold(Scene& scene, const std::string& key, bool down);
  void steer(Engine& engine);
  void back(Engine& engine, Scene& scene) const;

  std::string aimTag_;
  float swipeThreshold_ = 0;
  std::vector<std::string> backOperations_;
  std::deque<Action> waiting_;  // gestures not yet started
  std::deque<Touch> steps_;     // the touches left of the gesture under way, one a frame
  std::set<std::string> holding_;
  std::set<std::string> steeringLeft_, steeringRight_;
  float steerTilt_ = 0;
  std::array<std::string, kBoundCount> keys_ = defaultKeys();
  Bound listeningFor_ = Bound::Pause;
  std::function<void(bool)> done_;

  static std::array<std::string, kBoundCount> defaultKeys();
  Device device_ = Device::Touch;
};

}  // namespace df
