/*
 * Takes a component through creation, start and switching on or off, and hands its sequences and
 * delayed calls to the scene's scheduler. References are checked in stages around the creation and
 * start hooks, and one still unset ends the run. The flags created_, activated_ and resting_
 * decide whether a change reaches the scene at once or is only recorded.
 */
#include "platform/core/Component.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace df {

Transform& Component::transform() const { return owner_.transform(); }
Scene& Component::scene() const { return owner_.scene(); }
Engine& Component::engine() const { return owner_.scene().engine(); }
Time& Component::time() const { return engine().time(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Under an inactive object, or before creation, only the flag changes: the scene is not told and
  // no hook runs.
  if (!owner_.activeInHierarchy() || !created_) return;
  if (on && !activated_) {
    // Set before the hooks, so that a setEnabled(false) made inside onActivate finds the component
    // activated and still runs onDeactivate.
    activated_ = true;
    switchedOn();
    onActivate();
  } else if (!on && activated_) {
    activated_ = false;
    switchedOff();
    onDeactivate();
  }
}

namespace {

// A reference left unset is a fault of the scene's making, not a state of the game: the run
// stops here, naming what is missing, instead of a quiet no-op or a crash somewhere later.
[[noreturn]] void wiringFault(const Component& c, const std::string& unset, const char* who) {
  std::fprintf(stderr, "deepfall: scene '%s': %s: unset (%s)\n", c.scene().name().c_str(), unset.c_str(), who);
  std::abort();
}

}  // namespace

void Component::create() {
  if (std::string unset = unsetReferences(*this, Need::Scene); !unset.empty())
    wiringFault(*this, unset, "the scene or the template sets it");
  // Set before the hook, so that setEnabled calls made inside onCreate already get past the
  // created_ test.
  created_ = true;
  onCreate();
  if (std::string unset = unsetReferences(*this, Need::Own); !unset.empty())
    wiringFault(*this, unset, "its creation hook looks it up");
}

void Component::startUp() {
  onStart();
  if (std::string unset = unsetReferences(*this, Need::Start); !unset.empty())
    wiringFault(*this, unset, "its start hook looks it up");
}

void Component::switchedOn() { scene().componentOn(*this); }
void Component::switchedOff() { scene().componentOff(*this); }

void Component::wantUpdates(bool on) {
  // resting_ is the inverse of on, so unequal values mean nothing changes: with resting_ false,
  // wantUpdates(true) returns here.
  if (resting_ != on) return;
  resting_ = !on;
  // A component that is not activated only records the wish in resting_.
  if (activated_) scene().componentUpdates(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_.activeInHierarchy() && !owner_.destroyed(); }

SequenceHandle Component::start(Sequence sequence) {
  // Deactivation ends sequences for good, so an inactive object cannot have one running.
  if (!owner_.activeInHierarchy() || owner_.destroyed()) {
    engine().log().write("Sequence not started: object '" + owner_.name() + "' is inactive");
    return {};
  }
  return scene().scheduler().start(*this, std::move(sequence));
}
void Component::stop(SequenceHandle handle) { scene().scheduler().stop(handle); }
void Component::stopAllSequences() { scene().scheduler().stopAll(*this); }
bool Component::running(SequenceHandle handle) const { return scene().scheduler().running(handle); }

void Component::invoke(std::string name, double delay, std::function<void()> fn) {
  // The rate of 0 marks a single call; invokeRepeating with rate 0 would ask the scheduler for the
  // same thing.
  scene().scheduler().invoke(*this, std::move(name), delay, 0, std::move(fn));
}
void Component::invokeRepeating(std::string name, double delay, double rate, std::function<void()> fn) {
  scene().scheduler().invoke(*this, std::move(name), delay, rate, std::move(fn));
}
void Component::cancelInvoke(const std::string& name) { scene().scheduler().cancelInvoke(*this, name); }
void Component::cancelInvokes() { scene().scheduler().cancelInvokes(*this); }
bool Component::isInvoking(const std::string& name) const { return scene().scheduler().isInvoking(*this, name); }

}  // namespace df
