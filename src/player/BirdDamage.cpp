#include <string>

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/CameraShaker.h"
#include "hazards/MoveUpRocks.h"
#include "hazards/MoveUpSpikes.h"
#include "hazards/shake.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Device.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenery/Ground.h"
#include "ui/DeathMenu.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace deepfall {

namespace {
// During the boost the character bursts through rocks of this local scale and smaller unhurt.
constexpr float kSmallRock = 0.25f;
// Game seconds from the lethal contact to the end-of-run menu, and to the character's removal.
constexpr double kMenuDelay = 2.2;
constexpr double kRemoveDelay = 6;
// The collider goes off shortly after a hit and comes back once the character is clear.
constexpr double kColliderOffAfter = 0.2;
constexpr double kColliderOffFor = 2;
// The cool-down's length; shorter when it starts inside the 3 s after a first hit, since that
// shield is already running.
constexpr double kCooldown = 3;
constexpr double kCooldownInStrike = 2.2;
// The 3 s in which the pursuer closes in after a first hit.
constexpr double kStrikeLength = 3;
constexpr double kSideHitShown = 0.2;
constexpr float kDeathPitch = 0.9f;
constexpr float kDeathVolume = 0.6f;
constexpr float kSilentDb = -80;

// The side-hit effects among the character's children.
constexpr std::size_t kSideHitBelow = 1;
constexpr std::size_t kSideHitLast = 4;
constexpr std::size_t kSideHitAboveRight = 3;
constexpr std::size_t kSideHitAboveLeft = 4;

void Play(df::AudioSource* source, const df::AudioClip* clip) {
  source->clip = clip;
  source->play();
}
}  // namespace

void Bird::onContactBegin(const df::Contact& contact) {
  if (!contact.other) return;
  df::GameObject& other = *contact.other;

  if (tag::isHurtingHazard(other)) {
    const bool smashing = p->smash;
    if (!smashing && !coolDown && !dashCool) {
      if (other.compareTag(tag::kRock) && whispsBoostVFX && other.transform().localScale.x <= kSmallRock)
        whispDestoryOn = true;
      if (strike == 0 && !whispDestoryOn) {
        engine().device().vibrate();
        HurtStrikeStuff(false);
        start(introLoad());
      }
      // The first hit has just set recentStrike, so the same contact is never a second hit too.
      if (strike == 1 && !recentStrike && !whispDestoryOn) {
        if (reviveStrike)
          DeathStrikeStuff();
        else
          OpenReviveOffer();
      }
      const df::Vec3 h = other.transform().position();
      const df::Vec3 b = transform().position();
      std::size_t side = 0;
      if (h.x < b.x && h.y < b.y)
        side = kSideHitBelow;
      else if (h.x > b.x && h.y < b.y)
        side = kSideHitBelow;
      else if (h.x > b.x && h.y > b.y)
        side = kSideHitAboveRight;
      else if (h.x < b.x && h.y > b.y)
        side = kSideHitAboveLeft;
      if (side != 0 && side < gameObject().childCount()) {
        gameObject().child(side).setActive(true);
        start(SmackSide());
      }
      whispDestoryOn = false;
    }
    if (smashing) {
      if (other.compareTag(tag::kSpikeWall)) {
        if (auto* wall = other.get<MoveUpSpikes>())
          wall->ExplodeWall();
        else
          engine().log().write("Bird: a \"Wall Ob\" without MoveUpSpikes was smashed");
      }
      if (other.compareTag(tag::kRock)) {
        if (auto* rock = other.get<MoveUpRocks>())
          rock->Explode(revivePowerTime);
        else
          engine().log().write("Bird: a \"Hazard1\" without MoveUpRocks was smashed");
        sc->soulReal += 1;
        pos = transform().position();
      }
      start(FreezeRock());
      ShakeCamera();
    }
    // The cool-down after a smash clears what the character runs into; after a hit it does not.
    if (coolDown && !recentStrike) other.setActive(false);
  }

  // A revive the player watched an advert for is not lost inside its own protection: during its
  // white flash and smash the pursuer, which closed in during the two hits, does not kill when
  // the smash's burst pushes the character into it. A death strike is never held off: the
  // pursuer's final descent kills in the protection too, and afterwards its contact kills as always.
  const bool protectedFromLethal = revivePowerTime && !sk->deathStrike;
  if (other.compareTag(tag::kLethal) && protectedFromLethal) lethalPassed_ = true;
  if (other.compareTag(tag::kLethal) && !protectedFromLethal) {
    face->setSprite(deadSprite);
    scene().destroy(gameObject(), kRemoveDelay);
    if (auto* joint = gameObject().get<df::DistanceJoint2D>()) joint->setEnabled(false);
    PlayerDead = true;
    gc->TurnOff();
    invoke("triggerDeadMenu", kMenuDelay, [this] { triggerDeadMenu(); });
    g->SetSpeed(0);
    source->pitch = kDeathPitch;
    source->volume = kDeathVolume;
    source->clip = deathClip;
    source->play();
    sk->deathStrike = true;
  }
}

