/*
 * Builds the tutorial's hints and marks under one animated root, hidden, for others to switch on
 * step by step. The root carries the swelling, so whichever hints are visible grow together. Two
 * local helpers give the hints and the marks a common look, and HintWords receives the labels
 * whose text it works on.
 */
#include "scenes/game/TutorialHints.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/Animator.h"
#include "scenes/SceneKit.h"
#include "ui/HintWords.h"

namespace deepfall {

TutorialHints buildTutorialHints(df::Scene& s, df::GameObject& canvas) {
  df::GameObject& tutAnimObj = kit::object(s, "tutAnim", &canvas);
  auto& tutAnim = tutAnimObj.add<df::Animator>();
  // "TrigTut" makes the hints swell once, to draw the eye to the step.
  tutAnim.addState({.name = "still", .animate = [&tutAnimObj](float) {
                      tutAnimObj.transform().localScale = {1, 1, 1};
                    }});
  tutAnim.addState({.name = "pulse", .length = 0.6f, .animate = [&tutAnimObj](float t) {
                      // Half a sine wave: the scale is 1 at the start, 1.15 at 0.3 seconds and 1
                      // again at 0.6, so it joins the still state without a jump.
                      float k = 1 + 0.15f * std::sin(t / 0.6f * 3.14159265f);
                      tutAnimObj.transform().localScale = {k, k, 1};
                    }});
  tutAnim.addTransition({.to = "pulse", .trigger = "TrigTut"});
  // Taken only when the pulse has played through, so one trigger gives one complete swell.
  tutAnim.addTransition({.from = "pulse", .to = "still", .atEnd = true});
  // Hints shown together stand apart: the marks above, the words in the middle, the press hint
  // just over the press-and-hold control.
  auto hint = [&](const char* name, const char* text, float y, df::Vec2 plate = {720, 120}) -> df::GameObject& {
    // Each hint starts inactive, and its height is measured from the shared root. The plate is
    // added before the text, so that the words draw over it.
    df::GameObject& o = kit::object(s, name, &tutAnimObj, {0, y, 0}, false);
    kit::image(o, "uiHintPlate", plate);
    kit::label(o, text);
    return o;
  };
  // The marks are badges: green with a tick for a step done, red with a cross for a hit.
  auto mark = [&](const char* name, const char* art) -> df::GameObject& {
    // Both marks share this spot, so they are meant to be shown one at a time. At 220 high they
    // span 310 to 530, clear of a hint at height 220, whose plate of 120 ends at 280.
    df::GameObject& o = kit::object(s, name, &tutAnimObj, {0, 420, 0}, false);
    kit::image(o, art, {220, 220});
    return o;
  };
  df::GameObject& tick = mark("tick", "uiTick");
  df::GameObject& Cross = mark("Cross", "uiCross");
  df::GameObject& Go = hint("Go", "Go!", 220, {320, 140});
  df::GameObject& SwipeArrow = hint("SwipeArrow", "\u2190  swipe  \u2192", 60, {560, 120});
  df::GameObject& pressScreenTut = hint("pressScreenTut", "Press here \u2193", -450, {520, 120});
  // The hints at height 220 replace one another, while the swipe arrow at 60 and the press hint at
  // -450 leave room to appear beside one of them.
  df::GameObject& TapDodgeTxt = hint("TapDodgeTxt", "Swipe to dodge", 220);
  df::GameObject& HoldForSpeed = hint("HoldForSpeed", "Hold for speed", 220);
  df::GameObject& Collect = hint("Collect", "Collect orbs", 220);
  df::GameObject& DoubleForPower = hint("DoubleForPower", "Double tap for power", 220);
  df::GameObject& dodgeHint = hint("dodgeHint", "Tilt \u2190 \u2192 to dodge the rock", 220, {860, 120});
  auto& words = tutAnimObj.add<HintWords>();
  // Gives a pointer to the hint's label. It suits only objects made by the hint helper, as the
  // marks carry an image and no text.
  auto labelOf = [](df::GameObject& o) { return o.get<df::TextLabel>(); };
  // The label of Go is not passed on, so its text stays as written above.
  words.dodgeHint = labelOf(dodgeHint);
  words.SwipeArrow = labelOf(SwipeArrow);
  words.TapDodgeTxt = labelOf(TapDodgeTxt);
  words.HoldForSpeed = labelOf(HoldForSpeed);
  words.pressScreenTut = labelOf(pressScreenTut);
  words.Collect = labelOf(Collect);
  words.DoubleForPower = labelOf(DoubleForPower);
  return {tutAnim,      tick,    Cross,          Go,        SwipeArrow, pressScreenTut, TapDodgeTxt,
          HoldForSpeed, Collect, DoubleForPower, dodgeHint, words};
}

}  // namespace deepfall
