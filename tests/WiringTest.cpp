// Every reference between the components of a scene is set once the scene is built and has
// started: by the scene itself, by a template, or by a component's own start-up look-up. A
// forgotten assignment fails here instead of turning the behaviour behind it into a quiet no-op.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FieldList.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "scenes/GameRegistry.h"

namespace {

struct WiringCase {
  const char* name;
  int scene;
  bool tutorialDone;
};
void PrintTo(const WiringCase& c, std::ostream* os) { *os << c.name; }

// Side spikes and the flagpole move as spike walls do, but have no wall look, break sound or
// breaking animation: only a wall ever breaks.
const std::set<std::string> kLeftUnset = {"MoveUpSpikes@sideSpike.source",    "MoveUpSpikes@sideSpike.wallObSprite",
                                          "MoveUpSpikes@sideSpike.exploAnim", "MoveUpSpikes@flag.source",
                                          "MoveUpSpikes@flag.wallObSprite",   "MoveUpSpikes@flag.exploAnim"};

// "Class@object.field" for every reference of the active scene's components that is still unset.
std::vector<std::string> unsetReferences(df::Engine& engine) {
  std::vector<std::string> unset;
  for (df::Component* c : engine.activeScene()->components()) {
    df::FieldList f;
    c->describe(f);
    for (const df::FieldList::Reference& r : f.references()) {
      std::string key = std::string(c->className()) + "@" + c->gameObject().name() + "." + r.name;
      if (!r.isSet() && !kLeftUnset.contains(key)) unset.push_back(key);
    }
  }
  return unset;
}

class SceneWiring : public testing::TestWithParam<WiringCase> {};

TEST_P(SceneWiring, EveryReferenceIsSetOnceTheSceneHasStarted) {
  const WiringCase& c = GetParam();
  df::Engine engine(df::EngineConfig{}, deepfall::gameRegistry());
  if (c.tutorialDone) engine.prefs().setInt("tutv2", 1);
  engine.loadScene(c.scene);
  engine.frame(0);
  engine.frame(1.0 / 60);
  std::vector<std::string> unset = unsetReferences(engine);
  std::string listed;
  for (const std::string& u : unset) listed += "\n  " + u;
  EXPECT_TRUE(unset.empty()) << "unset references:" << listed;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneWiring,
                         testing::Values(WiringCase{"MainMenu", 0, false}, WiringCase{"FirstRun", 1, false},
                                         WiringCase{"TutorialDone", 1, true}),
                         [](const testing::TestParamInfo<WiringCase>& info) { return info.param.name; });

}  // namespace