// The game freezes on the second hit while the revive can still be bought.
void Bird::OpenReviveOffer() {
  face->setSprite(deadSprite);
  pause->paused = true;
  // The offer's freeze is its own: a pause and its resume would lift it under the open offer.
  pause->pauseButton->setActive(false);
  reviveButton->setActive(true);
  // The offer's dark backdrop, which the offer's ends hide again.
  gc->blackBgObj->setActive(true);
  reviveCountdownRun_ = start(ReviveCountdown());
  time().timeScale = 0;
  source2->pitch = 1;
  Play(source2, punchEcho);
  sourceReviveBtn->play();
  gc->audioMixer->setFloat("volume", kSilentDb);
  engine().device().vibrate();
}

void Bird::onTriggerEnter(df::Collider2D& collider) {
  df::GameObject& other = collider.gameObject();
  if (other.compareTag(tag::kCoin)) {
    // The coin fills the meter itself; the character only takes the soul.
    Play(source3, coin);
    pBarAnim->setTrigger("pump1");
    sc->soulReal += 1;
    pos = transform().position();
    if (auto* burst = ArrowPartGetOrb->get<df::ParticleSystem>()) burst->play();
  } else if (other.compareTag(tag::kHeart)) {
    Play(source5, heart);
    skullImg->setActive(false);
    strike = 0;
    scene().destroy(other);
  } else if (other.compareTag(tag::kScareZone)) {
    if (!PlayerDead && face) face->setSprite(scaredSprite);
  }
}

void Bird::onTriggerExit(df::Collider2D& collider) {
  if (!collider.gameObject().compareTag(tag::kScareZone)) return;
  if (PlayerDead || sk->deathStrike) return;
  face->setSprite(idleSprite);
}

void Bird::HurtStrikeStuff(bool rev) {
  if (rev) {
    start(introLoad());
    start(TempColliderSoNoStuckOnRockAfterRevive());
    time().timeScale = 1;
    reviveStrike = true;
    reviveButton->setActive(false);
    pause->paused = false;
    pause->pauseButton->setActive(true);
    // The revive's free smash shields the character instead of a hit's cool-down.
    revivePowerTime = true;
    DoPowerSend();
    p->doitRevive();
  } else {
    source2->pitch = 1;
    Play(source2, punch);
    start(CleanFall());
    start(Cooldown());
    start(StrikeDelay());
  }
  strike = 1;
  ShowStrikeSkull();
  ShakeCamera();
}

void Bird::ShowStrikeSkull() {
  skullImg->setActive(true);
  skullImgAnim->setBool("AltScreenSkull", engine().prefs().getInt("NotSafeScreen") == 1);
}

void Bird::ShakeCamera() {
  if (auto* shaker = mainCamera->get<CameraShaker>()) shaker->ShakeIt();
}

void Bird::DeathStrikeStuff() {
  time().timeScale = 1;
  reviveButton->setActive(false);
  gc->blackBgObj->setActive(false);
  pause->paused = false;
  gc->ShowBannerAd(false);
  engine().device().vibrate();
  sk->holdRock = false;
  sk->deathStrike = true;  // the pursuer comes down
  source2->pitch = 1;
  strike = 2;
  ShakeCamera();
  Play(source2, punch);
  face->setSprite(deadSprite);
  pause->pauseButton->setActive(false);
}

void Bird::triggerDeadMenu() {
  if (!PlayerDead || !deathMenu) return;
  deathMenu->ToggleEndMenu(sc->scoreDupe);
  if (highScoreReached) {
    deathMenu->EnableHighScoreText();
    // Written after the menu has saved, so the new best is what the store keeps.
    engine().prefs().setInt("Highscore", sc->hsint);
  }
}

// After a hit the character passes through everything for two seconds; after death for good.
df::Sequence Bird::CleanFall() {
  co_await df::waitSeconds(kColliderOffAfter);
  colis->setEnabled(false);
  if (!recentStrike) co_return;
  co_await df::waitSeconds(kColliderOffFor);
  colis->setEnabled(true);
}

df::Sequence Bird::Cooldown() {
  ani->setBool("flashBool", true);
  coolDown = true;
  co_await df::waitSeconds(recentStrike ? kCooldownInStrike : kCooldown);
  coolDown = false;
  ani->setBool("flashBool", false);
}

df::Sequence Bird::StrikeDelay() {
  recentStrike = true;
  sk->holdRock = false;
  co_await df::waitSeconds(kStrikeLength);
  recentStrike = false;
}

df::Sequence Bird::SmackSide() {
  pressed = false;  // a hit ends the hold
  co_await df::waitSeconds(kSideHitShown);
  for (std::size_t i = kSideHitBelow; i <= kSideHitLast && i < gameObject().childCount(); ++i)
    gameObject().child(i).setActive(false);
}

// Every frame once dead; the rest of the frame routine is skipped.
void Bird::DeathStep() {
  gc->TurnOff();
  rb->setFreezeRotation(false);
  start(CleanFall());
  rb->setVelocity({0, 0});
}

}  // namespace deepfall
