#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace df {

class Scene;

// A scene object: a name, a tag, its own active flag, ordered children, a transform and components.
// It is active in the hierarchy only when it and every parent are active.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name, std::string tag);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Switches the own active flag; creation, activation and deactivation hooks follow for the subtree.
  void setActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }

  GameObject* parent() const { return parent_; }
  // Makes this object a child of `parent` (or a root), keeping its local placement.
  void setParent(GameObject* parent);
  std::size_t childCount() const { return children_.size(); }
  GameObject& child(std::size_t index) const { return *children_.at(index); }
  const std::vector<GameObject*>& children() const { return children_; }
  // This object's place among its parent's children, counted from 0; 0 for a root.
  std::size_t siblingIndex() const;
  // Moves this object to `index` among its parent's children; an index past the end means the
  // last place. A root keeps its place.
  void setSiblingIndex(std::size_t index);

  // Adds a component; its hooks run when the object is first active in a built scene.
  template <class T, class... Args>
  T& add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
    owned->hooks_ = Component::hooksOf<T>();
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* get() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // The first component of type T on this object or any of its descendants.
  template <class T>
  T* getInChildren() const {
    if (T* t = get<T>()) return t;
    for (GameObject* c : children_)
      if (T* t = c->getInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The object's place in its scene's creation order, counting destroyed ones too.
  std::uint32_t creationOrder() const { return order_; }

  // True once destroyed: the object has left the scene and no hook runs on it again.
  bool destroyed() const { return destroyed_; }

 private:
  friend class Scene;
  void attach(std::unique_ptr<Component> component);
  void refreshHierarchy(bool parentActive);

  Scene& scene_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the scene has built the object
  bool destroyed_ = false;
  std::uint32_t order_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides an object that the scene may have left unset.
inline void show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace df
