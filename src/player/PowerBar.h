#pragma once

#include "platform/Component.h"

namespace df {
class Animator;
class AudioSource;
class UIImage;
}  // namespace df

namespace deepfall {

class Bird;

// The power meter: coins, hearts and smashed hazards fill it; a full meter allows a smash.
class PowerBar : public df::Component {
 public:
  explicit PowerBar(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "PowerBar"; }
  void describe(df::FieldList& f) override;

  void onStart() override;

  df::AudioSource* source = nullptr;
  df::GameObject* Voosh = nullptr;
  df::Animator* pReadyFlashAnim = nullptr;
  df::Animator* pReadyFlashBarAnim = nullptr;
  Bird* bir = nullptr;

 private:
  df::UIImage* FullBar2 = nullptr;

 public:
  float maxPower = 0;
  bool activeP = false;
  // The meter's level, shared by everything that fills it.
  static inline float power = 0;
  float fillBarCopy = 0;
  bool smash = false;

 private:
  bool pausePowerBetweenLevel = false;
  bool freePowerTime = false;
  bool freePowerTimeOver = false;

 public:
  df::UIImage* image = nullptr;
  bool reviveP = false;
};

}  // namespace deepfall
