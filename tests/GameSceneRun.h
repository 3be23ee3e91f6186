#pragma once

// A run of the real game scene at 60 frames per second, driven frame by frame, with the trace kept
// as parsed lines; and the scene and trace look-ups on their own, for runs that own their engine in
// another way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameRegistry.h"

namespace scenetest {

using Json = nlohmann::json;

// Looks things up in the active scene of `engine()` and in the trace lines handed to `record`.
class SceneProbe {
 public:
  SceneProbe() = default;
  SceneProbe(const SceneProbe&) = delete;
  SceneProbe& operator=(const SceneProbe&) = delete;
  virtual ~SceneProbe() = default;

  virtual df::Engine& engine() = 0;

  // The first live component of type T in the scene.
  template <class T>
  T& get() {
    for (df::Component* c : engine().activeScene()->components())
      if (auto* t = dynamic_cast<T*>(c); t && !t->gameObject().destroyed()) return *t;
    ADD_FAILURE() << "no such component in the scene";
    std::abort();
  }
  df::GameObject& object(const std::string& name) {
    for (df::GameObject* o : engine().activeScene()->objects())
      if (o->name() == name) return *o;
    ADD_FAILURE() << "no object " << name;
    std::abort();
  }
  // A plain field by its snapshot name, private ones included.
  template <class V>
  V& field(df::Component& c, const std::string& name) {
    const df::Field* f = c.fields().find(name);
    if (!f || !f->holds<V>()) {
      ADD_FAILURE() << "no plain field " << name << " of that type";
      std::abort();
    }
    return f->value<V>(&c);
  }

  // Trace lines of kind `ev` from line `from` on.
  std::vector<Json> events(const std::string& ev, std::size_t from = 0) const {
    std::vector<Json> found;
    for (std::size_t i = from; i < trace_.size(); ++i)
      if (trace_[i].value("ev", "") == ev) found.push_back(trace_[i]);
    return found;
  }
  const std::vector<Json>& trace() const { return trace_; }

 protected:
  // The trace sink: keeps `line` parsed.
  void record(const std::string& line) { trace_.push_back(Json::parse(line)); }

 private:
  std::vector<Json> trace_;
};

class GameSceneRun : public SceneProbe {
 public:
  // The prefs are written, and `setUp` runs, before the scene loads; then the first frame runs.
  explicit GameSceneRun(const std::map<std::string, int>& prefs = {},
                        const std::function<void(df::Engine&)>& setUp = {})
      : engine_(df::EngineConfig{}, deepfall::gameRegistry()) {
    engine_.trace().setSink([this](const std::string& line) { record(line); });
    for (const auto& [key, value] : prefs) engine_.prefs().setInt(key, value);
    if (setUp) setUp(engine_);
    engine_.loadScene(1);
    frame();
  }

  df::Engine& engine() override { return engine_; }
  df::PreferenceStore& prefs() { return engine_.prefs(); }
  double gameTime() { return engine_.time().time; }

  // Runs one frame; `before` runs just before it, so that it can hold state that the game would change.
  void frame(const std::function<void()>& before = {}) {
    if (before) before();
    engine_.frame(static_cast<double>(frames_++) / 60.0);
    afterFrame();
  }
  void frames(int count, const std::function<void()>& before = {}) {
    for (int i = 0; i < count; ++i) frame(before);
  }
  // Runs frames until the real clock has reached `seconds`.
  void until(double seconds) {
    while (static_cast<double>(frames_) / 60.0 <= seconds) frame();
  }
  // Runs frames until game time has passed `seconds` more.
  void gameSeconds(double seconds, const std::function<void()>& before = {}) {
    double end = engine_.time().time + seconds;
    while (engine_.time().time < end) frame(before);
  }
  // Runs frames until `done` holds, for at most `seconds` of game time; false when it never did.
  template <class F>
  bool runUntil(F done, double seconds) {
    double end = gameTime() + seconds;
    while (!done()) {
      if (gameTime() > end) return false;
      frame();
    }
    return true;
  }

  // Does what the control bound to `name` does; returns its error text, empty when it ran.
  std::string call(const std::string& name, const std::vector<std::string>& args = {}) {
    return engine_.registry().calls.at(name)(engine_, args);
  }

 protected:
  // Runs at the end of every frame after the first (which runs while this run is being built).
  virtual void afterFrame() {}

 private:
  df::Engine engine_;
  long frames_ = 0;
};

}  // namespace scenetest
