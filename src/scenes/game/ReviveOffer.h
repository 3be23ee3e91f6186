#pragma once

namespace df {
class GameObject;
class Scene;
class TextLabel;
}  // namespace df

namespace deepfall {

// The revive offer: the heart to press with its countdown, the tap layer that covers it at first,
// the decline control, and the dark backdrop behind it.
struct ReviveOffer {
  df::GameObject& reviveButton;
  df::TextLabel& reviveCountdown;
  df::GameObject& reviveButtonStopClickLayer;
  df::GameObject& reviveDeclineButton;
  df::GameObject& blackBgObj;
};

ReviveOffer buildReviveOffer(df::Scene& scene, df::GameObject& canvas);

}  // namespace deepfall
