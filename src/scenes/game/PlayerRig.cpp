/*
 * Builds the player's object tree under a holder, gives its Bird component the tuning values,
 * clips and addresses it works with, and finally ties the HUD's hold control to it. The parts
 * reached through PlayerLinks have to be built first, since Bird stores pointers to them and not
 * copies. Children are created in a fixed order because PlayerRig describes them by index, so a
 * new child belongs after the existing ones. Several effects are created inactive and show nothing
 * until they are switched on.
 */
#include "scenes/game/PlayerRig.h"

#include <algorithm>
#include <vector>

#include "gameflow/Tags.h"
#include "platform/interface/HoldButton.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "scenery/echoEffect.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"
#include "scenes/game/CameraRig.h"
#include "scenes/game/Hud.h"
#include "scenes/game/PowerBarPanel.h"
#include "scenes/game/ReviveOffer.h"
#include "scenes/game/RunEffects.h"
#include "scenes/game/SoundRig.h"

namespace deepfall {

namespace {

// A dash's afterimage of the character: a pale ghost that fades within a fifth of a second, so
// that it reads as speed and not as a second creature.
df::Template echoTemplate() {
  // What comes back is a builder and not an object: a ghost comes into being only when the
  // function is called with a scene, and each call makes a separate one.
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = kit::object(s, "echo");
    // One order below the character, so that the ghost stays behind it where they overlap.
    auto& ghost = kit::drawn(o, "GRIMLET_SIDE_FINAL", tuning::kPlayerOrder - 1);
    ghost.lit = false;
    ghost.color = {0.75f, 0.9f, 1, tuning::kEchoAlpha};
    // Alpha falls in a straight line over the state's length: kEchoAlpha at t = 0, half of it at
    // half of kEchoFade, zero at the end. The max keeps it from going negative if t runs past the
    // end.
    o.add<df::Animator>().addState({.name = "fading", .length = tuning::kEchoFade, .animate = [&ghost](float t) {
                                      ghost.color.a = tuning::kEchoAlpha * std::max(0.0f, 1 - t / tuning::kEchoFade);
                                    }});
    return o;
  };
}

}  // namespace

