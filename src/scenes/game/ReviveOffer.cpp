#include "scenes/game/ReviveOffer.h"

#include "platform/TextLabel.h"
#include "platform/UIImage.h"
#include "scenes/SceneKit.h"

namespace deepfall {

ReviveOffer buildReviveOffer(df::Scene& s, df::GameObject& canvas) {
  df::GameObject& reviveButton = kit::object(s, "reviveButton", &canvas, {0, -200, 0}, false);
  kit::image(reviveButton, "reviveHeart", {340, 340});
  df::GameObject& reviveCountdownObj = kit::object(s, "reviveCountdown", &reviveButton, {0, 220, 0});
  auto& reviveCountdown = kit::label(reviveCountdownObj, "4", 96);
  df::GameObject& reviveButtonStopClickLayer = kit::object(s, "reviveButtonStopClickLayer", &reviveButton);
  df::GameObject& reviveDeclineButton = kit::object(s, "reviveDeclineButton", &reviveButton, {0, -260, 0});
  kit::buttonFace(reviveDeclineButton, kit::ButtonLook::Plain, kit::ButtonSize::Small, "No thanks");
  df::GameObject& blackBgObj = kit::object(s, "blackBgObj", &canvas, {}, false);
  kit::image(blackBgObj, "black", {1080, 1920}).color = {1, 1, 1, 0.7f};
  return {reviveButton, reviveCountdown, reviveButtonStopClickLayer, reviveDeclineButton, blackBgObj};
}

}  // namespace deepfall
