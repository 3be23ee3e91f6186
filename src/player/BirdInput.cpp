#include "player/Bird.h"

namespace deepfall {

// Touch reading, taps, swipes and the hold: the gestures come with their own work.
void Bird::SwipeCheck() {}
void Bird::onPress() {}
void Bird::onSwipeDash() {}
df::Sequence Bird::DetectDouble() { co_return; }

// The press-and-hold control.
void Bird::onPressDashR() { pressed = true; }
void Bird::onRelease() { pressed = false; }

// Input guards.
void Bird::PreventDoubleTapvoid() {}
df::Sequence Bird::PreventDoubleTap() { co_return; }
df::Sequence Bird::PreventDash() { co_return; }
void Bird::preventPowerAfter() {}
df::Sequence Bird::PreventDoublePower() { co_return; }

// Hold timer with its boost, and the blending of time scale, sensitivity, wind and camera.
void Bird::HoldTimer() {}
void Bird::BlendMotion() {}

}  // namespace deepfall
