#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace df {

// An animation state machine driven by named triggers and flags. States animate properties of
// the scene over their length and may call back at their end; transitions lead from a state
// (or from any state) to another when a trigger fires or a flag has a value, or at a state's end.
// Without states it only records triggers and flags. Every trigger and flag the game sets is traced.
// Transitions are looked at once per frame, after the current state has advanced; at most one is
// followed per frame, the first in the order they were added. A trigger stays set until a
// transition consumes it. A flag transition does not re-enter the state it leads to. An animator
// that found no transition to follow looks again only once something they read has changed.
class Animator : public Component {
 public:
  // Members carry defaults so that designated initializers may leave any of them out.
  struct State {
    std::string name{};
    float length = 0;  // seconds; 0 holds the state
    bool loop = false;
    // Applies the state at `t` seconds into it (0..length).
    std::function<void(float t)> animate{};
    // Called once each time the state reaches its end (not for looping states).
    std::function<void()> onEnd{};
  };
  struct Transition {
    std::string from{};  // empty: any state
    std::string to{};
    std::string trigger{};  // fires on this trigger, or
    std::string flag{};     // holds while this flag has `flagValue`, or
    bool flagValue = true;
    bool atEnd = false;  // follows when `from` reaches its end (a looping state: after its first round)
    // When more than one condition is given, all of them must hold.
  };

  explicit Animator(GameObject& owner) : Component(owner) {}

  void addState(State state);
  void addTransition(Transition transition);

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  const std::string& currentState() const { return current_; }
  float stateTime() const { return stateTime_; }
  float speed = 1;

  void onCreate() override;
  void onUpdate() override;

 private:
  void enter(const State& state);
  bool followTransitions();
  bool holds(const Transition& transition) const;
  bool atEndOfState() const;
  const State* find(std::string_view name) const;
  bool triggered(std::string_view name) const;

  std::deque<State> states_;  // a deque keeps states in place while callbacks add more
  std::vector<Transition> transitions_;
  // Every trigger name once set, and whether it is set now: setting one again takes no memory.
  std::vector<std::pair<std::string, bool>> triggers_;
  std::map<std::string, bool, std::less<>> flags_;
  std::string current_;
  const State* currentState_ = nullptr;  // of current_; states stay in place
  float stateTime_ = 0;
  bool endReported_ = false;
  // No transition held at the last look, and since then no state, trigger, flag or transition
  // changed; whether the state had reached its end then.
  bool settled_ = false;
  bool settledAtEnd_ = false;
  bool created_ = false;
};

}  // namespace df
