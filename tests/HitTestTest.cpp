#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "platform/core/GameObject.h"
#include "platform/input/TouchRouter.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/services/Leaderboard.h"
#include "platform/services/ServiceScreens.h"

namespace {

using coretest::EngineHarness;

// An interface of a few controls, in reference pixels from the screen's centre: "under" and "over"
// overlap (over drawn last), "greyed" takes no taps, "hidden" is off, "scaled" sits in a parent at
// half size, and the hold control covers the bottom.
struct Controls {
  df::Button *under = nullptr, *over = nullptr, *greyed = nullptr, *hidden = nullptr, *scaled = nullptr;
  df::HoldButton* hold = nullptr;
};

EngineHarness::Build buildControls(Controls& c) {
  return [&c](EngineHarness& h, df::Scene& s) {
    auto button = [&](const char* name, df::Vec3 at, df::GameObject* parent = nullptr) -> df::Button& {
      df::GameObject& o = s.create(name, "Untagged", parent);
      o.transform().localPosition = at;
      return o.add<df::Button>(name, [&h, name] { h.log.push_back(std::string("click ") + name); });
    };
    c.under = &button("under", {0, 0, 0});
    c.over = &button("over", {200, 0, 0});  // 300 wide: overlaps under's right part from x = 50
    c.greyed = &button("greyed", {0, 400, 0});
    c.greyed->interactable = false;
    c.hidden = &button("hidden", {0, -400, 0});
    c.hidden->gameObject().setActive(false);
    df::GameObject& half = s.create("half");
    half.transform().localScale = {0.5f, 0.5f, 1};
    c.scaled = &button("scaled", {-600, 0, 0}, &half);  // at -300, 150x60
    df::GameObject& strip = s.create("strip");
    strip.transform().localPosition = {0, -760, 0};
    c.hold = &strip.add<df::HoldButton>();
    c.hold->onPress = [&h] { h.log.push_back("hold press"); };
    c.hold->onRelease = [&h] { h.log.push_back("hold release"); };
  };
}

// Picture pixels of a place given in reference pixels from the screen's centre.
df::Vec2 at(float x, float y) { return df::ScreenLayout::interfaceToPicture({x, y}); }
// The touch (1080x1920 screen) at that place.
df::Touch touch(float x, float y, df::TouchPhase phase) {
  return df::Touch{df::ScreenLayout::pictureToTouch(at(x, y)), phase, 0};
}

TEST(InterfaceHitTest, TheLastDrawnControlUnderATouchTakesItAndOnlyUncoveredOnesArePressable) {
  Controls c;
  EngineHarness h(buildControls(c));
  h.frames(1);
  df::InterfaceHitTest hits(h.scene(), &h.engine().screens());
  EXPECT_EQ(hits.controlAt(at(-100, 0)), c.under);
  EXPECT_EQ(hits.controlAt(at(100, 0)), c.over);    // where both are, the later one
  EXPECT_EQ(hits.controlAt(at(0, 400)), c.greyed);  // a greyed button still takes the touch, doing nothing
  EXPECT_EQ(hits.controlAt(at(0, -400)), nullptr);  // hidden
  EXPECT_EQ(hits.controlAt(at(-300, 0)), c.scaled);
  EXPECT_EQ(hits.controlAt(at(-300 + 80, 0)), nullptr);  // the parent's half scale halves its area
  EXPECT_EQ(hits.controlAt(at(0, -900)), c.hold);

  EXPECT_TRUE(hits.pressable(*c.over));
  EXPECT_TRUE(hits.pressable(*c.scaled));
  EXPECT_FALSE(hits.pressable(*c.greyed));
  EXPECT_FALSE(hits.pressable(*c.hidden));
  // Its middle covered by `over`, `under` is out of reach though its left part shows.
  c.over->gameObject().transform().localPosition = {100, 0, 0};
  EXPECT_FALSE(df::InterfaceHitTest(h.scene(), nullptr).pressable(*c.under));

  // A service's screen covers everything.
  h.engine().screens().hook();
  h.engine().leaderboard().initialize();
  h.engine().leaderboard().show("board");
  df::InterfaceHitTest covered(h.scene(), &h.engine().screens());
  EXPECT_TRUE(covered.covered());
  EXPECT_EQ(covered.controlAt(at(-100, 0)), nullptr);
  EXPECT_FALSE(covered.pressable(*c.scaled));
}

// Objects are drawn in the order they were made, though a control may be added to an older object
// later; a hit test kept for the next touch sees the scene as it is then.
TEST(InterfaceHitTest, ControlsStackInTheirObjectsOrderAndAKeptOneLooksAgain) {
  df::Button *early = nullptr, *late = nullptr;
  EngineHarness h([&](EngineHarness&, df::Scene& s) {
    df::GameObject& first = s.create("first");
    late = &s.create("second").add<df::Button>("second", [] {});
    early = &first.add<df::Button>("first", [] {});  // made after `late`, on the older object
  });
  h.frames(1);
  df::InterfaceHitTest kept;
  EXPECT_EQ(kept.controlAt(at(0, 0)), nullptr);  // it has not looked yet
  kept.look(h.scene(), nullptr);
  ASSERT_EQ(kept.controls().size(), 2u);
  EXPECT_EQ(kept.controls()[0].control, early);
  EXPECT_EQ(kept.controlAt(at(0, 0)), late);

  late->gameObject().setActive(false);
  kept.look(h.scene(), nullptr);
  EXPECT_EQ(kept.controlAt(at(0, 0)), early);
  EXPECT_EQ(kept.controls().size(), 1u);
}

TEST(TouchRouter, AClickIsAPressAndAReleaseOnTheSameControlAndTheHoldFollowsTheTouch) {
  Controls c;
  EngineHarness h(buildControls(c));
  h.frames(1);
  df::TouchRouter router(h.engine());
  auto step = [&](std::optional<df::Touch> t) {
    std::optional<df::Touch> seen = router.route(t);
    h.frames(1);  // what the controls do runs at the start of the frame
    return seen;
  };
  step(touch(-100, 0, df::TouchPhase::Began));
  std::optional<df::Touch> seen = step(touch(-100, 0, df::TouchPhase::Ended));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->phase, df::TouchPhase::Ended);  // the game sees the touch too
  EXPECT_EQ(h.takeLog(), std::vector<std::string>{"click under"});

