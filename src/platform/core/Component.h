#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Fields.h"
#include "platform/core/Sequence.h"
#include "platform/presentation/DrawnList.h"

namespace df {

class Collider2D;
class Engine;
class GameObject;
class Scene;
class Time;
class Transform;

// What a component is told when a physical contact begins.
struct Contact {
  GameObject* other = nullptr;  // the object whose collider touched ours
  Collider2D* otherCollider = nullptr;
  Collider2D* ownCollider = nullptr;
};

// A behaviour on a scene object. The engine calls the hooks; game classes override the ones they need.
class Component {
 public:
  explicit Component(GameObject& owner) : owner_(owner) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  Time& time() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  // The component's place in its scene's creation order, counting destroyed ones too: the same
  // in every run of the same scene, so input and replays can name a control by it.
  std::uint32_t serial() const { return order_; }

  // The class name under which snapshots show this component's fields; empty for engine parts.
  virtual const char* className() const { return ""; }
  // The class's fields: what snapshots show, `set` writes and the state hash reads, and the
  // references that its scene and its creation hook must fill (checked as it is created).
  virtual const FieldTable& fields() const { return FieldTable::none(); }

  // Hooks, called by the engine.
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onPhysicsStep() {}
  virtual void onActivate() {}
  virtual void onDeactivate() {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onTriggerEnter(Collider2D&) {}
  virtual void onTriggerExit(Collider2D&) {}
  // Called once when the object is destroyed (after onDeactivate), to let go of engine resources.
  virtual void onDestroy() {}

  // Timed sequences owned by this component; they stop when its object is deactivated or destroyed.
  // Starting runs the first step at once; on an inactive object nothing runs and the handle is empty.
  SequenceHandle start(Sequence sequence);
  void stop(SequenceHandle handle);
  void stopAllSequences();
  bool running(SequenceHandle handle) const;

  // Delayed and repeating calls by name (game time).
  void invoke(std::string name, double delay, std::function<void()> fn);
  void invokeRepeating(std::string name, double delay, double rate, std::function<void()> fn);
  void cancelInvoke(const std::string& name);
  void cancelInvokes();
  bool isInvoking(const std::string& name) const;

  // The hooks a component class overrides, found when it is added, so that a frame visits only
  // the components that take each hook.
  enum Hook : unsigned { kUpdateHook = 1, kPhysicsStepHook = 2 };
  template <class T>
  static constexpr unsigned hooksOf() {
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>) hooks |= kUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) hooks |= kPhysicsStepHook;
    return hooks;
  }

 protected:
  // A component with nothing to do each frame for now (a silent speaker) can leave the frame
  // walk and come back when it has; its place in the update order stays its creation order.
  void wantUpdates(bool on);

 private:
  friend class GameObject;
  friend class HookList;
  friend class Scene;
  // Runs the creation hook, between the checks of the references that the scene fills before it
  // and those that the hook fills itself.
  void create();
  // Runs the start hook, then checks the references that it looks up.
  void startUp();
  // The scene's hook lists follow the activation hooks.
  void switchedOn();
  void switchedOff();

  GameObject& owner_;
  std::uint32_t order_ = 0;  // creation order in the scene
  unsigned hooks_ = 0;
  DrawnKind drawn_ = DrawnKind::None;
  bool enabled_ = true;
  bool created_ = false;    // onCreate has run
  bool started_ = false;    // onStart has run
  bool activated_ = false;  // onActivate has run without a matching onDeactivate
  bool resting_ = false;    // left the frame walk by wantUpdates(false)
};

}  // namespace df