PlayerRig buildPlayerRig(df::Scene& s, const PlayerLinks& l) {
  df::GameObject& playerParent = kit::object(s, "PlayerHolder", nullptr, tuning::kPlayerParent);
  df::GameObject& player = kit::object(s, "Player", &playerParent, tuning::kPlayerStart, true, tag::kPlayer);
  auto& bird = player.add<Bird>();
  auto& body = player.add<df::Rigidbody2D>(df::BodyType::Dynamic);
  // The body stays dynamic but gravity does not pull it, so its fall has to come from elsewhere.
  // Frozen rotation keeps an off-centre hit from spinning it.
  body.setGravityScale(0);
  body.setFreezeRotation(true);
  // A hexagon 0.9 wide and 0.9 high: flat edges 0.6 long at top and bottom, and a point on each
  // side at mid-height.
  player.add<df::PolygonCollider2D>(
      std::vector<df::Vec2>{{-0.3f, -0.45f}, {0.3f, -0.45f}, {0.45f, 0}, {0.3f, 0.45f}, {-0.3f, 0.45f}, {-0.45f, 0}});
  kit::sound(player, "deathClip");
  auto& echo = player.add<echoEffect>();
  echo.startTimeBtwSpawns = tuning::kEchoInterval;
  echo.echo = echoTemplate();
  // Off until something enables it, so that no ghosts trail the character in an ordinary fall.
  echo.setEnabled(false);
  auto& joint = player.add<df::DistanceJoint2D>();
  // The holder's position is added because the anchor is not relative to the player. In x it lines
  // up with the player's start; in y it leaves out kPlayerStart.y, so kJointLift is measured from
  // the holder and not from where the player starts.
  joint.connectedAnchor = {tuning::kPlayerParent.x + tuning::kPlayerStart.x,
                           tuning::kPlayerParent.y + tuning::kJointLift};
  joint.distance = tuning::kJointSlack;
  // The joint acts as a rope and not a rod: the player may come closer to the anchor than the
  // distance, but not go farther away.
  joint.maxDistanceOnly = true;

  // Has to be the first child made under the player, as the visual root is child 0 there.
  df::GameObject& visual = kit::object(s, "ani", &player);
  auto& ani = visual.add<df::Animator>();
  // The empty slots only hold places. With 0 to 2 taken here and 6 below, the smash effect lands
  // at 3, the boost at 4, the body at 5 and the hold-start at 7; removing a slot would shift those
  // after it.
  kit::object(s, "visualSlot0", &visual);
  kit::object(s, "visualSlot1", &visual);
  kit::object(s, "visualSlot2", &visual);
  kit::effect(kit::object(s, "smashEffect", &visual, {}, false), {1, 0.7f, 0.3f, 0.8f}, 0.5f, 40);
  kit::effect(kit::object(s, "boostEffect", &visual, {}, false), {0.7f, 0.95f, 1, 0.6f}, 0.3f, 30);
  // The character keeps its own colours under the hell lights.
  kit::drawn(kit::object(s, "bodySprite", &visual), "grimletBody", tuning::kPlayerOrder).lit = false;
  kit::object(s, "visualSlot6", &visual);
  kit::effect(kit::object(s, "holdStartEffect", &visual, {}, false), {1, 1, 1, 0.45f}, 0.2f, 16);
  auto& face = kit::drawn(kit::object(s, "face", &visual, {0, 0.05f, 0}), "GRIMLET_FACE_SMILE",
                          tuning::kPlayerOrder + 1, {0.8f, 0.8f, 1});
  auto& rend = kit::drawn(kit::object(s, "rend", &visual), "GRIMLET_SIDE_FINAL", tuning::kPlayerOrder + 1);
  // The renderer is set up with its order and then emptied, so it draws nothing over the body
  // until a sprite is assigned.
  rend.setSprite(nullptr);
  face.lit = rend.lit = false;
  // These four follow the visual root directly and so become children 1 to 4; anything else under
  // the player has to be added after them.
  kit::effect(kit::object(s, "sideHitBelow", &player, {0, -0.5f, 0}, false));
  kit::effect(kit::object(s, "sideHitSlot", &player, {}, false));
  kit::effect(kit::object(s, "sideHitAboveRight", &player, {0.5f, 0.5f, 0}, false));
  kit::effect(kit::object(s, "sideHitAboveLeft", &player, {-0.5f, 0.5f, 0}, false));
  // Its size grows some 35 times while the control is held.
  auto& winds = kit::effect(kit::object(s, "winds", &player), {1, 1, 1, 0.35f}, 0.012f, 30);
  df::GameObject& tempCollObj = kit::object(s, "tempCollObj", &player, {}, false);
  tempCollObj.add<df::CircleCollider2D>(0.8f);

  bird.movespeed = tuning::kMovespeed;
  bird.cameraZoomOutAmountIncrementer = tuning::kCameraStartSize;
  bird.cameraIncrementerRatePerSecond = tuning::kZoomRate;
  bird.wooshCounter = tuning::kHoldTimerStart;
  bird.pause = &l.pause;
  bird.sc = &l.score;
  bird.sk = &l.pursuer;
  bird.mainCamera = &l.view.cameraObj;
  bird.mainCam = &l.view.camera;
  bird.p = &l.power.powerBar;
  bird.gc = &l.gc;
  bird.deathMenu = &l.deathMenu;
  // SoundRig, PowerBarPanel, ReviveOffer and RunEffects hold references, so the addresses taken
  // from them are those of the scene's own objects and do not depend on how long the link structs
  // live.
  bird.source2 = &l.sounds.source2;
  bird.source3 = &l.sounds.source3;
  bird.source4 = &l.sounds.source4;
  bird.source5 = &l.sounds.source5;
  bird.source6 = &l.sounds.source6;
  bird.sourceReviveBtn = &l.sounds.sourceReviveBtn;
  bird.deathClip = kit::clipNamed(s, "deathClip");
  bird.coin = kit::clipNamed(s, "coin");
  bird.punch = kit::clipNamed(s, "punch");
  bird.heart = kit::clipNamed(s, "heart");
  bird.airEffectSound = kit::clipNamed(s, "airEffectSound");
  bird.powerCharge = kit::clipNamed(s, "powerCharge");
  bird.powerExplode = kit::clipNamed(s, "powerExplode");
  bird.punchEcho = kit::clipNamed(s, "punchEcho");
  bird.whoosh = {kit::clipNamed(s, "whoosh0"), kit::clipNamed(s, "whoosh1"), kit::clipNamed(s, "whoosh2")};
  bird.pBarAnim = &l.power.pBarAnim;
  bird.pWhiteFlashAnim = &l.hud.pWhiteFlashAnim;
  bird.ani = &ani;
  bird.skullImgAnim = &l.hud.skullImgAnim;
  bird.rend = &rend;
  bird.face = &face;
  bird.skullImg = &l.hud.skullImg;
  bird.ArrowPart = &l.effects.ArrowPart;
  bird.ArrowPartGetOrb = &l.effects.ArrowPartGetOrb;
  bird.winds = &winds;
  bird.reviveButton = &l.revive.reviveButton;
  bird.reviveButtonStopClickLayer = &l.revive.reviveButtonStopClickLayer;
  bird.reviveCountdown = &l.revive.reviveCountdown;
  bird.tempCollObj = &tempCollObj;
  // The callbacks refer to the component itself and not to a local copy, so they still work after
  // this function returns, but the bird has to live as long as the control can fire. Press and
  // release are bound as a pair, as a hold needs both ends.
  l.hud.hold.onPress = [&bird] { bird.onPressDashR(); };
  l.hud.hold.onRelease = [&bird] { bird.onRelease(); };
  return {bird};
}

}  // namespace deepfall
