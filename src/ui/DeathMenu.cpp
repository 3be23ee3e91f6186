/*
 * Closes a run: ToggleEndMenu swaps the in-run controls for the menu, writes the distance and a
 * phrase, and may raise the rate prompt. Restart and ToMenu load nothing themselves; they note the
 * choice in isRestart, count the exit and hand over to the GameController's ShowAd, while
 * LoadScene and LoadMenuScene do the loading. The stored preferences link this menu with the main
 * menu's scripts, which set or read the same keys. EnableHighScoreText has to come before
 * ToggleEndMenu if a new best is to hold the rate prompt back.
 */
#include "ui/DeathMenu.h"

#include <cmath>
#include <string>

#include "gameflow/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/services/Device.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/Score.h"

namespace deepfall {

namespace {
// Long phrases get a smaller font so that they fit the menu.
constexpr float kSmallPhraseSize = 40.5f;
// Children of the menu's object that hold its exit buttons.
constexpr std::size_t kButtonsA = 2;
constexpr std::size_t kButtonsB = 3;

// Whole metres, truncated toward zero.
std::string wholeMetres(float metres) {
  // Converting NaN or an infinity to an integer is undefined, so such a distance reads as 0; 123.9
  // gives "123".
  if (!std::isfinite(metres)) return "0";
  return std::to_string(static_cast<long long>(std::trunc(static_cast<double>(metres))));
}
}  // namespace

// The menu waits hidden until the run ends.
void DeathMenu::onStart() { gameObject().setActive(false); }

void DeathMenu::ToggleEndMenu(float scoreDupe) {
  df::PreferenceStore& prefs = engine().prefs();
  prefs.setInt("playedOnce", 1);

  // A second end of the run finds the level-up arrows gone already.
  for (df::GameObject* o : {arrowsConst, arrows, arrowslvl})
    if (!o->destroyed()) scene().destroy(*o);
  // These are only hidden, not destroyed like the arrows, so a second call can go over them again
  // without a check.
  for (df::GameObject* o : {pauseButton, downPowerButton, powerBar, downButton, enabledDashButton, Skull, powerBarOnly})
    o->setActive(false);
  gameObject().setActive(true);

  scoreText->setText(wholeMetres(scoreDupe) + "m");
  prefs.save();

  // The next load of the game scene is a quick restart.
  if (prefs.getInt("firstStart") <= 0) prefs.setInt("firstStart", 1);

  // The phrase follows the distance held by the Score component, while the label above shows the
  // argument.
  choosePhrase(sc->scoreDupe);

  // The settings menu sets rateDelay to 1 on every fourth counted start and stops counting while
  // it stays 1. Clearing it here lets the counting go on. After a new best the prompt is skipped
  // but stays due, so a later run can still show it.
  if (!didHighScore && prefs.getInt("rateDelay") == 1 && prefs.getInt("neverShowRate") == 0) {
    prefs.setInt("rateDelay", 0);
    RatePopupObj->setActive(true);
  }
}

// The bands run from low to high: 60 m takes the first row, 60.5 m the second with its smaller
// font, and 10000 m the last, which includes its lower bound.
void DeathMenu::choosePhrase(float m) {
  // Exactly 150, 350, 500, 1000, 2000 or 5000 match no row: the label keeps what it had.
  if (m <= 60) {
    phrase->setText("You can do better!");
  } else if (m > 60 && m < 150) {
    phrase->setText("You can do better!");
    phrase->fontSize = kSmallPhraseSize;
  } else if (m > 150 && m < 350) {
    phrase->setText("Getting there!");
  } else if (m > 350 && m < 500) {
    phrase->setText("Not bad!");
  } else if (m > 500 && m < 1000) {
    phrase->setText("Pretty good!");
  } else if (m > 1000 && m < 2000) {
    phrase->setText("Excellent!");
  } else if (m > 2000 && m < 5000) {
    phrase->setText("Holy Moly!");
  } else if (m > 5000 && m < 10000) {
    phrase->setText("You legend!");
  } else if (m >= 10000) {
    phrase->setText("Waaaaaaaaaaaaaaaaa");
    phrase->fontSize = kSmallPhraseSize;
  }
}

void DeathMenu::EnableHighScoreText() {
  // Set at once rather than after the delay, so that ToggleEndMenu sees it even while the
  // celebration is still waiting.
  didHighScore = true;
  start(DelayHighScoreStuff());
}

df::Sequence DeathMenu::DelayHighScoreStuff() {
  co_await df::waitSeconds(0.4);
  // A confetti object without a particle system only loses the particles; the sound and the text
  // still come.
  if (auto* particles = confetti->get<df::ParticleSystem>()) particles->play();
  sourceConfettiSound->play();
  highScoreText->setActive(true);
}

df::Sequence DeathMenu::delayButtons() {
  co_await df::waitSeconds(3);
  showButtons();
}

void DeathMenu::activateButtons() { showButtons(); }

void DeathMenu::showButtons() {
  df::GameObject& menu = gameObject();
  // The bound check lets a menu with fewer children pass: with three children the indices end at
  // 2, so kButtonsA is shown and kButtonsB is skipped.
  for (std::size_t i : {kButtonsA, kButtonsB})
    if (i < menu.childCount()) menu.child(i).setActive(true);
}

void DeathMenu::AddToAdCounterOnDeath() {
  df::PreferenceStore& prefs = engine().prefs();
  const int count = prefs.getInt("adReplay");
  // Logs the count as it stood before this exit is added.
  engine().log().write(std::to_string(count));
  prefs.setInt("adReplay", count + 1);
}

void DeathMenu::NeverRate() { engine().prefs().setInt("neverShowRate", 1); }

void DeathMenu::RedirectToRate() {
  engine().device().openURL(storeLink);
  // Following the link settles the matter just as NeverRate does: ToggleEndMenu tests this key and
  // does not prompt again.
  engine().prefs().setInt("neverShowRate", 1);
}

void DeathMenu::Restart() {
  // Set before ShowAd, so that the choice of exit is already in place when the controller takes
  // over.
  isRestart = true;
  AddToAdCounterOnDeath();
  gc->ShowAd();
}

void DeathMenu::ToMenu() {
  isRestart = false;
  AddToAdCounterOnDeath();
  gc->ShowAd();
}

void DeathMenu::LoadScene() { engine().loadScene(scene().name()); }

void DeathMenu::LoadMenuScene() {
  // From now on MainMenu::onStart finds a value other than 0 and leaves the advert count alone.
  engine().prefs().setInt("gameToMenu", 1);
  // The menu sits one index before the game, the reverse of the step that MainMenu::PlayGame
  // takes.
  engine().loadScene(engine().activeSceneIndex() - 1);
}

const df::FieldTable& DeathMenu::fields() const {
  static const df::FieldTable table{
      {"scoreText", &DeathMenu::scoreText},
      {"phrase", &DeathMenu::phrase},
      {"pauseButton", &DeathMenu::pauseButton},
      {"downButton", &DeathMenu::downButton},
      {"powerBar", &DeathMenu::powerBar},
      {"highScoreText", &DeathMenu::highScoreText},
      {"powerBarOnly", &DeathMenu::powerBarOnly},
      {"downPowerButton", &DeathMenu::downPowerButton},
      {"Skull", &DeathMenu::Skull},
      {"enabledDashButton", &DeathMenu::enabledDashButton},
      {"confetti", &DeathMenu::confetti},
      {"sourceConfettiSound", &DeathMenu::sourceConfettiSound},
      {"arrows", &DeathMenu::arrows},
      {"arrowsConst", &DeathMenu::arrowsConst},
      {"arrowslvl", &DeathMenu::arrowslvl},
      {"didHighScore", &DeathMenu::didHighScore},
      {"isRestart", &DeathMenu::isRestart},
      {"RatePopupObj", &DeathMenu::RatePopupObj},
      {"sc", &DeathMenu::sc},
      {"gc", &DeathMenu::gc},
  };
  return table;
}

}  // namespace deepfall
