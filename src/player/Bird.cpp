/*
 * Prepares the player character for a run and describes its fields. Creation looks up the
 * components on the character's own object and the ground in the scene; the start step then resets
 * a stored flag, loads the face sprites and starts two timed sequences that run side by side. The
 * hit and revive code starts the face sequence again through the same sprite members, so they must
 * be loaded before either can happen. The field table pairs names with member pointers and marks
 * which fields these two steps fill.
 */
#include "player/Bird.h"

#include "gameflow/Tags.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Resources.h"
#include "platform/storage/PreferenceStore.h"
#include "scenery/Ground.h"
#include "scenery/echoEffect.h"

namespace deepfall {

void Bird::onCreate() {
  colis = gameObject().get<df::PolygonCollider2D>();
  rb = gameObject().get<df::Rigidbody2D>();
  // With no object of this name, g keeps its null default. The lethal contact in onContactBegin
  // calls g->SetSpeed(0), so a playable scene needs the ground.
  if (df::GameObject* ground = scene().find(kGroundName)) g = ground->get<Ground>();
  source = gameObject().get<df::AudioSource>();
  echo = gameObject().get<echoEffect>();
}

void Bird::onStart() {
  // PreferenceStore writes at once, so with a file in use each start of a run costs one disk write
  // here.
  engine().prefs().setInt("2ndTry", 0);
  const df::Resources& res = engine().resources();
  // These loads come before introLoad is started, because that sequence shows deadSprite and then
  // idleSprite.
  scaredSprite = res.sprite("GRIMLET_FACE_SCARED");
  idleSprite = res.sprite("GRIMLET_FACE_SMILE");
  deadSprite = res.sprite("GRIMLET_FACE_DEAD");
  sideDash = res.sprite("GRIMLET_SIDE_FINAL");
  face->setSprite(idleSprite);
  // Neither sequence waits for the other: intro clears after 1 second, the face recovers after 2,
  // so for the second in between the dead face shows although intro is already false.
  start(introDisableMovement());
  start(introLoad());
}

// No steering and no dashes for the first second of a run.
df::Sequence Bird::introDisableMovement() {
  intro = true;
  co_await df::waitSeconds(1);
  intro = false;
}

// The run opens (and a hit or a revive starts over) with the dead face for two seconds.
df::Sequence Bird::introLoad() {
  face->setSprite(deadSprite);
  co_await df::waitSeconds(2);
  face->setSprite(idleSprite);
}

// Looks under the first child, the visual root. The side-hit effects are different objects:
// SmackSide reaches them as direct children of the character, at places 1 to 4.
df::GameObject* Bird::visualPart(std::size_t index) const {
  if (gameObject().childCount() == 0) return nullptr;
  df::GameObject& visual = gameObject().child(0);
  // With 6 parts under the root, index 5 gives the last one and index 7 gives null, so callers
  // must test the result.
  return index < visual.childCount() ? &visual.child(index) : nullptr;
}

// Need::Own marks the five pointers onCreate looks up, Need::Start the four sprites onStart loads;
// moving an assignment between those steps means changing its mark. The members with a trailing
// underscore are not listed.
const df::FieldTable& Bird::fields() const {
  // Built on the first call and shared by every Bird, which works because the rows hold member
  // pointers, not values. The compiler checks the pointer but not the text beside it, so a renamed
  // member needs its string changed by hand.
  static const df::FieldTable table{
      {"PlayerDead", &Bird::PlayerDead},
      {"intro", &Bird::intro},
      {"pressed", &Bird::pressed},
      {"Ppressed", &Bird::Ppressed},
      {"PpressedDupe", &Bird::PpressedDupe},
      {"dashedLP", &Bird::dashedLP},
      {"dashedRP", &Bird::dashedRP},
      {"doubleClickCounting", &Bird::doubleClickCounting},
      {"dashCool", &Bird::dashCool},
      {"coolDown", &Bird::coolDown},
      {"whispsBoostVFX", &Bird::whispsBoostVFX},
      {"whispsStartVFX", &Bird::whispsStartVFX},
      {"recentStrike", &Bird::recentStrike},
      {"freezeVoosh", &Bird::freezeVoosh},
      {"gainPowerBoost", &Bird::gainPowerBoost},
      {"preventDoubleTap", &Bird::preventDoubleTap},
      {"preventDoublePower", &Bird::preventDoublePower},
      {"preventDash", &Bird::preventDash},
      {"fastPoostStart", &Bird::fastPoostStart},
      {"whispDestoryOn", &Bird::whispDestoryOn},
      {"reviveStrike", &Bird::reviveStrike},
      {"revivePowerTime", &Bird::revivePowerTime},
      {"highScoreReached", &Bird::highScoreReached},
      {"strike", &Bird::strike},
      {"startPos", &Bird::startPos},
      {"direction", &Bird::direction},
      {"dirX", &Bird::dirX},
      {"movespeed", &Bird::movespeed},
      {"pos", &Bird::pos},
      {"cameraZoomOutAmountIncrementer", &Bird::cameraZoomOutAmountIncrementer},
      {"cameraIncrementerRatePerSecond", &Bird::cameraIncrementerRatePerSecond},
      {"wooshCounter", &Bird::wooshCounter},
      {"mainCamera", &Bird::mainCamera},
      // The dash trail: whether it is drawing.
      {"echo", &Bird::echo, df::Need::Own, df::ComponentShows::Enabled},
      {"source", &Bird::source, df::Need::Own},
      {"source2", &Bird::source2},
      {"source3", &Bird::source3},
      {"source4", &Bird::source4},
      {"source5", &Bird::source5},
      {"source6", &Bird::source6},
      {"sourceReviveBtn", &Bird::sourceReviveBtn},
      {"rend", &Bird::rend},
      {"face", &Bird::face},
      {"scaredSprite", &Bird::scaredSprite, df::Need::Start},
      {"idleSprite", &Bird::idleSprite, df::Need::Start},
      {"deadSprite", &Bird::deadSprite, df::Need::Start},
      {"sideDash", &Bird::sideDash, df::Need::Start},
      {"skullImg", &Bird::skullImg},
      {"ArrowPart", &Bird::ArrowPart},
      {"ArrowPartGetOrb", &Bird::ArrowPartGetOrb},
      {"reviveButton", &Bird::reviveButton},
      {"reviveButtonStopClickLayer", &Bird::reviveButtonStopClickLayer},
      {"reviveCountdown", &Bird::reviveCountdown},
      {"tempCollObj", &Bird::tempCollObj},
      {"pause", &Bird::pause},
      {"sc", &Bird::sc},
      {"sk", &Bird::sk},
      {"mainCam", &Bird::mainCam},
      {"g", &Bird::g, df::Need::Own},
      {"p", &Bird::p},
      {"gc", &Bird::gc},
      {"deathMenu", &Bird::deathMenu},
      {"deathClip", &Bird::deathClip},
      {"coin", &Bird::coin},
      {"punch", &Bird::punch},
      {"heart", &Bird::heart},
      {"airEffectSound", &Bird::airEffectSound},
      {"powerCharge", &Bird::powerCharge},
      {"powerExplode", &Bird::powerExplode},
      {"punchEcho", &Bird::punchEcho},
      {"pBarAnim", &Bird::pBarAnim},
      {"pWhiteFlashAnim", &Bird::pWhiteFlashAnim},
      {"ani", &Bird::ani},
      {"skullImgAnim", &Bird::skullImgAnim},
      {"winds", &Bird::winds},
      {"rb", &Bird::rb, df::Need::Own},
      {"colis", &Bird::colis, df::Need::Own},
      {"whoosh", &Bird::whoosh},
  };
  return table;
}

}  // namespace deepfall
