#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputAction.h"

namespace df {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
  int fingerId = 0;
};

// What the player does, as the game sees it this frame. Backends fill the next frame's state;
// the engine makes it visible at the start of that frame.
class Input {
 public:
  // Room for the first touch, which most frames that are touched hand over alone: a touch, even
  // the first of the run, takes no memory.
  Input() {
    touches_.reserve(1);
    nextTouches_.reserve(1);
  }

  // Visible this frame.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& getTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  Vec3 acceleration() const { return acceleration_; }
  bool key(std::string_view name) const { return keys_.find(name) != keys_.end(); }
  bool keyDown(std::string_view name) const { return keysDown_.find(name) != keysDown_.end(); }
  // Every press and release since the last frame, in order: a key pressed and let go between two
  // frames shows here (and in keyDown) though it is up again by the time the frame starts.
  struct KeyEvent {
    std::string name;
    bool down;
  };
  const std::vector<KeyEvent>& keyEvents() const { return keyEvents_; }
  // This frame's first touch, in place of what the backend gave (a gesture made from keys).
  void replaceTouches(const Touch& touch) { touches_ = {touch}; }
  // This frame's reading, in place of the device's (the lean of the steering keys).
  void replaceAcceleration(Vec3 a) { acceleration_ = a; }

  // Filled by the backend for the next frame.
  void setAcceleration(Vec3 a) { nextAcceleration_ = a; }
  void setTouches(std::vector<Touch> touches) { nextTouches_ = std::move(touches); }
  // The same for one touch or none, keeping the list's room.
  void setTouch(const std::optional<Touch>& touch) {
    nextTouches_.clear();
    if (touch) nextTouches_.push_back(*touch);
  }
  void setKey(const std::string& name, bool down);
  // A control action (a press of the hold control, a bound operation) to run at the start of the next frame.
  void queue(InputAction action) { actions_.push_back(std::move(action)); }
  // What the next frame will see, as filled so far (replays record it and give it back).
  const std::vector<Touch>& nextTouches() const { return nextTouches_; }
  Vec3 nextAcceleration() const { return nextAcceleration_; }
  const std::vector<KeyEvent>& nextKeyEvents() const { return nextKeyEvents_; }
  const std::vector<InputAction>& queued() const { return actions_; }

  // Carries out an action on the game; the engine sets it.
  std::function<void(const InputAction&)> perform;

  // Makes the next frame's state visible and runs the queued actions, in the order they were queued.
  void beginFrame();

 private:
  std::vector<Touch> touches_, nextTouches_;
  Vec3 acceleration_{}, nextAcceleration_{};
  std::set<std::string, std::less<>> keys_, nextKeys_, keysDown_;
  std::vector<KeyEvent> keyEvents_, nextKeyEvents_;
  std::vector<InputAction> actions_, running_;
};

inline void Input::setKey(const std::string& name, bool down) {
  // Only a change counts: a key said to be down twice was pressed once.
  bool changed = down ? nextKeys_.insert(name).second : nextKeys_.erase(name) > 0;
  if (changed) nextKeyEvents_.push_back({name, down});
}

inline void Input::beginFrame() {
  touches_ = nextTouches_;
  acceleration_ = nextAcceleration_;
  keysDown_.clear();
  keyEvents_.clear();
  keyEvents_.swap(nextKeyEvents_);
  for (const KeyEvent& e : keyEvents_)
    if (e.down) keysDown_.insert(e.name);
  // The held keys change only with a press or a release: copying them takes memory only then.
  if (!keyEvents_.empty()) keys_ = nextKeys_;
  // Actions may queue more for the next frame; both lists keep their room.
  running_.swap(actions_);
  if (perform)
    for (const InputAction& a : running_) perform(a);
  running_.clear();
}

}  // namespace df
