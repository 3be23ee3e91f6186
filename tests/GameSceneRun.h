#pragma once

// A run of the real game scene at 60 frames per second, driven frame by frame, with the trace kept
// as parsed lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "scenes/GameRegistry.h"

namespace scenetest {

using Json = nlohmann::json;

class GameSceneRun {
 public:
  explicit GameSceneRun(const std::map<std::string, int>& prefs = {})
      : engine_(df::EngineConfig{}, deepfall::gameRegistry()) {
    engine_.trace().setSink([this](const std::string& line) { trace_.push_back(Json::parse(line)); });
    for (const auto& [key, value] : prefs) engine_.prefs().setInt(key, value);
    engine_.loadScene(1);
    frame();
  }

  df::Engine& engine() { return engine_; }
  df::PreferenceStore& prefs() { return engine_.prefs(); }

  // Runs one frame; `before` runs just before it, so that it can hold state that the game would change.
  void frame(const std::function<void()>& before = {}) {
    if (before) before();
    engine_.frame(static_cast<double>(frames_++) / 60.0);
  }
  void frames(int count, const std::function<void()>& before = {}) {
    for (int i = 0; i < count; ++i) frame(before);
  }
  // Runs frames until game time has passed `seconds` more.
  void gameSeconds(double seconds, const std::function<void()>& before = {}) {
    double end = engine_.time().time + seconds;
    while (engine_.time().time < end) frame(before);
  }

  template <class T>
  T& get() {
    for (df::Component* c : engine_.activeScene()->components())
      if (auto* t = dynamic_cast<T*>(c); t && !t->gameObject().destroyed()) return *t;
    ADD_FAILURE() << "no such component in the scene";
    std::abort();
  }

  // Does what the control bound to `name` does; returns its error text, empty when it ran.
  std::string call(const std::string& name, const std::vector<std::string>& args = {}) {
    return engine_.registry().calls.at(name)(engine_, args);
  }

  // Trace lines from `from` on.
  std::vector<Json> events(const std::string& ev, std::size_t from = 0) const {
    std::vector<Json> found;
    for (std::size_t i = from; i < trace_.size(); ++i)
      if (trace_[i].value("ev", "") == ev) found.push_back(trace_[i]);
    return found;
  }
  const std::vector<Json>& trace() const { return trace_; }

 private:
  df::Engine engine_;
  std::vector<Json> trace_;
  long frames_ = 0;
};

}  // namespace scenetest
