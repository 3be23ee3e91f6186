#pragma once

// A game-scene run at 60 frames per second for the wave and hazard tests: the real scene, a level
// text of our own, the trace kept as parsed lines, and every hazard the pool hands out written
// down at the end of the frame in which it came.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/FieldList.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "scenes/GameRegistry.h"

namespace hazardtest {

using Json = nlohmann::json;

// One recorded group shape for every level and group number the rock-group handler can draw:
// `entries` are (timeBetween, xpos, speed, size); the last entry only supplies the final wait.
struct Entry {
  float timeBetween, xpos, speed, size;
};
inline std::string levelText(const std::vector<Entry>& entries) {
  const std::pair<int, int> levels[] = {{1, 123}, {6, 76}, {2, 75}, {3, 75}, {4, 110}, {7, 72}};
  Json rocks = Json::array();
  for (auto [level, groups] : levels)
    for (int g = 0; g < groups; ++g)
      for (const Entry& e : entries)
        rocks.push_back({{"idLevel", level},
                         {"idGroup", g},
                         {"idRock", 0},
                         {"timeBetween", e.timeBetween},
                         {"xpos", e.xpos},
                         {"speed", e.speed},
                         {"size", e.size}});
  return Json{{"groups", {{"rocks", rocks}}}}.dump();
}

// A hazard as it was when the pool handed it out.
struct Placed {
  df::GameObject* object;
  std::string tag;
  double gt;  // game time of the frame that placed it
  df::Vec3 at;
  float rotation;
};

class HazardRun {
 public:
  explicit HazardRun(const std::map<std::string, int>& prefs, std::optional<std::string> level = std::nullopt)
      : engine_(df::EngineConfig{}, deepfall::gameRegistry()) {
    engine_.trace().setSink([this](const std::string& line) { trace_.push_back(Json::parse(line)); });
    for (const auto& [key, value] : prefs) engine_.prefs().setInt(key, value);
    if (level) engine_.resources().addText("lvl1", *level);
    engine_.loadScene(1);
    frame();
  }

  df::Engine& engine() { return engine_; }
  double gameTime() { return engine_.time().time; }

  void frame() {
    engine_.frame(static_cast<double>(frames_++) / 60.0);
    for (const char* tag : {"Hazard1", "Wall Ob", "Hazard"}) {
      for (df::GameObject* o : engine_.activeScene()->findAllWithTag(tag)) {
        bool& seen = active_[o];
        if (!seen) placed.push_back({o, tag, gameTime(), o->transform().position(), o->transform().rotation()});
        seen = true;
      }
    }
    for (auto& [o, seen] : active_)
      if (!o->activeInHierarchy()) seen = false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until `seconds` more of game time have passed.
  void run(double seconds) {
    double end = gameTime() + seconds;
    while (gameTime() < end - 1e-9) frame();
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

  template <class T>
  T& get() {
    for (df::Component* c : engine_.activeScene()->components())
      if (auto* t = dynamic_cast<T*>(c)) return *t;
    ADD_FAILURE() << "no such component in the scene";
    std::abort();
  }
  df::GameObject& object(const std::string& name) {
    for (df::GameObject* o : engine_.activeScene()->objects())
      if (o->name() == name) return *o;
    ADD_FAILURE() << "no object " << name;
    std::abort();
  }
  // A plain field by its snapshot name, private ones included.
  template <class V>
  V& field(df::Component& c, const std::string& name) {
    df::FieldList list;
    c.describe(list);
    const df::FieldList::Field* f = list.find(name);
    if (!f) {
      ADD_FAILURE() << "no field " << name;
      std::abort();
    }
    return *std::get<V*>(std::get<df::FieldList::Plain>(f->value));
  }

  std::vector<Placed> placedWith(const std::string& tag) const {
    std::vector<Placed> found;
    for (const Placed& p : placed)
      if (p.tag == tag) found.push_back(p);
    return found;
  }
  std::vector<Json> events(const std::string& ev) const {
    std::vector<Json> found;
    for (const Json& j : trace_)
      if (j.value("ev", "") == ev) found.push_back(j);
    return found;
  }
  // "object/trigger" of every animation trigger fired from trace line `from` on.
  std::vector<std::string> triggersSince(std::size_t from) const {
    std::vector<std::string> found;
    for (std::size_t i = from; i < trace_.size(); ++i)
      if (trace_[i].value("ev", "") == "anim")
        found.push_back(trace_[i].value("object", "") + "/" + trace_[i].value("trigger", ""));
    return found;
  }
  std::size_t traceSize() const { return trace_.size(); }

  std::vector<Placed> placed;

 private:
  df::Engine engine_;
  std::vector<Json> trace_;
  std::map<df::GameObject*, bool> active_;
  long frames_ = 0;
};

}  // namespace hazardtest
