/*
 * Works out which controls or service choices can take focus, moves the focus among them and
 * presses the one that has it. Every public method here starts with refresh, which rebuilds
 * targets_, focus_, screen_ and mains_ from what is on screen. focus_ is an index into targets_,
 * so it means something only until the next refresh. What lasts between calls is memory_, which
 * remember writes and refresh reads to restore the focus.
 */
#include "platform/interface/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/interface/Toggle.h"
#include "platform/services/ServiceScreens.h"

namespace df {

namespace {

// The position doubles as a rank: an earlier name in the list gets a lower number, and -1 means
// not listed.
int indexIn(const std::vector<std::string>& list, const std::string& name) {
  auto found = std::find(list.begin(), list.end(), name);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

}  // namespace

// The targets must be gathered first, because both the match against memory_ and the default focus
// need the finished list and mains_.
void FocusNavigator::refresh(Engine& engine) {
  targets_.clear();
  focus_.reset();
  mains_.clear();
  screen_.clear();

  const ServiceScreens& screens = engine.screens();
  int first = 0;
  if (screens.up()) {
    screen_ = screens.title();
    ServiceScreens::Layout layout = screens.layout();
    first = layout.focusFirst;
    for (std::size_t i = 0; i < layout.choices.size(); ++i)
      targets_.push_back({{nullptr, static_cast<int>(i), layout.choices[i].area, layout.choices[i].label}, -1});
  } else if (const Scene* scene = engine.activeScene()) {
    InterfaceHitTest hit(*scene, &screens);
    for (const PlacedControl& placed : hit.controls()) {
      Component* c = placed.control;
      const auto* button = dynamic_cast<const Button*>(c);
      if (!button && !dynamic_cast<const Toggle*>(c)) continue;
      if (button && (button->operation().empty() || indexIn(skipped_, button->operation()) >= 0)) continue;
      if (!hit.pressable(*c)) continue;
      int main = button ? indexIn(main_, button->operation()) : -1;
      targets_.push_back({{c, -1, placed.area, c->gameObject().name()}, main});
      if (main >= 0) mains_.insert(c);
    }
  }

  // Memory counts only if the title and the set of main actions both match. The remembered pointer
  // is just compared with current targets, never dereferenced, so a control that has gone simply
  // finds no match.
  if (memory_.set && memory_.screen == screen_ && memory_.mains == mains_)
    for (std::size_t i = 0; i < targets_.size(); ++i)
      if (targets_[i].focus.control == memory_.control && targets_[i].focus.choice == memory_.choice) focus_ = i;
  // A negative first leaves a service screen without focus. Otherwise it is capped to the last
  // target: 5 with three choices gives 2.
  if (!focus_ && !targets_.empty() && first >= 0) {
    focus_ = std::min(static_cast<std::size_t>(first), targets_.size() - 1);
    // The lowest rank wins over the starting target. With ranks -1, 2, 0 the focus goes from index
    // 0 to 1 and then to 2; choices all have -1, so theirs stays put.
    for (std::size_t i = 0; i < targets_.size(); ++i)
      if (targets_[i].main >= 0 && (targets_[*focus_].main < 0 || targets_[i].main < targets_[*focus_].main))
        focus_ = i;
  }
}

void FocusNavigator::remember() {
  if (!focus_) return;
  const Focus& f = targets_[*focus_].focus;
  memory_ = {true, f.control, f.choice, screen_, mains_};
}

bool FocusNavigator::active(Engine& engine) {
  refresh(engine);
  return !targets_.empty();
}

std::optional<FocusNavigator::Focus> FocusNavigator::focused(Engine& engine) {
  refresh(engine);
  if (!focus_) return std::nullopt;
  return targets_[*focus_].focus;
}

void FocusNavigator::move(Engine& engine, Move move) {
  refresh(engine);
  if (targets_.empty()) return;
  auto centre = [this](std::size_t i) { return InterfaceHitTest::middle(targets_[i].focus.area); };
  // Reading order: top to bottom, then left to right.
  std::vector<std::size_t> order(targets_.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices, not targets_, so focus_ keeps pointing at the same target.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    Vec2 p = centre(a), q = centre(b);
    return p.y != q.y ? p.y < q.y : p.x < q.x;
  });
  if (!focus_) {
    focus_ = move == Move::Up || move == Move::Left ? order.back() : order.front();
    remember();
    return;
  }
  const Vec2 from = centre(*focus_);
  if (move == Move::Next) {
    auto at = std::find(order.begin(), order.end(), *focus_);
    // The modulo wraps the last to the first: with three targets, place 2 gives 3 % 3 = 0.
    focus_ = order[static_cast<std::size_t>(at - order.begin() + 1) % order.size()];
    remember();
    return;
  }
  // Picture pixels, y downward.
  const Vec2 way = move == Move::Up     ? Vec2{0, -1}
                   : move == Move::Down ? Vec2{0, 1}
                   : move == Move::Left ? Vec2{-1, 0}
                                        : Vec2{1, 0};
  // The nearest control that way, sideways steps counted in; with none that way, the farthest one
  // the other way (the focus wraps round).
  std::optional<std::size_t> best, wrap;
  float bestScore = std::numeric_limits<float>::max(), wrapScore = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (i == *focus_) continue;
    Vec2 d = centre(i) - from;
    // For a move right with an offset of (200, 50), along is 200 and aside is 50, a score of 250;
    // a control 220 straight to the right scores 220 and wins.
    float along = d.x * way.x + d.y * way.y;
    float aside = std::abs(d.x * way.y - d.y * way.x);
    // Controls within one pixel of level along the direction count as neither ahead nor behind. On
    // equal scores the earlier target in drawing order stays.
    if (along > 1) {
      float score = along + aside;
      if (score < bestScore) bestScore = score, best = i;
    } else if (along < -1) {
      // Here along is negative, so 400 back and in line scores -400 and beats 200 back and 50
      // aside at -150.
      float score = along + aside;  // the farther back, the better
      if (score < wrapScore) wrapScore = score, wrap = i;
    }
  }
  if (best)
    focus_ = best;
  else if (wrap)
    focus_ = wrap;
  remember();
}

// If the control is not among the targets, memory_ stays as it was.
void FocusNavigator::focusOn(Engine& engine, const Component& control) {
  refresh(engine);
  for (std::size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i].focus.control == &control) {
      focus_ = i;
      remember();
      return;
    }
}

void FocusNavigator::press(Engine& engine) {
  refresh(engine);
  if (!focus_) return;
  // Pressed, it stays in focus for as long as its screen lasts (a switch flipped, say).
  remember();
  // A copy, because a refresh set off by the action below would clear targets_ and leave a
  // reference dangling.
  const Focus f = targets_[*focus_].focus;
  if (f.choice >= 0) {
    engine.screens().choose(f.choice);
  } else if (auto* button = dynamic_cast<Button*>(f.control)) {
    // click() checks for itself that the button can be tapped; the toggle branch has to test its
    // active state here.
    button->click();
  } else if (auto* toggle = dynamic_cast<Toggle*>(f.control); toggle && toggle->isActiveAndEnabled()) {
    toggle->setIsOn(!toggle->isOn());
  }
}

}  // namespace df
