#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace df {

GameObject::GameObject(Scene& scene, std::string name, std::string tag)
    : scene_(scene), name_(std::move(name)), tag_(std::move(tag)) {}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  components_.push_back(std::move(component));
  scene_.registerComponent(c);
  // A component added to a live, active object comes alive at once.
  if (activeInHierarchy_ && !scene_.building()) {
    c.create();
    if (c.enabled_ && activeInHierarchy_ && !c.activated_) {
      c.activated_ = true;
      c.switchedOn();
      c.onActivate();
    }
  }
}

void GameObject::setActive(bool on) {
  if (destroyed_ || activeSelf_ == on) return;
  activeSelf_ = on;
  if (!scene_.building()) {
    Trace& trace = scene_.engine().trace();
    if (trace.on()) trace.emit("active", {{"object", name_}, {"tag", tag_}, {"value", on}});
    refreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  }
}

void GameObject::setParent(GameObject* parent) {
  if (parent_ == parent) return;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (!scene_.building()) refreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

std::size_t GameObject::siblingIndex() const {
  if (!parent_) return 0;
  auto& list = parent_->children_;
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void GameObject::setSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  std::erase(list, this);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), this);
}

// Brings the subtree's active-in-hierarchy state up to date and runs the hooks that the change
// calls for: creation and activation going up, deactivation (which ends timed sequences) going down.
void GameObject::refreshHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroyed_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Hooks may add components; walk by index.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (now) {
        if (!c.created_) c.create();
        if (c.enabled_ && activeInHierarchy_ && !c.activated_) {
          c.activated_ = true;
          c.switchedOn();
          c.onActivate();
        }
      } else {
        if (c.activated_) {
          c.activated_ = false;
          c.switchedOff();
          c.onDeactivate();
        }
        c.stopAllSequences();
      }
      // A hook may have switched this object again; its own refresh has then done the rest.
      if (activeInHierarchy_ != now) return;
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshHierarchy(activeInHierarchy_);
}

}  // namespace df
