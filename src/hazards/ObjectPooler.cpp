#include "hazards/ObjectPooler.h"

namespace deepfall {

void ObjectPooler::onCreate() { SharedInstance = this; }

// A scene unload ends the pool without a destruction hook.
ObjectPooler::~ObjectPooler() {
  if (SharedInstance == this) SharedInstance = nullptr;
}

void ObjectPooler::onDestroy() {
  if (SharedInstance == this) SharedInstance = nullptr;
}

// The pool is not filled yet, so there is never a free instance.
df::GameObject* ObjectPooler::GetPooledObject(std::string_view) { return nullptr; }

}  // namespace deepfall
