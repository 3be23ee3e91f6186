/*
 * Turns key and controller events into what the touch controls expect. Dashes and smashes become
 * made-up touches: each waits in a queue, is expanded into steps around the aimed object, and is
 * played one step a frame through the input's touches. Hold and back keys skip the queue and work
 * the scene's controls directly. frame drives all of this and has to run once per frame for the
 * phases to arrive in order.
 */
#include "platform/KeyGestures.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HoldButton.h"
#include "platform/Scene.h"

namespace df {

namespace {

// A key's swipe goes this many times the threshold, clearly a swipe however it is measured.
constexpr float kSwipeReach = 4;

const Camera* sceneCamera(const Scene& scene) {
  for (Component* c : scene.components())
    if (auto* camera = dynamic_cast<Camera*>(c); camera && camera->isActiveAndEnabled()) return camera;
  return nullptr;
}

}  // namespace

KeyGestures::Action KeyGestures::actionOf(std::string_view name) {
  static const std::map<std::string_view, Action> actions{
      {"z", Action::DashLeft},     {"pad-left-shoulder", Action::DashLeft},
      {"x", Action::DashRight},    {"pad-right-shoulder", Action::DashRight},
      {"c", Action::Smash},        {"pad-west", Action::Smash},
      {"space", Action::Hold},     {"down", Action::Hold},
      {"pad-south", Action::Hold}, {"escape", Action::Back},
      {"pad-start", Action::Back}, {"pad-east", Action::Back},
  };
  auto found = actions.find(name);
  return found == actions.end() ? Action::None : found->second;
}

void KeyGestures::aimAt(std::string tag, float swipeThreshold) {
  aimTag_ = std::move(tag);
  swipeThreshold_ = swipeThreshold;
}

void KeyGestures::frame(Engine& engine) {
  Scene* scene = engine.activeScene();
  if (!scene) return;
  if (scene != scene_) {
    // A new scene starts with no finger on the screen; what was held stays held (the keys are still down).
    scene_ = scene;
    // Steps left over were aimed with the old scene's camera and character, so they must not play
    // in the new one.
    waiting_.clear();
    steps_.clear();
  }
  for (const Input::KeyEvent& e : engine.input().keyEvents()) {
    Action action = actionOf(e.name);
    // Hold is the one action that needs the key's release as well; the others react to the press
    // alone.
    if (action == Action::Hold) {
      hold(*scene, e.name, e.down);
    } else if (e.down && action == Action::Back) {
      back(*scene);
    } else if (e.down && action != Action::None) {
      waiting_.push_back(action);
    }
  }
  // An action that start drops, for want of a character or camera, adds no steps, so the loop goes
  // straight on to the next one. A new gesture is expanded only after the last has played out,
  // which keeps two from mixing.
  while (steps_.empty() && !waiting_.empty()) {
    Action next = waiting_.front();
    waiting_.pop_front();
    start(engine, *scene, next);
  }
  if (steps_.empty()) return;
  engine.input().replaceTouches(steps_.front());
  steps_.pop_front();
}

void KeyGestures::start(Engine& engine, Scene& scene, Action action) {
  GameObject* aim = aimTag_.empty() ? nullptr : scene.findWithTag(aimTag_);
  const Camera* camera = sceneCamera(scene);
  if (!aim || !aim->activeInHierarchy() || !camera) return;
  // Where the character is on the screen: touch pixels from the bottom-left corner, y upward.
  const float width = static_cast<float>(engine.device().screenWidth());
  const float height = static_cast<float>(engine.device().screenHeight());
  const float size = std::max(camera->orthographicSize, 0.01f);
  // The orthographic size is half the view's height in world units: at size 5 on a screen 1920
  // high, one unit is 192 pixels.
  const float pixelsPerUnit = height / (2 * size);
  Vec3 world = aim->transform().position();
  Vec3 eye = camera->gameObject().transform().position();
  Vec2 at{width / 2 + (world.x - eye.x) * pixelsPerUnit, height / 2 + (world.y - eye.y) * pixelsPerUnit};
  at.y = std::clamp(at.y, 0.0f, height);
  if (action == Action::Smash) {
    at.x = std::clamp(at.x, 0.0f, width);
    // Two taps on the same spot, spread over four frames.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended})
      steps_.push_back({at, phase, 0});
    return;
  }
  // The finger stays on the screen: near an edge the swipe starts far enough from it.
  const float reach = kSwipeReach * swipeThreshold_;
  // With a threshold of 50 the reach is 200, so on a screen 1080 wide the start is kept within 200
  // to 880. The width test also keeps clamp's lower bound from passing its upper one, which is
  // undefined.
  at.x = reach * 2 <= width ? std::clamp(at.x, reach, width - reach) : width / 2;
  const float side = action == Action::DashLeft ? -1.0f : 1.0f;
  steps_.push_back({at, TouchPhase::Began, 0});
  steps_.push_back({{at.x + side * reach / 2, at.y}, TouchPhase::Moved, 0});
  steps_.push_back({{at.x + side * reach, at.y}, TouchPhase::Ended, 0});
}

void KeyGestures::hold(Scene& scene, const std::string& key, bool down) {
  const bool wasHeld = !holding_.empty();
  if (down)
    holding_.insert(key);
  else
    holding_.erase(key);
  // Several keys can hold at once, and only the first press and the last release count: with space
  // and down both held, letting go of space changes nothing. A repeated press of a held key ends
  // here too.
  if (wasHeld == !holding_.empty()) return;
  // Gathered before any is worked, so a handler that adds components does not disturb the walk
  // over the scene's list.
  std::vector<HoldButton*> controls;
  for (Component* c : scene.components())
    if (auto* b = dynamic_cast<HoldButton*>(c); b && !b->gameObject().destroyed()) controls.push_back(b);
  for (HoldButton* b : controls) down ? b->press() : b->release();
}

void KeyGestures::back(Scene& scene) const {
  // The last made is drawn on top: that is the one the player sees.
  Button* target = nullptr;
  for (Component* c : scene.components())
    if (auto* b = dynamic_cast<Button*>(c);
        b && b->interactable && b->isActiveAndEnabled() && !b->gameObject().destroyed() &&
        std::find(backOperations_.begin(), backOperations_.end(), b->operation()) != backOperations_.end())
      target = b;
  if (target) target->click();
}

}  // namespace df
