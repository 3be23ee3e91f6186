/*
 * Builds the revive offer on the canvas, hidden, and returns the pieces that others show, hide or
 * count down with. Backdrop and heart are two separate roots, so both have to be activated to show
 * the whole offer.
 */
#include "scenes/game/ReviveOffer.h"

#include "platform/interface/TextLabel.h"
#include "platform/interface/UIImage.h"
#include "scenes/SceneKit.h"

namespace deepfall {

ReviveOffer buildReviveOffer(df::Scene& s, df::GameObject& canvas) {
  // The backdrop first, so that the offer draws over it.
  df::GameObject& blackBgObj = kit::object(s, "blackBgObj", &canvas, {}, false);
  kit::image(blackBgObj, "black", kit::kFullScreen).color = {1, 1, 1, 0.7f};
  // The title, countdown, caption, tap layer and decline button hang under the heart, so switching
  // this one object shows or hides them together.
  df::GameObject& reviveButton = kit::object(s, "reviveButton", &canvas, {0, -200, 0}, false);
  kit::image(reviveButton, "reviveHeart", {340, 340});
  // What the heart offers, in words.
  kit::label(kit::object(s, "reviveTitle", &reviveButton, {0, 400, 0}), "Another go?", 96, {1, 0.86f, 0.55f, 1});
  df::GameObject& reviveCountdownObj = kit::object(s, "reviveCountdown", &reviveButton, {0, 250, 0});
  auto& reviveCountdown = kit::label(reviveCountdownObj, "4", 96);
  kit::label(kit::object(s, "reviveCaption", &reviveButton, {0, -220, 0}), "Watch an advert to keep falling", 48);
  // Left active itself, so it comes up together with the heart and has to be switched off before
  // the heart is free to press.
  df::GameObject& reviveButtonStopClickLayer = kit::object(s, "reviveButtonStopClickLayer", &reviveButton);
  df::GameObject& reviveDeclineButton = kit::object(s, "reviveDeclineButton", &reviveButton, {0, -350, 0});
  kit::buttonFace(reviveDeclineButton, kit::ButtonLook::Plain, kit::ButtonSize::Small, "No thanks");
  return {reviveButton, reviveCountdown, reviveButtonStopClickLayer, reviveDeclineButton, blackBgObj};
}

}  // namespace deepfall
