/*
 * Checks the order and contents of a scene's drawn list as components are added, switched off and
 * on, and destroyed. The single test builds a small scene through EngineHarness, changes it step
 * by step and compares the list, turned into words by listed(), with what it expects. Flag changes
 * and added components show up without a frame in between, while the destroyed object is looked
 * for only after one more frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"

namespace {

using coretest::EngineHarness;

// The drawn list as "object:kind" words, in its order.
std::vector<std::string> listed(df::Scene& scene) {
  std::vector<std::string> words;
  for (const df::DrawnList::Entry& e : scene.drawn().entries()) {
    const char* kind = e.kind == df::DrawnKind::Sprite      ? "sprite"
                       : e.kind == df::DrawnKind::Particles ? "particles"
                       : e.kind == df::DrawnKind::Camera    ? "camera"
                       : e.kind == df::DrawnKind::Label     ? "label"
                                                            : "other";
    words.push_back(e.component->gameObject().name() + ":" + kind);
  }
  return words;
}

using Words = std::vector<std::string>;

TEST(DrawnList, FollowsActivationInObjectThenComponentOrder) {
  // Filled in by the build function, which runs inside the first h.frames(), so they are null
  // until then.
  df::GameObject *older = nullptr, *younger = nullptr, *hidden = nullptr;
  EngineHarness h([&](EngineHarness&, df::Scene& s) {
    older = &s.create("older");
    older->add<df::SpriteRenderer>();
    older->add<df::Component>();  // not drawn
    younger = &s.create("younger");
    younger->add<df::SpriteRenderer>();
    younger->add<df::TextLabel>("hi");
    s.create("eye").add<df::Camera>();
    hidden = &s.create("hidden");
    // Inactive before its sprite is added, so the sprite stays out of the list until
    // setActive(true) below puts it last, after the camera.
    hidden->setActive(false);
    hidden->add<df::SpriteRenderer>();
  });
  h.frames();
  df::Scene& s = h.scene();
  EXPECT_EQ(listed(s), (Words{"older:sprite", "younger:sprite", "younger:label", "eye:camera"}));

  // Made later than every other component, yet drawn with its older object.
  older->add<df::ParticleSystem>();
  EXPECT_EQ(listed(s), (Words{"older:sprite", "older:particles", "younger:sprite", "younger:label", "eye:camera"}));

  // Switched off and on again, a component goes back to its own place.
  older->get<df::SpriteRenderer>()->setEnabled(false);
  // One call on the object takes out both its sprite and its label; the later setActive(true)
  // brings both back without touching the components.
  younger->setActive(false);
  hidden->setActive(true);
  EXPECT_EQ(listed(s), (Words{"older:particles", "eye:camera", "hidden:sprite"}));
  older->get<df::SpriteRenderer>()->setEnabled(true);
  younger->setActive(true);
  EXPECT_EQ(listed(s), (Words{"older:sprite", "older:particles", "younger:sprite", "younger:label", "eye:camera",
                              "hidden:sprite"}));

  // Destroyed objects leave it at the end of the frame.
  s.destroy(*older);
  h.frames();
  EXPECT_EQ(listed(s), (Words{"younger:sprite", "younger:label", "eye:camera", "hidden:sprite"}));
}

}  // namespace
