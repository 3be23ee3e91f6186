#include "platform/input/TouchRouter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/interface/Slider.h"
#include "platform/interface/Toggle.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceScreens.h"

namespace df {

Vec2 TouchRouter::toPicture(Vec2 touch) const {
  const Device& device = engine_.device();
  return ScreenLayout::touchToPicture(touch, static_cast<float>(device.screenWidth()),
                                      static_cast<float>(device.screenHeight()));
}

Component* TouchRouter::pressedControl() const {
  const Scene* scene = engine_.activeScene();
  if (!pressed_ || scene != scene_) return nullptr;
  const auto& live = scene->components();
  return std::find(live.begin(), live.end(), pressed_) != live.end() ? pressed_ : nullptr;
}

void TouchRouter::letGo() {
  if (auto* hold = dynamic_cast<HoldButton*>(pressedControl()))
    engine_.input().queue(InputAction::on(InputAction::Kind::Release, hold->serial()));
  pressed_ = nullptr;
}

void TouchRouter::follow(Component* control, Vec2 p) {
  auto* slider = dynamic_cast<Slider*>(control);
  if (!slider) return;
  // The slider's value follows the touch along its length.
  Rect at = InterfaceHitTest::area(slider->gameObject(), slider->size);
  float f = at.width > 0 ? std::clamp((p.x - at.x) / at.width, 0.0f, 1.0f) : 0;
  float value = slider->minValue() + f * (slider->maxValue() - slider->minValue());
  engine_.input().queue(InputAction::on(InputAction::Kind::Slide, slider->serial(), value));
}

std::optional<Touch> TouchRouter::route(const std::optional<Touch>& touch) {
  ServiceScreens& screens = engine_.screens();
  // The room for the scene's controls is made when the scene comes in, not at the player's first touch.
  if (const Scene* scene = engine_.activeScene(); scene != roomFor_) {
    if (scene) hits_.makeRoom(*scene);
    roomFor_ = scene;
  }
  if (!touch) {
    if (owner_ == Owner::Game) letGo();
    owner_ = Owner::None;
    return std::nullopt;
  }
  const Vec2 p = toPicture(touch->position);
  const bool ends = touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled;

  if (touch->phase == TouchPhase::Began) {
    if (owner_ == Owner::Game) letGo();
    pressed_ = nullptr;
    if (screens.up()) {
      owner_ = Owner::Screen;
      return std::nullopt;
    }
    owner_ = Owner::Game;
    if (Scene* scene = engine_.activeScene()) {
      scene_ = scene;
      hits_.look(*scene, &screens);
      pressed_ = hits_.controlAt(p);
    }
    if (auto* hold = dynamic_cast<HoldButton*>(pressed_))
      engine_.input().queue(InputAction::on(InputAction::Kind::Press, hold->serial()));
    follow(pressed_, p);
    return touch;
  }

  switch (owner_) {
    case Owner::Screen:
      // A touch that began on the screen and ends on one of its choices picks it.
      if (ends) {
        owner_ = Owner::None;
        if (touch->phase == TouchPhase::Ended) screens.choose(screens.choiceAt(p));
      }
      return std::nullopt;
    case Owner::Taken:
      if (ends) owner_ = Owner::None;
      return std::nullopt;
    case Owner::None:
      // A touch the router did not see begin (a script may start one moving): the game's alone.
      return screens.up() ? std::nullopt : touch;
    case Owner::Game:
      break;
  }

  if (screens.up()) {
    // A screen came up under the touch: the game sees it end here, and no control is clicked.
    letGo();
    owner_ = ends ? Owner::None : Owner::Taken;
    return Touch{touch->position, TouchPhase::Ended, touch->fingerId};
  }
  if (!ends) {
    if (touch->phase == TouchPhase::Moved) follow(pressedControl(), p);
    return touch;
  }
  owner_ = Owner::None;
  Component* target = pressedControl();
  letGo();
  // A click is a press and a release on the same control.
  Scene* scene = engine_.activeScene();
  if (touch->phase != TouchPhase::Ended || !target || !scene) return touch;
  hits_.look(*scene, &screens);
  if (hits_.controlAt(p) == target) {
    if (auto* button = dynamic_cast<Button*>(target))
      engine_.input().queue(InputAction::on(InputAction::Kind::Click, button->serial()));
    if (auto* toggle = dynamic_cast<Toggle*>(target))
      engine_.input().queue(InputAction::on(InputAction::Kind::Flip, toggle->serial()));
  }
  return touch;
}

}  // namespace df
