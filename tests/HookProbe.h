#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace coretest {

// A component that writes every lifecycle hook it gets into a shared log as "object:hook", and
// can be given extra behaviour per hook. Frame hooks are counted; updates are logged only when asked.
class HookProbe : public df::Component {
 public:
  using Action = std::function<void(HookProbe&)>;

  HookProbe(df::GameObject& owner, std::vector<std::string>& log) : Component(owner), log_(log) {}

  void note(std::string_view what) { log_.push_back(gameObject().name() + ":" + std::string(what)); }

  void onCreate() override { hook("create", whenCreated); }
  void onStart() override { hook("start", whenStarted); }
  void onActivate() override { hook("activate", whenActivated); }
  void onDeactivate() override { hook("deactivate", {}); }
  void onDestroy() override { hook("destroy", {}); }
  void onUpdate() override {
    ++updates;
    if (logUpdates) note("update");
    if (whenUpdated) whenUpdated(*this);
  }
  void onPhysicsStep() override {
    ++physicsSteps;
    if (whenPhysics) whenPhysics(*this);
  }

  Action whenCreated, whenStarted, whenActivated, whenUpdated, whenPhysics;
  bool logUpdates = false;
  int updates = 0;
  int physicsSteps = 0;

 private:
  void hook(std::string_view what, const Action& action) {
    note(what);
    if (action) action(*this);
  }
  std::vector<std::string>& log_;
};

}  // namespace coretest
