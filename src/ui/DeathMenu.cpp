/*
 * Shows the end-of-run menu and handles its exits. The object hides itself at start, and
 * ToggleEndMenu later clears the in-run controls, shows the menu and fills in its texts.
 * Preferences carry state between scenes: the advert counter, the rate prompt's switches and the
 * marks for how the next scene was reached. The exit methods only count and ask the controller for
 * an advert; loading a scene is left to LoadScene and LoadMenuScene.
 */
#include "ui/DeathMenu.h"

#include <cmath>
#include <string>

#include "gameflow/GameController.h"
#include "platform/AudioSource.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/ShownFields.h"
#include "platform/TextLabel.h"
#include "ui/Score.h"

namespace deepfall {

namespace {
// Long phrases get a smaller font so that they fit the menu.
constexpr float kSmallPhraseSize = 40.5f;
// Children of the menu's object that hold its exit buttons.
constexpr std::size_t kButtonsA = 2;
constexpr std::size_t kButtonsB = 3;

void hide(df::GameObject* o) {
  if (o) o->setActive(false);
}

// Whole metres, truncated toward zero.
std::string wholeMetres(float metres) {
  // Converting infinity or NaN to an integer is undefined, so those show as 0.
  if (!std::isfinite(metres)) return "0";
  return std::to_string(static_cast<long long>(std::trunc(static_cast<double>(metres))));
}
}  // namespace

// The menu waits hidden until the run ends.
void DeathMenu::onStart() {
  // Names only the first unset reference in this order: with sc and phrase both unset, the log
  // mentions sc. The menu still works without them, since each use tests its pointer.
  const char* missing = !sc ? "sc" : !gc ? "gc" : !scoreText ? "scoreText" : !phrase ? "phrase" : nullptr;
  if (missing)
    engine().log().write("DeathMenu on '" + gameObject().name() + "': the reference " + missing + " is not set");
  gameObject().setActive(false);
}

void DeathMenu::ToggleEndMenu(float scoreDupe) {
  df::PreferenceStore& prefs = engine().prefs();
  prefs.setInt("playedOnce", 1);

  // The arrows are destroyed for good, unlike the controls below, which are only hidden. The
  // destroyed() test keeps a second call from destroying them again.
  for (df::GameObject* o : {arrowsConst, arrows, arrowslvl})
    if (o && !o->destroyed()) scene().destroy(*o);
  for (df::GameObject* o : {pauseButton, downPowerButton, powerBar, downButton, enabledDashButton, Skull, powerBarOnly})
    hide(o);
  gameObject().setActive(true);

  // A run of 149.9 metres shows as "149m", because the fraction is dropped and not rounded.
  if (scoreText) scoreText->setText(wholeMetres(scoreDupe) + "m");
  prefs.save();

  // The next load of the game scene is a quick restart.
  if (prefs.getInt("firstStart") <= 0) prefs.setInt("firstStart", 1);

  // The phrase follows the distance held by sc, while the label above uses the argument.
  if (sc) choosePhrase(sc->scoreDupe);

  // The prompt needs rateDelay at 1, and clearing it here means one prompt each time it is set. A
  // new best already flagged before this call holds the prompt back and leaves rateDelay for a
  // later run.
  if (!didHighScore && prefs.getInt("rateDelay") == 1 && prefs.getInt("neverShowRate") == 0) {
    prefs.setInt("rateDelay", 0);
    if (RatePopupObj) RatePopupObj->setActive(true);
  }
}

// The distance is compared unrounded, so 149.9 still falls in the row below 150, and 420 gives
// "Not bad!".
void DeathMenu::choosePhrase(float m) {
  if (!phrase) return;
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
    // This row includes its lower bound, so exactly 10000 lands here.
    phrase->setText("Waaaaaaaaaaaaaaaaa");
    phrase->fontSize = kSmallPhraseSize;
  }
}

// The flag is set at once, ahead of the delayed effects, so that ToggleEndMenu can already see it.
void DeathMenu::EnableHighScoreText() {
  didHighScore = true;
  start(DelayHighScoreStuff());
}

df::Sequence DeathMenu::DelayHighScoreStuff() {
  co_await df::waitSeconds(0.4);
  if (confetti)
    if (auto* particles = confetti->get<df::ParticleSystem>()) particles->play();
  if (sourceConfettiSound) sourceConfettiSound->play();
  if (highScoreText) highScoreText->setActive(true);
}

df::Sequence DeathMenu::delayButtons() {
  co_await df::waitSeconds(3);
  showButtons();
}

void DeathMenu::activateButtons() { showButtons(); }

// Buttons are found by child position, so reordering the menu's children changes what is revealed.
// A menu with too few children is left as it is.
void DeathMenu::showButtons() {
  df::GameObject& menu = gameObject();
  for (std::size_t i : {kButtonsA, kButtonsB})
    if (i < menu.childCount()) menu.child(i).setActive(true);
}

// Logs the count before raising it: the first exit after a reset logs 0 and stores 1.
void DeathMenu::AddToAdCounterOnDeath() {
  df::PreferenceStore& prefs = engine().prefs();
  const int count = prefs.getInt("adReplay");
  engine().log().write(std::to_string(count));
  prefs.setInt("adReplay", count + 1);
}

void DeathMenu::NeverRate() { engine().prefs().setInt("neverShowRate", 1); }

// Opening the store page also ends the prompt for good, just as NeverRate does.
void DeathMenu::RedirectToRate() {
  engine().device().openURL(storeLink);
  engine().prefs().setInt("neverShowRate", 1);
}

// isRestart tells the two exits apart and is set before ShowAd, so it is already right when the
// controller takes over.
void DeathMenu::Restart() {
  isRestart = true;
  AddToAdCounterOnDeath();
  if (gc) gc->ShowAd();
}

void DeathMenu::ToMenu() {
  isRestart = false;
  AddToAdCounterOnDeath();
  if (gc) gc->ShowAd();
}

void DeathMenu::LoadScene() { engine().loadScene(scene().name()); }

// The menu must sit directly before the game in the scene order. Setting gameToMenu stops MainMenu
// from resetting the advert counter at its next start.
void DeathMenu::LoadMenuScene() {
  engine().prefs().setInt("gameToMenu", 1);
  engine().loadScene(engine().activeSceneIndex() - 1);
}

void DeathMenu::describe(df::FieldList& f) {
  df::showText(f, "scoreText", scoreText);
  df::showText(f, "phrase", phrase);
  df::showObject(f, "pauseButton", pauseButton);
  df::showObject(f, "downButton", downButton);
  df::showObject(f, "powerBar", powerBar);
  df::showObject(f, "highScoreText", highScoreText);
  df::showObject(f, "powerBarOnly", powerBarOnly);
  df::showObject(f, "downPowerButton", downPowerButton);
  df::showObject(f, "Skull", Skull);
  df::showObject(f, "enabledDashButton", enabledDashButton);
  df::showObject(f, "confetti", confetti);
  df::showSource(f, "sourceConfettiSound", sourceConfettiSound);
  df::showObject(f, "arrows", arrows);
  df::showObject(f, "arrowsConst", arrowsConst);
  df::showObject(f, "arrowslvl", arrowslvl);
  f.add("didHighScore", didHighScore);
  f.add("isRestart", isRestart);
  df::showObject(f, "RatePopupObj", RatePopupObj);
  // References the scene or the start-up sets.
  f.refer("sc", sc);
  f.refer("gc", gc);
}

}  // namespace deepfall
