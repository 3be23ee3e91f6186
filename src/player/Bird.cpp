/*
 * Prepares a bird for a run, times its opening and lists its state by name. `onCreate` collects
 * the components on its own object and looks up the ground, while `onStart` loads the sprites and
 * starts two sequences that run side by side. One sequence holds `intro` true for a second, the
 * other changes the face for two. `describe` hands the fields to a list, and `visualPart` reaches
 * the objects under the first child.
 */
#include "player/Bird.h"

#include "gameflow/Tags.h"
#include "platform/Engine.h"
#include "platform/PolygonCollider2D.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/Scene.h"
#include "platform/ShownFields.h"
#include "platform/SpriteRenderer.h"
#include "scenery/Ground.h"
#include "scenery/echoEffect.h"

namespace deepfall {

void Bird::onCreate() {
  colis = gameObject().get<df::PolygonCollider2D>();
  rb = gameObject().get<df::Rigidbody2D>();
  // The ground is a separate object, found by name; without one in the scene, `g` keeps the value
  // it had.
  if (df::GameObject* ground = scene().find(kGroundName)) g = ground->get<Ground>();
  source = gameObject().get<df::AudioSource>();
  echo = gameObject().get<echoEffect>();
}

void Bird::onStart() {
  // Set back to 0 at each start, so a value stored earlier does not carry over into this run.
  engine().prefs().setInt("2ndTry", 0);
  const df::Resources& res = engine().resources();
  // The sprites are fetched before the sequences start, because `introLoad` reads `deadSprite` and
  // `idleSprite`.
  scaredSprite = res.sprite("GRIMLET_FACE_SCARED");
  idleSprite = res.sprite("GRIMLET_FACE_SMILE");
  deadSprite = res.sprite("GRIMLET_FACE_DEAD");
  sideDash = res.sprite("GRIMLET_SIDE_FINAL");
  if (face) face->setSprite(idleSprite);
  // The two waits are independent: `intro` drops after 1 second, while the dead face stays until 2
  // seconds, so for the second in between the flag is already off and the face has not yet changed
  // back.
  start(introDisableMovement());
  start(introLoad());
}

// No steering and no dashes for the first second of a run.
df::Sequence Bird::introDisableMovement() {
  intro = true;
  // The sequence is suspended here and the game's frames go on running, with `intro` true
  // throughout the wait.
  co_await df::waitSeconds(1);
  intro = false;
}

// The run opens (and a hit or a revive starts over) with the dead face for two seconds.
df::Sequence Bird::introLoad() {
  if (face) face->setSprite(deadSprite);
  co_await df::waitSeconds(2);
  // `face` is tested again because this line runs two seconds after the first test, and the
  // pointer is read afresh.
  if (face) face->setSprite(idleSprite);
}

// Counts within the first child of this object, not among the object's own children, so the order
// of children in the scene decides which part an index means. With three parts, index 2 gives the
// last and index 3 gives null; an object with no children gives null for every index.
df::GameObject* Bird::visualPart(std::size_t index) const {
  if (gameObject().childCount() == 0) return nullptr;
  df::GameObject& visual = gameObject().child(0);
  return index < visual.childCount() ? &visual.child(index) : nullptr;
}

// Each entry pairs a member with a string of the same spelling, odd spellings included. Plain
// values are added directly, while sources, renderers, sprites, texts and objects go through
// helpers suited to their type. `colis` and `rb` are not listed.
void Bird::describe(df::FieldList& f) {
  f.add("PlayerDead", PlayerDead);
  f.add("intro", intro);
  f.add("pressed", pressed);
  f.add("Ppressed", Ppressed);
  f.add("PpressedDupe", PpressedDupe);
  f.add("dashedLP", dashedLP);
  f.add("dashedRP", dashedRP);
  f.add("doubleClickCounting", doubleClickCounting);
  f.add("dashCool", dashCool);
  f.add("coolDown", coolDown);
  f.add("whispsBoostVFX", whispsBoostVFX);
  f.add("whispsStartVFX", whispsStartVFX);
  f.add("recentStrike", recentStrike);
  f.add("freezeVoosh", freezeVoosh);
  f.add("gainPowerBoost", gainPowerBoost);
  f.add("preventDoubleTap", preventDoubleTap);
  f.add("preventDoublePower", preventDoublePower);
  f.add("preventDash", preventDash);
  f.add("fastPoostStart", fastPoostStart);
  f.add("whispDestoryOn", whispDestoryOn);
  f.add("reviveStrike", reviveStrike);
  f.add("revivePowerTime", revivePowerTime);
  f.add("highScoreReached", highScoreReached);
  f.add("strike", strike);
  f.add("startPos", startPos);
  f.add("direction", direction);
  f.add("dirX", dirX);
  f.add("movespeed", movespeed);
  f.add("pos", pos);
  f.add("cameraZoomOutAmountIncrementer", cameraZoomOutAmountIncrementer);
  f.add("cameraIncrementerRatePerSecond", cameraIncrementerRatePerSecond);
  f.add("wooshCounter", wooshCounter);
  df::showObject(f, "mainCamera", mainCamera);
  // The dash trail: whether it is drawing.
  f.show("echo", [this]() -> df::ShownValue {
    // An absent trail gives an empty value rather than false, which keeps "no component" apart
    // from "present but switched off". The lambda holds `this` and looks when it is called, so the
    // bird must still exist then.
    if (!echo) return std::monostate{};
    return echo->enabled();
  });
  df::showSource(f, "source", source);
  df::showSource(f, "source2", source2);
  df::showSource(f, "source3", source3);
  df::showSource(f, "source4", source4);
  df::showSource(f, "source5", source5);
  df::showSource(f, "source6", source6);
  df::showSource(f, "sourceReviveBtn", sourceReviveBtn);
  df::showRenderer(f, "rend", rend);
  df::showRenderer(f, "face", face);
  df::showSprite(f, "scaredSprite", scaredSprite);
  df::showSprite(f, "idleSprite", idleSprite);
  df::showSprite(f, "deadSprite", deadSprite);
  df::showSprite(f, "sideDash", sideDash);
  df::showObject(f, "skullImg", skullImg);
  df::showObject(f, "ArrowPart", ArrowPart);
  df::showObject(f, "ArrowPartGetOrb", ArrowPartGetOrb);
  df::showObject(f, "reviveButton", reviveButton);
  df::showObject(f, "reviveButtonStopClickLayer", reviveButtonStopClickLayer);
  df::showText(f, "reviveCountdown", reviveCountdown);
  df::showObject(f, "tempCollObj", tempCollObj);
  // References the scene or the start-up sets.
  f.refer("pause", pause);
  f.refer("sc", sc);
  f.refer("sk", sk);
  f.refer("mainCam", mainCam);
  // Unlike its neighbours in this group, `g` is looked up by `onCreate` itself.
  f.refer("g", g);
  f.refer("p", p);
  f.refer("gc", gc);
  f.refer("deathMenu", deathMenu);
  f.refer("deathClip", deathClip);
  f.refer("coin", coin);
  f.refer("punch", punch);
  f.refer("heart", heart);
  f.refer("airEffectSound", airEffectSound);
  f.refer("powerCharge", powerCharge);
  f.refer("powerExplode", powerExplode);
  f.refer("punchEcho", punchEcho);
  f.refer("pBarAnim", pBarAnim);
  f.refer("pWhiteFlashAnim", pWhiteFlashAnim);
  f.refer("ani", ani);
  f.refer("skullImgAnim", skullImgAnim);
  f.refer("winds", winds);
}

}  // namespace deepfall
