#pragma once

#include "platform/Component.h"

namespace df {
class AudioSource;
class TextLabel;
}  // namespace df

namespace deepfall {

class GameController;
class Score;

// The end-of-run menu: the distance, a phrase, the new-best celebration, the rate prompt and the exits.
class DeathMenu : public df::Component {
 public:
  explicit DeathMenu(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "DeathMenu"; }
  void describe(df::FieldList& f) override;

  void onStart() override;

  Score* sc = nullptr;
  GameController* gc = nullptr;
  df::TextLabel* scoreText = nullptr;
  df::TextLabel* phrase = nullptr;
  df::GameObject* pauseButton = nullptr;
  df::GameObject* downButton = nullptr;
  df::GameObject* powerBar = nullptr;
  df::GameObject* highScoreText = nullptr;
  df::GameObject* powerBarOnly = nullptr;
  df::GameObject* downPowerButton = nullptr;
  df::GameObject* Skull = nullptr;
  df::GameObject* enabledDashButton = nullptr;
  df::GameObject* confetti = nullptr;
  df::AudioSource* sourceConfettiSound = nullptr;
  df::GameObject* arrows = nullptr;
  df::GameObject* arrowsConst = nullptr;
  df::GameObject* arrowslvl = nullptr;
  bool didHighScore = false;
  bool isRestart = false;
  df::GameObject* RatePopupObj = nullptr;
};

}  // namespace deepfall
