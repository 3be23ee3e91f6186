#include "hazards/Coin.h"

#include "gameflow/Tags.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "player/PowerBar.h"

namespace deepfall {

namespace {
// What a coin or a heart adds to the meter.
constexpr float kValue = 0.12f;
// An untouched coin is gone after this long; a collected one once it has flown in.
constexpr double kLifetime = 7;
constexpr double kCollectedLifetime = 1;
// The push a new coin gets: sideways in [-25, 25), upward in [100, 200).
constexpr int kPushSideMin = -25, kPushSideMax = 25;
constexpr int kPushUpMin = 100, kPushUpMax = 200;
// A collected coin closes in on the character by this much each frame, however long the frame.
constexpr float kFlyStep = 0.4f;
}  // namespace

void Coin::onCreate() {
  if (gameObject().compareTag(tag::kCoin) || gameObject().compareTag(tag::kHeart)) Cvalue = kValue;
  col = gameObject().get<df::CircleCollider2D>();
}

void Coin::onStart() {
  if (gameObject().compareTag(tag::kCoin)) {
    scene().destroy(gameObject(), kLifetime);
    df::Random& random = engine().random();
    const int side = random.range(kPushSideMin, kPushSideMax);
    const int up = random.range(kPushUpMin, kPushUpMax);
    rb->addForce({static_cast<float>(side), static_cast<float>(up)});
  }
  // Not at creation: the character may not be up yet when a coin comes with the scene.
  bs = scene().findWithTag(tag::kPlayer);
}

// The character's own reaction (sound, soul, healing) is its business; this only feeds the meter.
void Coin::onTriggerEnter(df::Collider2D& other) {
  if (!other.gameObject().compareTag(tag::kPlayer)) return;
  if (gameObject().compareTag(tag::kCoin)) {
    scene().destroy(gameObject(), kCollectedLifetime);
    moveToPBar = true;
    // Collected once, though it keeps flying into the character.
    col->setEnabled(false);
    PowerBar::power += Cvalue;
  } else if (gameObject().compareTag(tag::kHeart)) {
    PowerBar::power += Cvalue;
  }
}

void Coin::onUpdate() {
  if (!moveToPBar || !gameObject().compareTag(tag::kCoin)) return;
  if (bs && !bs->destroyed()) {
    const df::Vec3 from = transform().position();
    const df::Vec3 to = bs->transform().position();
    const df::Vec2 gap{to.x - from.x, to.y - from.y};
    const float distance = gap.magnitude();
    const df::Vec2 step = distance <= kFlyStep ? gap : gap * (kFlyStep / distance);
    transform().setPosition({from.x + step.x, from.y + step.y, 0});
  }
  FadeAnim->setTrigger("FadeTrig");
}

const df::FieldTable& Coin::fields() const {
  static const df::FieldTable table{
      {"Cvalue", &Coin::Cvalue},
      {"moveToPBar", &Coin::moveToPBar},
      // None once the character is gone: it is destroyed a while after its death.
      {"bs", &Coin::bs, df::Need::Optional, df::Shows::Nothing},
      {"FadeAnim", &Coin::FadeAnim},
      {"col", &Coin::col, df::Need::Own},
      {"rb", &Coin::rb},
  };
  return table;
}

}  // namespace deepfall
