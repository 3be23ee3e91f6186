#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "hazards/ObjectPoolItem.h"
#include "platform/core/Component.h"

namespace deepfall {

// The pool of reusable hazards and effects of the game scene, reached through `SharedInstance`.
// An instance is free exactly when it is inactive; whoever is done with one deactivates it.
class ObjectPooler : public df::Component {
 public:
  explicit ObjectPooler(df::GameObject& owner) : Component(owner) {}
  ~ObjectPooler() override;
  const char* className() const override { return "ObjectPooler"; }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

  // The earliest-made inactive instance with this tag, or one more from the first row of that tag
  // that may grow, or none. The caller places and activates it.
  df::GameObject* GetPooledObject(std::string_view tag);

  // The pool of the current scene.
  static inline thread_local ObjectPooler* SharedInstance = nullptr;
  std::vector<df::GameObject*> pooledObjects;
  std::vector<ObjectPoolItem> itemsToPool;

 private:
  // Everything the pool knows of one tag, so that a request walks only its own instances.
  struct TagGroup {
    std::string tag;
    std::vector<df::GameObject*> instances;  // in creation order
    std::vector<std::size_t> rows;           // rows of `itemsToPool` that make this tag, in list order
  };

  TagGroup& group(const std::string& tag);
  TagGroup* findGroup(std::string_view tag);
  df::GameObject* make(std::size_t row);

  std::deque<TagGroup> groups_;  // a deque: a new group leaves the others where they are
};

}  // namespace deepfall
