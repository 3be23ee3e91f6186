#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "scenery/echoEffect.h"
#include "ui/PauseMenu.h"

namespace deepfall {

namespace {
// Game seconds of hazard grace at a swipe, and of the dash itself (30 units a second: about 3.9 units).
constexpr double kDashGrace = 0.07;
constexpr double kDashLength = 0.13;
constexpr float kWhooshVolume = 0.6f;
// The body sprite among the visual root's children.
constexpr std::size_t kBodySprite = 5;
}  // namespace

df::Sequence Bird::DashedLeft() { return Dash(dashedLP, true); }
df::Sequence Bird::DashedRight() { return Dash(dashedRP, false); }

// Every qualifying swipe gives the grace, also when the dash itself is blocked.
df::Sequence Bird::DashCool() {
  dashCool = true;
  co_await df::waitSeconds(kDashGrace);
  dashCool = false;
}

// The side sprite faces right as drawn; the left dash mirrors it.
df::Sequence Bird::Dash(bool& moving, bool mirrored) {
  if (pause->paused || preventDash || preventDoubleTap || intro) {
    co_await df::nextFrame();
    co_return;
  }
  pressed = false;  // a dash ends the hold until the control reports a new press
  moving = true;

  df::GameObject* bodyObj = visualPart(kBodySprite);
  df::SpriteRenderer* body = bodyObj ? bodyObj->get<df::SpriteRenderer>() : nullptr;
  if (body) body->setEnabled(false);
  rend->setSprite(sideDash);
  if (mirrored) rend->flipX = true;
  face->setEnabled(false);

  source4->clip = whoosh[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(whoosh.size())))];
  source4->volume = kWhooshVolume;
  source4->play();
  echo->setEnabled(true);

  co_await df::waitSeconds(kDashLength);

  echo->setEnabled(false);
  face->setEnabled(true);
  if (body) body->setEnabled(true);
  rend->setSprite(nullptr);
  if (mirrored) rend->flipX = false;
  moving = false;
  doubleClickCounting = false;  // the double-tap window closes with the dash
}

}  // namespace deepfall
