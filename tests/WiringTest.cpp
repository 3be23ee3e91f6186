// The references between components are declared in each class's field table, and the engine
// checks them as each component is created: those the scene or the template fills before its
// creation hook, those the hook looks up itself after it. A forgotten assignment stops the run
// there, naming the scene, the object, the component and the field, instead of turning the
// behaviour behind it into a quiet no-op.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "EngineHarness.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameRegistry.h"

namespace {

struct WiringCase {
  const char* name;
  int scene;
  bool tutorialDone;
};
void PrintTo(const WiringCase& c, std::ostream* os) { *os << c.name; }

class SceneWiring : public testing::TestWithParam<WiringCase> {};

// Every component of both scenes is created and started with its references set (the engine
// stops the run at the first one that is not), and the pooled and timed objects made later too.
TEST_P(SceneWiring, EveryComponentIsCreatedWithItsReferencesSet) {
  const WiringCase& c = GetParam();
  df::Engine engine(df::EngineConfig{}, deepfall::gameRegistry());
  if (c.tutorialDone) engine.prefs().setInt("tutv2", 1);
  engine.loadScene(c.scene);
  for (int frame = 0; frame < 600; ++frame) engine.frame(frame / 60.0);
  ASSERT_NE(engine.activeScene(), nullptr);
  EXPECT_EQ(engine.activeSceneIndex(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneWiring,
                         testing::Values(WiringCase{"MainMenu", 0, false}, WiringCase{"FirstRun", 1, false},
                                         WiringCase{"TutorialDone", 1, true}),
                         [](const testing::TestParamInfo<WiringCase>& info) { return info.param.name; });

// A component with a reference of each kind.
class Watcher : public df::Component {
 public:
  using Component::Component;
  const char* className() const override { return "Watcher"; }
  const df::FieldTable& fields() const override {
    static const df::FieldTable table{
        {"target", &Watcher::target},
        {"found", &Watcher::found, df::Need::Own},
        {"later", &Watcher::later, df::Need::Start},
        {"spare", &Watcher::spare, df::Need::Optional},
    };
    return table;
  }
  void onCreate() override {
    found = scene().find(lookFor);
    ++created;
  }
  void onStart() override { later = scene().find(lookLater); }

  df::GameObject* target = nullptr;
  df::GameObject* found = nullptr;
  df::GameObject* later = nullptr;
  df::GameObject* spare = nullptr;
  const char* lookFor = "lamp";
  const char* lookLater = "lamp";
  int created = 0;
};

struct Wiring {
  bool setTarget = true;
  const char* lookFor = "lamp";
  const char* lookLater = "lamp";
};

void run(Wiring w) {
  coretest::EngineHarness h([w](coretest::EngineHarness&, df::Scene& s) {
    df::GameObject& lamp = s.create("lamp");
    Watcher& watcher = s.create("watcher").add<Watcher>();
    watcher.lookFor = w.lookFor;
    watcher.lookLater = w.lookLater;
    if (w.setTarget) watcher.target = &lamp;
  });
  h.frames(2);
  Watcher* watcher = h.scene().find("watcher")->get<Watcher>();
  EXPECT_EQ(watcher->created, 1);
  EXPECT_EQ(watcher->spare, nullptr);  // optional: left unset, and nothing says so
}

TEST(WiringDeathTest, AReferenceLeftUnsetStopsTheRunNamingItsObjectComponentAndField) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  run({});
  // The scene's own reference is checked before the creation hook runs.
  EXPECT_DEATH(run({.setTarget = false}), "scene 'test': Watcher on 'watcher': target: unset \\(the scene");
  // What the creation hook looks up is checked after it.
  EXPECT_DEATH(run({.lookFor = "none"}), "scene 'test': Watcher on 'watcher': found: unset \\(its creation hook");
  // What the start hook looks up is checked after that.
  EXPECT_DEATH(run({.lookLater = "none"}), "scene 'test': Watcher on 'watcher': later: unset \\(its start hook");
}

// A template's references are checked when it is placed, after its build has set them.
TEST(WiringDeathTest, ATemplateIsCheckedWhenItIsPlaced) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto place = [](bool wired) {
    coretest::EngineHarness h([](coretest::EngineHarness&, df::Scene& s) { s.create("lamp"); });
    h.frames(1);
    h.scene().instantiate([wired](df::Scene& s) -> df::GameObject& {
      df::GameObject& o = s.create("watcher");
      Watcher& watcher = o.add<Watcher>();
      if (wired) watcher.target = s.find("lamp");
      return o;
    });
    h.frames(1);
  };
  place(true);
  EXPECT_DEATH(place(false), "Watcher on 'watcher': target: unset");
}

}  // namespace
