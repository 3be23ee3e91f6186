/*
 * Builds the power meter on the canvas and hands PowerBar the image, sound, animators and object
 * that it works with. Two looping animators, each steered by its own flag, make the ready glow
 * flash and the bar swell, while a third sways the glow. Their motion is computed from the state's
 * time, and the resting states write the neutral value back. The layers are children of the bar,
 * so they move and scale with it.
 */
#include "scenes/game/PowerBarPanel.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Animator.h"
#include "player/PowerBar.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"

namespace deepfall {

PowerBarPanel buildPowerBarPanel(df::Scene& s, df::GameObject& canvas) {
  df::GameObject& powerBarObj = kit::object(s, "powerBar", &canvas, {-470, 0, 0});
  auto& powerBar = powerBarObj.add<PowerBar>();
  kit::image(powerBarObj, "powerBarFill", {40, 600});
  auto& pBarAnim = powerBarObj.add<df::Animator>();
  df::GameObject& rumble = kit::object(s, "source", &powerBarObj);
  // The rumble sounds from the moment the smash switches it on.
  powerBar.source = &kit::sound(rumble, "powerRumble");
  powerBar.source->loop = true;
  powerBar.source->playOnAwake = true;
  // With playOnAwake set above, leaving the source enabled would start the rumble together with
  // the scene.
  powerBar.source->setEnabled(false);
  // The smash's colour over the fill; invisible until a smash drains the meter.
  auto& smashImage = kit::image(kit::object(s, "image", &powerBarObj), "powerBarFill", {40, 600});
  // Only the alpha is zero; the tint is already in place, so raising the alpha is enough to show
  // it.
  smashImage.color = {1, 0.8f, 0.3f, 0};
  powerBar.image = &smashImage;
  // The ready glow flashes while "flashPReadyBool" holds.
  df::GameObject& readyGlowObj = kit::object(s, "pReadyFlashAnim", &powerBarObj);
  auto& readyGlow = kit::image(readyGlowObj, "powerBarGlow", {110, 680});
  readyGlow.color = {1, 1, 1, 0};
  auto& readyFlash = readyGlowObj.add<df::Animator>();
  // The resting state writes zero itself because the flash can be left at whatever point of its
  // cycle, for example at its peak of 0.6.
  readyFlash.addState({.name = "off", .animate = [&readyGlow](float) { readyGlow.color.a = 0; }});
  readyFlash.addState(
      {.name = "flashing", .length = tuning::kReadyFlashPeriod, .loop = true, .animate = [&readyGlow](float t) {
         // One hump per period: 0 at the start, 0.6 halfway, 0 again at the end, so the loop
         // restarts without a jump.
         readyGlow.color.a = 0.6f * std::abs(std::sin(3.14159265f * t / tuning::kReadyFlashPeriod));
       }});
  readyFlash.addTransition({.to = "flashing", .flag = "flashPReadyBool", .flagValue = true});
  readyFlash.addTransition({.to = "off", .flag = "flashPReadyBool", .flagValue = false});
  powerBar.pReadyFlashAnim = &readyFlash;
  // The bar breathes while "pulsePowerBarBool" holds.
  auto& readyPulse = kit::object(s, "pReadyFlashBarAnim", &powerBarObj).add<df::Animator>();
  readyPulse.addState({.name = "still", .animate = [&powerBarObj](float) {
                         // Puts back the full size, whatever scale the pulse had reached when the
                         // flag fell.
                         powerBarObj.transform().localScale = {1, 1, 1};
                       }});
  readyPulse.addState(
      {.name = "pulsing", .length = tuning::kReadyPulsePeriod, .loop = true, .animate = [&powerBarObj](float t) {
         // The factor runs from 1 up to 1 + kReadyPulseGrowth and back within a period; it never
         // drops below 1, so the bar swells but does not shrink. The scale is set on the root, so
         // the glow and frame swell too.
         float k = 1 + tuning::kReadyPulseGrowth * std::abs(std::sin(3.14159265f * t / tuning::kReadyPulsePeriod));
         powerBarObj.transform().localScale = {k, k, 1};
       }});
  readyPulse.addTransition({.to = "pulsing", .flag = "pulsePowerBarBool", .flagValue = true});
  readyPulse.addTransition({.to = "still", .flag = "pulsePowerBarBool", .flagValue = false});
  powerBar.pReadyFlashBarAnim = &readyPulse;
  // The ready effect: the glow sways while its animator runs and holds still once the smash drains.
  df::GameObject& voosh = kit::object(s, "Voosh", &powerBarObj);
  auto& vooshAnim = voosh.add<df::Animator>();
  vooshAnim.addState(
      {.name = "sway", .length = tuning::kReadyPulsePeriod, .loop = true, .animate = [&readyGlowObj](float t) {
         // A full sine this time, so the glow goes 6 up at a quarter of the period and 6 down at
         // three quarters. Only y is written.
         readyGlowObj.transform().localPosition.y = 6 * std::sin(2 * 3.14159265f * t / tuning::kReadyPulsePeriod);
       }});
  // The sway waits here until its animator is enabled.
  vooshAnim.setEnabled(false);
  powerBar.Voosh = &voosh;
  powerBar.maxPower = tuning::kMaxPower;
  // Made after the fill, the smash colour and the glow, so that it draws over them.
  kit::image(kit::object(s, "powerBarFrame", &powerBarObj), "powerBarFrame", {60, 620});
  // A sibling of the bar at the same place and not a child, so hiding or scaling one leaves the
  // other alone.
  df::GameObject& powerBarOnly = kit::object(s, "powerBarOnly", &canvas, {-470, 0, 0});
  return {powerBarObj, powerBar, pBarAnim, powerBarOnly};
}

}  // namespace deepfall
