#pragma once

#include <string_view>
#include <vector>

#include "hazards/ObjectPoolItem.h"
#include "platform/Component.h"

namespace deepfall {

// The pool of reusable hazards and effects of the game scene, reached through `SharedInstance`.
class ObjectPooler : public df::Component {
 public:
  explicit ObjectPooler(df::GameObject& owner) : Component(owner) {}
  ~ObjectPooler() override;
  const char* className() const override { return "ObjectPooler"; }

  void onCreate() override;
  void onDestroy() override;

  // An inactive instance with this tag, or none. The caller places and activates it.
  df::GameObject* GetPooledObject(std::string_view tag);

  // The pool of the current scene.
  static inline ObjectPooler* SharedInstance = nullptr;
  std::vector<df::GameObject*> pooledObjects;
  std::vector<ObjectPoolItem> itemsToPool;
};

}  // namespace deepfall
