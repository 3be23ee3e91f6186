#pragma once

// A game-scene run at 60 frames per second for the wave and hazard tests: the real scene, a level
// text of our own, the trace kept as parsed lines, and every hazard the pool hands out written
// down at the end of the frame in which it came.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameSceneRun.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/Resources.h"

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

class HazardRun : public scenetest::GameSceneRun {
 public:
  explicit HazardRun(const std::map<std::string, int>& prefs, std::optional<std::string> level = std::nullopt)
      : GameSceneRun(prefs, [level](df::Engine& engine) {
          if (level) engine.resources().addText("lvl1", *level);
        }) {
    notePlaced();  // the first frame ran while the base was being built
  }

  // Runs frames until `seconds` more of game time have passed.
  void run(double seconds) {
    double end = gameTime() + seconds;
    while (gameTime() < end - 1e-9) frame();
  }

  std::vector<Placed> placedWith(const std::string& tag) const {
    std::vector<Placed> found;
    for (const Placed& p : placed)
      if (p.tag == tag) found.push_back(p);
    return found;
  }
  // "object/trigger" of every animation trigger fired from trace line `from` on.
  std::vector<std::string> triggersSince(std::size_t from) const {
    std::vector<std::string> found;
    for (const Json& j : events("anim", from)) found.push_back(j.value("object", "") + "/" + j.value("trigger", ""));
    return found;
  }
  std::size_t traceSize() const { return trace().size(); }

  std::vector<Placed> placed;

 protected:
  void afterFrame() override { notePlaced(); }

 private:
  // Writes down every hazard that became active in this frame.
  void notePlaced() {
    for (const char* tag : {"Hazard1", "Wall Ob", "Hazard"}) {
      for (df::GameObject* o : engine().activeScene()->findAllWithTag(tag)) {
        bool& seen = active_[o];
        if (!seen) placed.push_back({o, tag, gameTime(), o->transform().position(), o->transform().rotation()});
        seen = true;
      }
    }
    for (auto& [o, seen] : active_)
      if (!o->activeInHierarchy()) seen = false;
  }

  std::map<df::GameObject*, bool> active_;
};

}  // namespace hazardtest
