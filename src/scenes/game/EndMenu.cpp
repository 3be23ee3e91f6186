#include "scenes/game/EndMenu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"
#include "scenes/game/Hud.h"
#include "scenes/game/PowerBarPanel.h"
#include "ui/DeathMenu.h"
#include "ui/StoredBest.h"

namespace deepfall {

EndMenu buildEndMenu(df::Scene& s, df::GameObject& canvas, const Hud& hud, const PowerBarPanel& powerBar) {
  // The results sit on their own card, which hides the fallen character and the hazards behind it.
  df::GameObject& deathObj = kit::object(s, "DeathMenu", &canvas, {0, 80, 0});
  auto& deathMenu = deathObj.add<DeathMenu>();
  kit::image(deathObj, "uiResultsPanel", {860, 1040});
  deathMenu.scoreText = &kit::label(kit::object(s, "scoreText", &deathObj, {0, 250, 0}), "0 m", 120);
  deathMenu.phrase = &kit::label(kit::object(s, "phrase", &deathObj, {0, 110, 0}), "", 52);
  // Exits a thumb finds at once.
  auto exit = [&](const char* name, float y, const char* operation, void (DeathMenu::*op)(), kit::ButtonLook look,
                  const char* text) {
    df::GameObject& o = kit::object(s, name, &deathObj, {0, y, 0}, false);
    o.add<df::Button>(operation, [&deathMenu, op] { (deathMenu.*op)(); }).size =
        kit::buttonSize(kit::ButtonSize::Large);
    kit::buttonFace(o, look, kit::ButtonSize::Large, text);
  };
  exit("restartButtons", -130, "DeathMenu.Restart", &DeathMenu::Restart, kit::ButtonLook::Primary, "Restart");
  exit("menuButtons", -330, "DeathMenu.ToMenu", &DeathMenu::ToMenu, kit::ButtonLook::Plain, "Menu");
  df::GameObject& highScoreText = kit::object(s, "highScoreText", &deathObj, {0, 420, 0}, false);
  kit::label(highScoreText, "New best!", 80, {1, 0.85f, 0.3f, 1});
  df::GameObject& confetti = kit::object(s, "confetti", &deathObj, {0, 420, 0});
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
  rateYes
      .add<df::Button>("DeathMenu.RedirectToRate",
                       [&deathMenu, &ratePopup] {
                         deathMenu.RedirectToRate();
                         ratePopup.setActive(false);
                       })
      .size = kit::buttonSize(kit::ButtonSize::Small);
  kit::buttonFace(rateYes, kit::ButtonLook::Primary, kit::ButtonSize::Small, "Rate");
  df::GameObject& rateNever = kit::object(s, "rateNever", &ratePopup, {200, -150, 0});
  rateNever
      .add<df::Button>("DeathMenu.NeverRate",
                       [&deathMenu, &ratePopup] {
                         deathMenu.NeverRate();
                         ratePopup.setActive(false);
                       })
      .size = kit::buttonSize(kit::ButtonSize::Small);
  kit::buttonFace(rateNever, kit::ButtonLook::Plain, kit::ButtonSize::Small, "Never");
  deathMenu.RatePopupObj = &ratePopup;
  deathMenu.storeLink = tuning::kStoreLink;
  // The opening animation: the distance pops in, and at its end the exits appear. The card's own
  // "New best!" is the only one left, and the best beside the distance is the one just stored.
  df::GameObject& menuScore = deathMenu.scoreText->gameObject();
  df::GameObject& inRunBest = hud.newScoreIngameTextObj;
  df::TextLabel& hudBest = hud.highscoreText;
  df::PreferenceStore& prefs = s.engine().prefs();
  // Small print under the exits for a run that stays on the local board while a global board is
  // set: it started with no ticket from the board at hand.
  df::TextLabel& boardNote =
      kit::label(kit::object(s, "boardNote", &deathObj, {0, -470, 0}), "", 34, {0.75f, 0.78f, 0.85f, 0.8f});
  const df::Leaderboard& leaderboard = s.engine().leaderboard();
  // The menu holds its last pose for as long as it is open: the best's text is made again only
  // when the stored best or the label changed.
  struct ShownBest {
    df::PreferenceStore::Key key{StoredBest::kKey};
    bool shown = false;
    int best = 0;
    std::uint32_t changes = 0;
  };
  deathObj.add<df::Animator>().addState(
      {.name = "menuOpen",
       .length = tuning::kMenuOpenLength,
       .animate =
           [&menuScore, &inRunBest, &hudBest, &prefs, &boardNote, &leaderboard, shown = ShownBest{}](float t) mutable {
             float k = std::min(t / tuning::kMenuPopLength, 1.0f);
             if (!shown.shown && leaderboard.runForGlobal() == false)
               boardNote.setText("A local run: no ticket from the global board");
             menuScore.transform().localScale = {k, k, 1};
             if (inRunBest.activeSelf()) inRunBest.setActive(false);
             const int best = prefs.getInt(shown.key);
             if (shown.shown && best == shown.best && hudBest.changes() == shown.changes) return;
             std::string text = "Best: " + std::to_string(best);
             if (hudBest.text() != text) hudBest.setText(text);
             shown = {shown.key, true, best, hudBest.changes()};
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
