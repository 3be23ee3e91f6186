#include "hazards/MoveUpRocks.h"

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/HazardReach.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/PolygonCollider2D.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/ShownFields.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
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
  if (child < gameObject().childCount()) gameObject().child(child).setActive(on);
}

void MoveUpRocks::selectFire(df::ParticleSystem* fire, float bigLifetime, float smallLifetime) {
  pMain = fire;
  if (!pMain) return;
  bool big = transform().localScale.x >= kBigRock;
  pMain->main.startLifetime = big ? bigLifetime : smallLifetime;
  pMain->main.startSize = big ? 2.0f : 1.2f;
}

void MoveUpRocks::onActivate() {
  if (PolyCol) PolyCol->setEnabled(true);
  show(kIntactPart, true);
  if (jd) transform().localScale = {jd->sizeP, jd->sizeP, jd->sizeP};

  const int biome = gm ? gm->scene : 0;
  const bool rock = gameObject().compareTag(tag::kRock);
  const float recordedSpeed = jd ? jd->speedP : 0.0f;
  if (biome == 0 && rock) {
    speed2 = kOpeningSpeed;
    transform().localScale = {kOpeningSize, kOpeningSize, kOpeningSize};
  } else if (biome == 1 && rock) {
    selectFire(fire1, 4.3f, 3.0f);
    show(kCaveLook, true);
    show(kPlainLook, false);
    speed2 = recordedSpeed;
  } else if (biome == 2 || (biome == 3 && rock)) {
    selectFire(fire2, 4.3f, 3.0f);
    show(kDirtLavaLook, true);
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
  if (other && other->PlayerDead) speed2 = 0;
  df::Vec3 at = transform().position();
  at.y += speed2 * time().deltaTime;
  transform().setPosition(at);
  returnBeyondReach(gameObject(), at.y);
}

void MoveUpRocks::Explode(bool wActive) {
  if (!wActive) PowerBar::power += kSmashPower;
  // The character passes through the debris.
  if (PolyCol) PolyCol->setEnabled(false);
  start(explodeDisableLength());
  if (exploAnim) exploAnim->setTrigger("rockEploTrig");
  for (std::size_t child : {kIntactPart, kHellLook, kDirtLavaLook, kCaveLook, kPlainLook}) show(child, false);
  if (explo.empty()) return;
  shootClip = explo[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(explo.size())))];
  if (source) {
    source->clip = shootClip;
    source->play();
  }
}

df::Sequence MoveUpRocks::explodeDisableLength() {
  co_await df::waitSeconds(1);
  if (exploAnim) exploAnim->setTrigger("rockBackTrig");
  co_await df::waitSeconds(0.6);
  gameObject().setActive(false);
}

void MoveUpRocks::changeTex() {
  rand = 0;
  breakable = false;
  if (rend) rend->setSprite(norm);
  engine().log().write("rocktime");
  if (transform().localScale.x > 0.45f) return;
  rand = engine().random().range(1, 4);
  breakable = rand != 1;
  if (rend) rend->setSprite(breakable ? crack : norm);
}

void MoveUpRocks::describe(df::FieldList& f) {
  f.add("speed2", speed2);
  f.add("breakable", breakable);
  f.add("rand", rand);
  df::showSprite(f, "norm", norm);
  df::showSprite(f, "crack", crack);
  df::showRenderer(f, "rend", rend);
  df::showSource(f, "source", source);
  // References the scene or the start-up sets.
  f.refer("jd", jd);
  f.refer("other", other);
  f.refer("gm", gm);
  f.refer("exploAnim", exploAnim);
  f.refer("fire1", fire1);
  f.refer("fire2", fire2);
  f.refer("fire3", fire3);
}

}  // namespace deepfall