  // Slid off the control before letting go: no click; begun elsewhere and let go on it: none either.
  step(touch(-100, 0, df::TouchPhase::Began));
  step(touch(-100, 300, df::TouchPhase::Moved));
  step(touch(-100, 300, df::TouchPhase::Ended));
  step(touch(-100, 300, df::TouchPhase::Began));
  step(touch(-100, 0, df::TouchPhase::Ended));
  EXPECT_TRUE(h.takeLog().empty());

  // The hold control holds from the touch's start to its end, wherever it ends.
  step(touch(0, -900, df::TouchPhase::Began));
  EXPECT_EQ(h.takeLog(), std::vector<std::string>{"hold press"});
  step(touch(0, -900, df::TouchPhase::Stationary));
  step(touch(0, 0, df::TouchPhase::Ended));
  EXPECT_EQ(h.takeLog(), std::vector<std::string>{"hold release"});
}

TEST(TouchRouter, AScreenTakesEveryTouchEndsTheOneUnderwayAndAnswersTheChoiceTapped) {
  Controls c;
  EngineHarness h(buildControls(c));
  h.frames(1);
  df::Engine& engine = h.engine();
  engine.screens().hook();
  engine.leaderboard().initialize();
  df::TouchRouter router(engine);
  auto step = [&](std::optional<df::Touch> t) {
    std::optional<df::Touch> seen = router.route(t);
    h.frames(1);
    return seen;
  };
  // Holding when the screen comes up: the game sees the touch end there, the hold lets go.
  step(touch(0, -900, df::TouchPhase::Began));
  engine.leaderboard().show("board");
  ASSERT_EQ(engine.screens().title(), "Best scores");
  std::optional<df::Touch> seen = step(touch(-100, 0, df::TouchPhase::Moved));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->phase, df::TouchPhase::Ended);
  EXPECT_FALSE(step(touch(-100, 0, df::TouchPhase::Ended)));  // the rest of it is nobody's: no click
  EXPECT_EQ(h.takeLog(), (std::vector<std::string>{"hold press", "hold release"}));

  // A tap on the game behind the screen reaches neither the game nor its controls.
  EXPECT_FALSE(step(touch(-100, 0, df::TouchPhase::Began)));
  EXPECT_FALSE(step(touch(-100, 0, df::TouchPhase::Ended)));
  EXPECT_TRUE(h.takeLog().empty());
  EXPECT_TRUE(engine.screens().up());

  // A tap on its Close choice closes it; the next tap reaches the game again.
  df::ServiceScreens::Layout layout = engine.screens().layout();
  ASSERT_EQ(layout.choices.size(), 1u);
  df::Vec2 close = df::InterfaceHitTest::middle(layout.choices[0].area);
  df::Vec2 closeTouch = df::ScreenLayout::pictureToTouch(close);
  step(df::Touch{closeTouch, df::TouchPhase::Began, 0});
  step(df::Touch{closeTouch, df::TouchPhase::Ended, 0});
  EXPECT_FALSE(engine.screens().up());
  step(touch(-100, 0, df::TouchPhase::Began));
  EXPECT_TRUE(step(touch(-100, 0, df::TouchPhase::Ended)));
  EXPECT_EQ(h.takeLog(), std::vector<std::string>{"click under"});
}

TEST(ScreenLayout, TouchesOfAnyScreenReachThePictureWhereTheWindowShowsIt) {
  // The same screen shape scales; another shape is letterboxed around the centred picture.
  struct Case {
    float w, h;
    df::Vec2 touch, picture;
  };
  for (const Case& c : {Case{1080, 1920, {540, 1110}, {540, 810}}, Case{540, 960, {270, 555}, {540, 810}},
                        Case{1200, 1920, {60, 0}, {0, 1920}}, Case{1080, 2400, {540, 240}, {540, 1920}}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    df::Vec2 p = df::ScreenLayout::touchToPicture(c.touch, c.w, c.h);
    EXPECT_FLOAT_EQ(p.x, c.picture.x);
    EXPECT_FLOAT_EQ(p.y, c.picture.y);
    df::Vec2 back = df::ScreenLayout::pictureToTouch(c.picture, c.w, c.h);
    EXPECT_FLOAT_EQ(back.x, c.touch.x);
    EXPECT_FLOAT_EQ(back.y, c.touch.y);
  }
}

}  // namespace
