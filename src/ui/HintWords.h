#pragma once

#include "platform/core/Component.h"
#include "platform/input/KeyGestures.h"

namespace df {
class TextLabel;
}  // namespace df

namespace deepfall {

class Bird;
class GameController;

// The tutorial's hints in the words of what the player plays with: keys on a keyboard, buttons on
// a controller, gestures on a touch screen or with the mouse; they change as soon as the player
// changes (KeyGestures says which was used last). While the collecting step's hint shows, it
// points to the side where the nearest orb rises, so that a player waiting at a wall is led to
// the orbs, which come up the middle of the shaft.
class HintWords : public df::Component {
 public:
  explicit HintWords(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "HintWords"; }
  const df::FieldTable& fields() const override;
  void onUpdate() override;

  // The hints' labels; any may be null.
  df::TextLabel* dodgeHint = nullptr;
  df::TextLabel* SwipeArrow = nullptr;
  df::TextLabel* TapDodgeTxt = nullptr;
  df::TextLabel* HoldForSpeed = nullptr;
  df::TextLabel* pressScreenTut = nullptr;
  df::TextLabel* Collect = nullptr;
  df::TextLabel* DoubleForPower = nullptr;
  Bird* bd = nullptr;
  GameController* gm = nullptr;  // the words change only while its tutorial runs

 private:
  void say(df::KeyGestures::Device device);
  // -1 the nearest orb is to the left, 1 to the right, 0 under the character or none.
  int orbSide() const;

  bool said_ = false;
  df::KeyGestures::Device device_ = df::KeyGestures::Device::Touch;
};

}  // namespace deepfall
