#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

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
  const df::FieldTable& fields() const override;

  void onStart() override;

  // Opens the menu at the end of a run that reached `scoreDupe` metres.
  void ToggleEndMenu(float scoreDupe);
  // Starts the new-best celebration.
  void EnableHighScoreText();
  df::Sequence DelayHighScoreStuff();
  // Reveal the exit buttons, after 3 s or at once.
  df::Sequence delayButtons();
  void activateButtons();

  void AddToAdCounterOnDeath();
  void NeverRate();
  void RedirectToRate();
  void Restart();
  void ToMenu();
  // Loads the game scene again (a quick restart).
  void LoadScene();
  // Goes back to the main menu.
  void LoadMenuScene();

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

  // The game's own page in the app store, opened from the rate prompt.
  std::string storeLink;

 private:
  // Sets the phrase for a run of `metres`.
  void choosePhrase(float metres);
  void showButtons();
};

}  // namespace deepfall
