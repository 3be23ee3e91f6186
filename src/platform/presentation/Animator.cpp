/*
 * Runs a state machine once per frame: onUpdate advances the current state's clock, applies its
 * animation, reports its end and then looks for one transition to follow. The first state is
 * entered in onCreate, or in addState if the animator was created without one. Changes that could
 * make a transition hold clear `settled_`; while it stays set, the search is skipped. Callbacks
 * run in the middle of this, so the members they may depend on are updated first.
 */
#include "platform/presentation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

namespace df {

void Animator::addState(State state) {
  // Names must be non-empty and unique: an empty `current_` means no state yet, and transitions
  // find their target by name.
  if (state.name.empty()) {
    engine().log().write("Animator on '" + gameObject().name() + "': a state has no name; it is ignored");
    return;
  }
  if (find(state.name)) {
    engine().log().write("Animator on '" + gameObject().name() + "': state '" + state.name +
                         "' is added twice; the second one is ignored");
    return;
  }
  states_.push_back(std::move(state));
  settled_ = false;
  // A state added to a live animator that had none becomes its entry state at once.
  if (created_ && current_.empty()) enter(states_.front());
}

void Animator::addTransition(Transition transition) {
  if (transition.trigger.empty() && transition.flag.empty() && !transition.atEnd) {
    engine().log().write("Animator on '" + gameObject().name() + "': the transition to '" + transition.to +
                         "' has no trigger, flag or end condition; it is ignored");
    return;
  }
  // The trigger's slot is made now, so that setting it while the game runs takes no memory.
  if (!transition.trigger.empty() &&
      !std::any_of(triggers_.begin(), triggers_.end(), [&](const auto& t) { return t.first == transition.trigger; }))
    triggers_.emplace_back(transition.trigger, false);
  // So is the flag's: it reads false until the game sets it.
  if (!transition.flag.empty() && !flags_.contains(transition.flag)) flags_.emplace(transition.flag, false);
  transitions_.push_back(std::move(transition));
  settled_ = false;
}

void Animator::setTrigger(std::string_view name) {
  auto it = std::find_if(triggers_.begin(), triggers_.end(), [&](const auto& t) { return t.first == name; });
  if (it != triggers_.end()) {
    if (!it->second) settled_ = false;
    it->second = true;
  } else {
    // A name without a slot is read by no transition, since addTransition makes the slots, so
    // `settled_` can stay as it is.
    triggers_.emplace_back(std::string(name), true);
  }
  Trace& trace = engine().trace();
  if (trace.on()) trace.emit("anim", {{"object", gameObject().name()}, {"trigger", name}});
}

void Animator::resetTrigger(std::string_view name) {
  for (auto& t : triggers_)
    if (t.first == name && t.second) {
      t.second = false;
      settled_ = false;
    }
}

bool Animator::triggered(std::string_view name) const {
  for (const auto& t : triggers_)
    if (t.first == name) return t.second;
  return false;
}

void Animator::setBool(std::string_view name, bool value) {
  if (auto it = flags_.find(name); it != flags_.end()) {
    if (it->second != value) settled_ = false;
    it->second = value;
  } else {
    flags_.emplace(std::string(name), value);
    settled_ = false;
  }
  Trace& trace = engine().trace();
  if (trace.on()) trace.emit("animflag", {{"object", gameObject().name()}, {"name", name}, {"value", value}});
}

bool Animator::getBool(std::string_view name) const {
  auto it = flags_.find(name);
  return it != flags_.end() && it->second;
}

void Animator::onCreate() {
  created_ = true;
  if (current_.empty() && !states_.empty()) enter(states_.front());
}

void Animator::onUpdate() {
  const State* state = currentState_;
  if (!state) return;  // no states: triggers and flags are only recorded
  // A negative speed runs the state backwards, but no further than its start.
  stateTime_ = std::max(0.0f, stateTime_ + time().deltaTime * speed);
  float t = 0;
  // With length 2 and 5 seconds gone, a looping state is applied at 1 and any other at 2.
  // `stateTime_` itself is never wrapped, which is how a looping state counts as ended after its
  // first round.
  if (state->length > 0) t = state->loop ? std::fmod(stateTime_, state->length) : std::min(stateTime_, state->length);
  if (state->animate) state->animate(t);
  // Runs before the transitions are looked at, so a trigger set in onEnd can be followed in this
  // same frame. `endReported_` stays set until the next enter, even if the clock runs back and
  // reaches the end again.
  if (!state->loop && state->length > 0 && stateTime_ >= state->length && !endReported_) {
    endReported_ = true;
    if (state->onEnd) state->onEnd();
  }
  // Nothing the transitions read has changed since none of them held: none holds now either.
  const bool atEnd = atEndOfState();
  // Time passing does not clear `settled_`, so the end is compared separately: a state of length 2
  // that settled at 1.5 is looked at again once it reaches 2.
  if (settled_ && atEnd == settledAtEnd_) return;
  if (!followTransitions()) {
    settled_ = true;
    settledAtEnd_ = atEnd;
  }
}

// `state` must be an element of `states_`, as its address is kept. Time past the old state's end
// is not carried over; the new one starts at 0 and is applied at once.
void Animator::enter(const State& state) {
  current_ = state.name;
  currentState_ = &state;
  stateTime_ = 0;
  endReported_ = false;
  settled_ = false;
  if (state.animate) state.animate(0);
}

bool Animator::atEndOfState() const {
  const State* state = currentState_;
  return state && state->length > 0 && stateTime_ >= state->length;
}

bool Animator::holds(const Transition& tr) const {
  if (!tr.from.empty() && tr.from != current_) return false;
  if (!tr.trigger.empty() && !triggered(tr.trigger)) return false;
  if (!tr.flag.empty() && getBool(tr.flag) != tr.flagValue) return false;
  if (tr.atEnd && !atEndOfState()) return false;
  // A flag is a lasting condition, not an event: it must not restart the state it holds in.
  if (tr.trigger.empty() && !tr.atEnd && tr.to == current_) return false;
  return true;
}

bool Animator::followTransitions() {
  for (std::size_t i = 0; i < transitions_.size(); ++i) {
    if (!holds(transitions_[i])) continue;
    const State* target = find(transitions_[i].to);
    if (!target) {
      const Transition& tr = transitions_[i];
      engine().log().write("Animator on '" + gameObject().name() + "': the transition from '" +
                           (tr.from.empty() ? std::string("any state") : tr.from) + "' leads to unknown state '" +
                           tr.to + "'; it is dropped");
      transitions_.erase(transitions_.begin() + static_cast<std::ptrdiff_t>(i));
      // At index 0 this wraps round, and the loop's increment brings it back to 0, where the next
      // transition now stands. Its trigger is left set for others to use.
      --i;
      continue;
    }
    // Entering calls game code, which may add transitions: nothing of the list is used after it.
    if (!transitions_[i].trigger.empty()) resetTrigger(transitions_[i].trigger);
    // The trigger was cleared beforehand, so if the state's animate sets it again during entry, it
    // stays set for the next look.
    enter(*target);
    return true;
  }
  return false;
}

const Animator::State* Animator::find(std::string_view name) const {
  // A transition with an empty `to` thus counts as leading to an unknown state.
  if (name.empty()) return nullptr;
  for (const State& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace df
