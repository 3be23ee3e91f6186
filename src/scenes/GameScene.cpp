/*
 * Assembles the playable scene in two passes. The first calls the part builders one after another,
 * handing each the earlier parts it needs; the second fills in the pointers that run the other
 * way, from early parts to later ones. The parts refer to each other in circles, so no build order
 * could do without the second pass. A new part that needs the run controller, the score or the
 * character must either be built after them or get its pointer at the end.
 */
#include "scenes/GameScene.h"

#include "gameflow/GameController.h"
#include "hazards/CoinSpawner.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/shake.h"
#include "platform/interface/Button.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenery/Ground.h"
#include "scenery/caveBgMovement.h"
#include "scenes/SceneKit.h"
#include "scenes/game/Backdrop.h"
#include "scenes/game/CameraRig.h"
#include "scenes/game/EndMenu.h"
#include "scenes/game/HazardSetup.h"
#include "scenes/game/Hud.h"
#include "scenes/game/PauseScreen.h"
#include "scenes/game/PlayerRig.h"
#include "scenes/game/PowerBarPanel.h"
#include "scenes/game/PursuerRig.h"
#include "scenes/game/ReviveOffer.h"
#include "scenes/game/RunControl.h"
#include "scenes/game/RunEffects.h"
#include "scenes/game/SoundRig.h"
#include "scenes/game/TutorialHints.h"
#include "ui/DeathMenu.h"
#include "ui/HintWords.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace deepfall {

// The parts in the order the scene makes them: that order is the order of their updates and of
// look-ups by name. Each part sets the references to what was made before it.
void buildGameScene(df::Scene& s) {
  CameraRig view = buildCameraRig(s);
  Backdrop backdrop = buildBackdrop(s, view.dirLight);
  SoundRig sounds = buildSoundRig(s);
  // Made before the panels and menus because each of them takes it as an argument.
  df::GameObject& canvas = kit::object(s, "Canvas");
  PowerBarPanel power = buildPowerBarPanel(s, canvas);
  Hud hud = buildHud(s, canvas);
  TutorialHints hints = buildTutorialHints(s, canvas);
  ReviveOffer revive = buildReviveOffer(s, canvas);
  PauseScreen pause = buildPauseScreen(s, canvas, hud, view.listener);
  EndMenu end = buildEndMenu(s, canvas, hud, power);
  RunEffects effects = buildRunEffects(s);
  // Only the pause part exists in time to be passed in; the pursuer's character, score and
  // controller are set further down.
  PursuerRig pursuer = buildPursuerRig(s, pause.pause);
  HazardSetup hazards = buildHazardSetup(s);
  RunControl run = buildRunControl(s, {backdrop, sounds, power, hud, hints, revive, pause, end, effects, hazards});
  PlayerRig player = buildPlayerRig(
      s, {view, sounds, power, hud, revive, effects, pause.pause, end.deathMenu, pursuer.pursuer, run.gc, run.score});

  // What was made before the run controller and the character refers to them.
  DeathMenu& deathMenu = end.deathMenu;
  GameController& gc = run.gc;
  Bird& bird = player.bird;
  // The effects are built one step after the end menu, so these three pointers have to wait too.
  deathMenu.arrows = &effects.arrows;
  deathMenu.arrowsConst = &effects.arrowsConst;
  deathMenu.arrowslvl = &effects.arrowslvl;
  deathMenu.sc = &run.score;
  deathMenu.gc = &gc;
  // The revive offer's controls; neither answers a tap while the tap layer still covers the offer.
  df::GameObject& tapLayer = revive.reviveButtonStopClickLayer;
  revive.reviveButton
      .add<df::Button>("GameController.PlayRewardedVideoAd",
                       [&gc, &tapLayer] {
                         // The layer is tested at each tap, not once here, so the button starts to
                         // answer as soon as the layer goes inactive. The callback outlives this
                         // function: whatever it captures must refer to objects the scene keeps,
                         // not to locals.
                         if (!tapLayer.activeInHierarchy()) gc.RewardOfferPressed(1);
                       })
      .size = {340, 340};
  revive.reviveDeclineButton
      .add<df::Button>("GameController.ReviveFailed",
                       [&gc, &tapLayer] {
                         if (!tapLayer.activeInHierarchy()) gc.ReviveFailed();
                       })
      .size = kit::buttonSize(kit::ButtonSize::Small);
  // The character was built with a reference to this controller, so the controller can learn of
  // the character only now.
  gc.bs = &bird;
  run.score.bs = &bird;
  pause.pause.bir = &bird;
  pause.pause.gc = &gc;
  power.powerBar.bir = &bird;
  pursuer.pursuer.bd = &bird;
  hints.words.bd = &bird;
  hints.words.gm = &gc;
  pursuer.pursuer.sc = &run.score;
  pursuer.pursuer.gameMan = &gc;
  hazards.jd.gm = &gc;
  hazards.coins.gm = &gc;
  hazards.coins.bd = &bird;
  backdrop.ground.bs = &bird;
  backdrop.ground.gm = &gc;
  for (caveBgMovement* m : backdrop.movers) {
    m->gm = &gc;
    m->bs = &bird;
  }
}

}  // namespace deepfall
