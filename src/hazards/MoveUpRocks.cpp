/*
 * Carries a reusable rock from activation to its return. onCreate caches the lookups; onActivate
 * takes size and speed from the level data and picks look and flame by the current biome; onUpdate
 * lifts the rock. Explode swaps it for debris and starts explodeDisableLength, which switches the
 * object off. Because the same object comes out again, onActivate has to undo what Explode left
 * behind, namely the disabled collider and the hidden parts.
 */
#include "hazards/MoveUpRocks.h"

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/HazardReach.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "player/PowerBar.h"

namespace deepfall {

namespace {
// Children of the rock, by place.
constexpr std::size_t kPlainLook = 0;
constexpr std::size_t kCaveLook = 1;
constexpr std::size_t kDirtLavaLook = 2;
constexpr std::size_t kHellLook = 3;
constexpr std::size_t kIntactPart = 6;

// From this size up a rock burns with the big flame.
constexpr float kBigRock = 0.4f;
// The tutorial's rock and every rock before the first biome.
constexpr float kOpeningSpeed = 4;
constexpr float kOpeningSize = 0.4f;
constexpr float kSmashPower = 0.07f;

template <class T>
T* onTagged(df::Scene& scene, const char* tag) {
  df::GameObject* o = scene.findWithTag(tag);
  return o ? o->get<T>() : nullptr;
}
}  // namespace

void MoveUpRocks::onCreate() {
  jd = onTagged<JsonData>(scene(), tag::kRecorder);
  PolyCol = gameObject().get<df::PolygonCollider2D>();
  exploAnim = gameObject().get<df::Animator>();
  other = onTagged<Bird>(scene(), tag::kPlayer);
  gm = onTagged<GameController>(scene(), tag::kGameController);
}

void MoveUpRocks::show(std::size_t child, bool on) {
  // Objects with fewer children simply skip the looks they do not have.
  if (child < gameObject().childCount()) gameObject().child(child).setActive(on);
}

// Reads the scale, so onActivate must set localScale before calling this. In the cave, a scale of
// 0.5 gives lifetime 4.3 and size 2, while 0.3 gives 3.0 and 1.2.
void MoveUpRocks::selectFire(df::ParticleSystem* fire, float bigLifetime, float smallLifetime) {
  pMain = fire;
  bool big = transform().localScale.x >= kBigRock;
  pMain->main.startLifetime = big ? bigLifetime : smallLifetime;
  pMain->main.startSize = big ? 2.0f : 1.2f;
}

void MoveUpRocks::onActivate() {
  PolyCol->setEnabled(true);
  show(kIntactPart, true);
  transform().localScale = {jd->sizeP, jd->sizeP, jd->sizeP};

  const int biome = gm->scene;
  const bool rock = gameObject().compareTag(tag::kRock);
  const float recordedSpeed = jd->speedP;
  if (biome == 0 && rock) {
    speed2 = kOpeningSpeed;
    transform().localScale = {kOpeningSize, kOpeningSize, kOpeningSize};
  } else if (biome == 1 && rock) {
    selectFire(fire1, 4.3f, 3.0f);
    show(kCaveLook, true);
    show(kPlainLook, false);
    speed2 = recordedSpeed;
  } else if (biome == 2 || (biome == 3 && rock)) {
    // Dirt is the one biome whose branch also accepts objects without the rock tag; lava shares
    // its look and flame but requires the tag.
    selectFire(fire2, 4.3f, 3.0f);
    show(kDirtLavaLook, true);
    // A rock that left play unbroken in the cave still has its cave look on.
    show(kCaveLook, false);
    show(kPlainLook, false);
    speed2 = recordedSpeed;
  } else if (biome >= 4 && rock) {
    // The cave look is left as it was, as it always has been.
    selectFire(fire3, 2.0f, 1.6f);
    show(kHellLook, true);
    show(kDirtLavaLook, false);
    show(kPlainLook, false);
    speed2 = recordedSpeed;
  }
}

void MoveUpRocks::onUpdate() {
  // The speed stays 0 even after the character object is gone and other is empty; the next
  // activation sets it again.
  if (other && other->PlayerDead) speed2 = 0;
  df::Vec3 at = transform().position();
  at.y += speed2 * time().deltaTime;
  transform().setPosition(at);
  returnBeyondReach(gameObject(), at.y);
}

void MoveUpRocks::Explode(bool wActive) {
  // Only a call with wActive false feeds the power meter.
  if (!wActive) PowerBar::power += kSmashPower;
  // The character passes through the debris.
  PolyCol->setEnabled(false);
  start(explodeDisableLength());
  exploAnim->setTrigger("rockEploTrig");
  for (std::size_t child : {kIntactPart, kHellLook, kDirtLavaLook, kCaveLook, kPlainLook}) show(child, false);
  // The upper end is excluded, so three clips give index 0, 1 or 2. The list needs at least one
  // clip.
  shootClip = explo[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(explo.size())))];
  source->clip = shootClip;
  source->play();
}

df::Sequence MoveUpRocks::explodeDisableLength() {
  // The object stays active for 1.6 s in all, and onUpdate keeps lifting the debris meanwhile. The
  // second trigger has to be fired before the object is switched off.
  co_await df::waitSeconds(1);
  exploAnim->setTrigger("rockBackTrig");
  co_await df::waitSeconds(0.6);
  gameObject().setActive(false);
}

void MoveUpRocks::changeTex() {
  // Cleared first, so a reused rock that takes the early return does not keep an earlier crack.
  rand = 0;
  breakable = false;
  rend->setSprite(norm);
  engine().log().write("rocktime");
  // Rocks above this size never become breakable and use up no random draw.
  if (transform().localScale.x > 0.45f) return;
  // Draws 1, 2 or 3, and only 1 stays solid, so two out of three smaller rocks can be broken.
  rand = engine().random().range(1, 4);
  breakable = rand != 1;
  rend->setSprite(breakable ? crack : norm);
}

const df::FieldTable& MoveUpRocks::fields() const {
  static const df::FieldTable table{
      {"speed2", &MoveUpRocks::speed2},
      {"breakable", &MoveUpRocks::breakable},
      {"rand", &MoveUpRocks::rand},
      {"norm", &MoveUpRocks::norm},
      {"crack", &MoveUpRocks::crack},
      {"rend", &MoveUpRocks::rend},
      {"source", &MoveUpRocks::source},
      {"jd", &MoveUpRocks::jd, df::Need::Own},
      // None once the character is gone: it is destroyed a while after its death.
      {"other", &MoveUpRocks::other, df::Need::Optional},
      {"gm", &MoveUpRocks::gm, df::Need::Own},
      {"exploAnim", &MoveUpRocks::exploAnim, df::Need::Own},
      {"fire1", &MoveUpRocks::fire1},
      {"fire2", &MoveUpRocks::fire2},
      {"fire3", &MoveUpRocks::fire3},
      {"PolyCol", &MoveUpRocks::PolyCol, df::Need::Own},
      {"explo", &MoveUpRocks::explo},
  };
  return table;
}

}  // namespace deepfall
