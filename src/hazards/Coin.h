#pragma once

#include "platform/core/Component.h"

namespace df {
class Animator;
class CircleCollider2D;
class Rigidbody2D;
}  // namespace df

namespace deepfall {

// A collectible that feeds the power meter: a coin (an orb) rises from where it was placed and,
// once touched, flies into the character while fading; a heart only adds its value here.
class Coin : public df::Component {
 public:
  explicit Coin(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Coin"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(df::Collider2D& other) override;

 private:
  df::CircleCollider2D* col = nullptr;
  df::GameObject* bs = nullptr;

 public:
  df::Animator* FadeAnim = nullptr;
  df::Rigidbody2D* rb = nullptr;
  float Cvalue = 0;

 private:
  bool moveToPBar = false;
};

}  // namespace deepfall
