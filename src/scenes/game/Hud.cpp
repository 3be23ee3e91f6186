#include "scenes/game/Hud.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Animator.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

Hud buildHud(df::Scene& s, df::GameObject& canvas) {
  // The distance and the best sit at the foot of the screen, in the hold strip: the top of the
  // screen, above the character, is where the pursuer closes in, and nothing may hide its edge.
  df::GameObject& normHolder = kit::object(s, "normHolder", &canvas, {0, -830, 0});
  df::GameObject& altHolder = kit::object(s, "altHolder", &canvas, {0, -790, 0}, false);
  // The labels' own frame: the layout for a screen with a notch (the score's place (-124, -192),
  // the best's height -226) lands at the same foot of the screen, the best a little higher.
  df::GameObject& scoreLayout = kit::object(s, "scoreLayout", &canvas, {124, -640, 0});
  df::GameObject& scoreTextObj = kit::object(s, "scoreTextObj", &scoreLayout, {-124, -190, 0});
  // A plate under the distance and the best keeps them readable over any biome.
  kit::image(scoreTextObj, "uiScorePlate", {400, 190});
  auto& scoreText = kit::label(scoreTextObj, "0 m", 64);
  df::GameObject& highscoreTextObj = kit::object(s, "highscoreTextObj", &scoreLayout, {-124, -250, 0});
  auto& highscoreText = kit::label(highscoreTextObj, "Best: 0", 36);
  // Under the character, clear of it.
  df::GameObject& newScoreIngameTextObj = kit::object(s, "newScoreIngameTextObj", &canvas, {0, 380, 0}, false);
  // On a plate of its own, in gold: it reads over rocks, embers and any biome.
  kit::image(newScoreIngameTextObj, "uiHintPlate", {420, 110});
  kit::label(newScoreIngameTextObj, "New best!", 60, {1, 0.85f, 0.3f, 1});

  df::GameObject& pauseButton = kit::object(s, "pauseButton", &canvas, {450, 860, 0});
  kit::image(pauseButton, "uiPause", {110, 110});
  df::GameObject& DashButtons = kit::object(s, "DashButtons", &canvas);
  // The press-and-hold control covers the bottom of the screen.
  df::GameObject& downButton = kit::object(s, "downButton", &DashButtons, {0, -760, 0});
  auto& hold = downButton.add<df::HoldButton>();
  kit::image(kit::object(s, "holdArrows", &downButton, {0, 110, 0}), "uiHoldArrows", {120, 120}).color = {1, 1, 1,
                                                                                                          0.45f};
  df::GameObject& enabledDashButton = kit::object(s, "enabledDashButton", &DashButtons, {0, -760, 0});
  df::GameObject& downPowerButton = kit::object(s, "downPowerButton", &DashButtons, {0, -760, 0});

  df::GameObject& pWhiteFlash = kit::object(s, "pWhiteFlashAnim", &canvas);
  auto& whiteFlash = kit::image(pWhiteFlash, "whiteFlash", kit::kFullScreen);
  whiteFlash.color = {1, 1, 1, 0};
  auto& pWhiteFlashAnim = pWhiteFlash.add<df::Animator>();
  pWhiteFlashAnim.addState({.name = "clear"});
  // The flash peaks at a wash that the character and the hazards still read through.
  // Reduced flashes: a dim wash at most, and not too often.
  df::Engine& engine = s.engine();
  pWhiteFlashAnim.addState({.name = "flash",
                            .length = tuning::kWhiteFlashFade,
                            .animate = [&whiteFlash, &engine, peak = tuning::kWhiteFlashPeak, lastT = 1.0f,
                                        lastStart = -1.0](float t) mutable {
                              if (t < lastT) {
                                const double now = engine.time().unscaledTime;
                                const bool reduced = engine.prefs().getInt(SettingsScreen::kReducedFlashesKey) == 1;
                                peak = !reduced ? tuning::kWhiteFlashPeak
                                       : lastStart >= 0 && now - lastStart < tuning::kReducedFlashGap
                                           ? 0.0f
                                           : tuning::kReducedFlashPeak;
                                if (peak > 0 || !reduced) lastStart = now;
                              }
                              lastT = t;
                              whiteFlash.color.a = peak * (1 - t / tuning::kWhiteFlashFade);
                            }});
  pWhiteFlashAnim.addTransition({.to = "flash", .trigger = "whiteLightTrig"});
  pWhiteFlashAnim.addTransition({.from = "flash", .to = "clear", .atEnd = true});
  // Beside the distance, clear of the pursuer's way too.
  df::GameObject& Skull = kit::object(s, "Skull", &canvas, {300, -830, 0});
  df::GameObject& skullImg = kit::object(s, "skullImg", &Skull, {}, false);
  kit::image(skullImg, "skull", {90, 90});
  auto& skullImgAnim = skullImg.add<df::Animator>();

  return {normHolder,  altHolder,   scoreTextObj, scoreText, highscoreTextObj,  highscoreText,   newScoreIngameTextObj,
          pauseButton, DashButtons, downButton,   hold,      enabledDashButton, downPowerButton, pWhiteFlashAnim,
          Skull,       skullImg,    skullImgAnim};
}

}  // namespace deepfall
