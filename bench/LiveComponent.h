#pragma once

// The first live component of type T in the engine's active scene, for benchmarks and tests that
// drive a simulation frame by frame; null when the scene has none.
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

template <class T>
T* live(df::Engine& engine) {
  for (df::Component* c : engine.activeScene()->components())
    if (auto* t = dynamic_cast<T*>(c); t && !t->gameObject().destroyed()) return t;
  return nullptr;
}
