#pragma once

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace df {
class Animator;
class AudioSource;
class UIImage;
}  // namespace df

namespace deepfall {

class Bird;

// The power meter: coins, hearts and smashed hazards fill it; a full meter allows a smash, which
// drains it again.
class PowerBar : public df::Component {
 public:
  explicit PowerBar(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "PowerBar"; }
  const df::FieldTable& fields() const override;

  void onStart() override;
  void onUpdate() override;

  // The ready state: the meter shows full and flashes.
  void doit();
  // The revive's free smash counts as ready.
  void doitRevive();
  void RevivePowerEndStuff();
  // A biome change holds the drain for a moment.
  void PausePower();

  df::Sequence FreeBoostTime();
  df::Sequence pausePower();
  df::Sequence revPTimer();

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
  static inline thread_local float power = 0;
  float fillBarCopy = 0;
  bool smash = false;

 private:
  bool pausePowerBetweenLevel = false;
  bool freePowerTime = false;
  bool freePowerTimeOver = false;

 public:
  df::UIImage* image = nullptr;
  bool reviveP = false;

 private:
  void SetReadyEffects(bool on);
  void ShowFill();
  void SmashEnded();
};

}  // namespace deepfall
