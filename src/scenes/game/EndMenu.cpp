#include "scenes/game/EndMenu.h"

#include <algorithm>

#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/ParticleSystem.h"
#include "platform/TextLabel.h"
#include "platform/UIImage.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"
#include "scenes/game/Hud.h"
#include "scenes/game/PowerBarPanel.h"
#include "ui/DeathMenu.h"

namespace deepfall {

EndMenu buildEndMenu(df::Scene& s, df::GameObject& canvas, const Hud& hud, const PowerBarPanel& powerBar) {
  df::GameObject& deathObj = kit::object(s, "DeathMenu", &canvas);
  auto& deathMenu = deathObj.add<DeathMenu>();
  deathMenu.scoreText = &kit::label(kit::object(s, "scoreText", &deathObj, {0, 300, 0}), "0 m", 96);
  deathMenu.phrase = &kit::label(kit::object(s, "phrase", &deathObj, {0, 150, 0}), "");
  df::GameObject& restartButtons = kit::object(s, "restartButtons", &deathObj, {0, -300, 0}, false);
  restartButtons.add<df::Button>("DeathMenu.Restart", [&deathMenu] { deathMenu.Restart(); });
  kit::image(restartButtons, "uiButtonPrimary", {300, 120});
  kit::label(restartButtons, "Restart", 60);
  df::GameObject& menuButtons = kit::object(s, "menuButtons", &deathObj, {0, -450, 0}, false);
  menuButtons.add<df::Button>("DeathMenu.ToMenu", [&deathMenu] { deathMenu.ToMenu(); });
  kit::image(menuButtons, "uiButton", {300, 120});
  kit::label(menuButtons, "Menu", 64);
  df::GameObject& highScoreText = kit::object(s, "highScoreText", &deathObj, {0, 450, 0}, false);
  kit::label(highScoreText, "New best!", 72);
  df::GameObject& confetti = kit::object(s, "confetti", &deathObj);
  // One burst, only when a new best is celebrated, not when the menu appears.
  auto& confettiBurst = kit::effect(confetti, {1, 0.85f, 0.3f, 1}, 0.2f, 80);
  confettiBurst.main.loop = false;
  confettiBurst.playOnAwake = false;
  deathMenu.sourceConfettiSound = &kit::sound(kit::object(s, "sourceConfettiSound", &deathObj), "confettiSound");
  // The rate prompt: either answer also closes it.
  df::GameObject& ratePopup = kit::object(s, "RatePopupObj", &deathObj, {}, false);
  kit::image(ratePopup, "uiPanel", {900, 600});
  kit::label(kit::object(s, "rateQuestion", &ratePopup, {0, 150, 0}), "Enjoying the game? Rate it!", 56);
  df::GameObject& rateYes = kit::object(s, "rateYes", &ratePopup, {-200, -150, 0});
  rateYes.add<df::Button>("DeathMenu.RedirectToRate", [&deathMenu, &ratePopup] {
    deathMenu.RedirectToRate();
    ratePopup.setActive(false);
  });
  kit::image(rateYes, "uiButtonPrimary", {300, 120});
  kit::label(rateYes, "Rate", 56);
  df::GameObject& rateNever = kit::object(s, "rateNever", &ratePopup, {200, -150, 0});
  rateNever.add<df::Button>("DeathMenu.NeverRate", [&deathMenu, &ratePopup] {
    deathMenu.NeverRate();
    ratePopup.setActive(false);
  });
  kit::image(rateNever, "uiButton", {300, 120});
  kit::label(rateNever, "Never", 56);
  deathMenu.RatePopupObj = &ratePopup;
  deathMenu.storeLink = tuning::kStoreLink;
  // The opening animation: the distance pops in, and at its end the exits appear.
  df::GameObject& menuScore = deathMenu.scoreText->gameObject();
  deathObj.add<df::Animator>().addState({.name = "menuOpen",
                                         .length = tuning::kMenuOpenLength,
                                         .animate =
                                             [&menuScore](float t) {
                                               float k = std::min(t / tuning::kMenuPopLength, 1.0f);
                                               menuScore.transform().localScale = {k, k, 1};
                                             },
                                         .onEnd = [&deathMenu] { deathMenu.activateButtons(); }});
  deathMenu.highScoreText = &highScoreText;
  deathMenu.confetti = &confetti;
  deathMenu.pauseButton = &hud.pauseButton;
  deathMenu.downButton = &hud.downButton;
  deathMenu.powerBar = &powerBar.powerBarObj;
  deathMenu.powerBarOnly = &powerBar.powerBarOnly;
  deathMenu.downPowerButton = &hud.downPowerButton;
  deathMenu.Skull = &hud.Skull;
  deathMenu.enabledDashButton = &hud.enabledDashButton;
  return {deathMenu};
}

}  // namespace deepfall
