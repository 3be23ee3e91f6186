#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Sequence.h"

namespace df {
class Animator;
class AudioSource;
class Camera;
class ParticleSystem;
class PolygonCollider2D;
class Rigidbody2D;
class SpriteRenderer;
class TextLabel;
struct AudioClip;
struct Sprite;
}  // namespace df

namespace deepfall {

class DeathMenu;
class GameController;
class Ground;
class PauseMenu;
class PowerBar;
class Score;
class echoEffect;
class shake;

// The player character: it does not fall itself (the world scrolls past), it only moves sideways,
// steered by tilt, dashed by swipes, sped up by holding, and sent into a smash by a double tap.
class Bird : public df::Component {
 public:
  explicit Bird(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Bird"; }
  // A swipe must travel more than this many screen pixels sideways to dash (not scaled by density).
  static constexpr float kSwipeThreshold = 20;
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onPhysicsStep() override;
  void onContactBegin(const df::Contact& contact) override;
  void onTriggerEnter(df::Collider2D& other) override;
  void onTriggerExit(df::Collider2D& other) override;

  // Opening.
  df::Sequence introDisableMovement();
  df::Sequence introLoad();

  // Touch input and gestures.
  void SwipeCheck();
  void onPress();
  void onSwipeDash();
  df::Sequence DetectDouble();
  void onPressDashR();
  void onRelease();
  void PreventDoubleTapvoid();
  df::Sequence PreventDoubleTap();
  df::Sequence PreventDash();
  void preventPowerAfter();
  df::Sequence PreventDoublePower();

  // Dashes.
  df::Sequence DashedLeft();
  df::Sequence DashedRight();
  df::Sequence DashCool();

  // Power smash.
  void DoPowerSend();
  void cooling();
  df::Sequence FreezTimeFlashWhite();
  df::Sequence FreezeRock();

  // Damage and death.
  void HurtStrikeStuff(bool rev);
  void DeathStrikeStuff();
  void triggerDeadMenu();
  df::Sequence CleanFall();
  df::Sequence Cooldown();
  df::Sequence StrikeDelay();
  df::Sequence SmackSide();

  // Revive.
  df::Sequence ReviveCountdown();
  void StopCountdown();
  // The revive offer is open: its countdown runs and no choice has ended it.
  bool reviveOfferOpen() const { return running(reviveCountdownRun_); }
  df::Sequence TempColliderSoNoStuckOnRockAfterRevive();

  // State flags.
  bool PlayerDead = false;
  bool intro = false;
  bool pressed = false;
  bool Ppressed = false;
  bool PpressedDupe = false;
  bool dashedLP = false;
  bool dashedRP = false;
  bool doubleClickCounting = false;
  bool dashCool = false;
  bool coolDown = false;
  bool whispsBoostVFX = false;
  bool whispsStartVFX = false;
  bool recentStrike = false;
  bool freezeVoosh = false;
  bool gainPowerBoost = false;
  bool preventDoubleTap = false;
  bool preventDoublePower = false;

 private:
  double doubleTapOpenedAt_ = 0;  // game time at which the double-tap window last opened
  bool preventDash = false;
  bool fastPoostStart = false;
  bool whispDestoryOn = false;

 public:
  bool reviveStrike = false;
  bool revivePowerTime = false;
  bool highScoreReached = false;
  int strike = 0;

 private:
  // Touch state, screen pixels.
  df::Vec2 startPos{};
  df::Vec2 direction{};

  // Sideways velocity from the tilt, applied at each physics step.
  float dirX = 0;

 public:
  float movespeed = 0;
  df::Vec3 pos{};
  float cameraZoomOutAmountIncrementer = 0;
  float cameraIncrementerRatePerSecond = 0;
  float wooshCounter = 0;

  // References.
  PauseMenu* pause = nullptr;
  Score* sc = nullptr;
  shake* sk = nullptr;
  df::GameObject* mainCamera = nullptr;
  df::Camera* mainCam = nullptr;
  Ground* g = nullptr;
  PowerBar* p = nullptr;
  GameController* gc = nullptr;
  DeathMenu* deathMenu = nullptr;

 private:
  df::Rigidbody2D* rb = nullptr;
  echoEffect* echo = nullptr;
  df::PolygonCollider2D* colis = nullptr;

 public:
  // Audio.
  df::AudioSource* source = nullptr;
  df::AudioSource* source2 = nullptr;
  df::AudioSource* source3 = nullptr;
  df::AudioSource* source4 = nullptr;
  df::AudioSource* source5 = nullptr;
  df::AudioSource* source6 = nullptr;
  df::AudioSource* sourceReviveBtn = nullptr;
  const df::AudioClip* deathClip = nullptr;
  const df::AudioClip* coin = nullptr;
  const df::AudioClip* punch = nullptr;
  const df::AudioClip* heart = nullptr;
  const df::AudioClip* airEffectSound = nullptr;
  const df::AudioClip* powerCharge = nullptr;
  const df::AudioClip* powerExplode = nullptr;
  const df::AudioClip* punchEcho = nullptr;
  std::vector<const df::AudioClip*> whoosh;

  // Animation state machines.
  df::Animator* pBarAnim = nullptr;
  df::Animator* pWhiteFlashAnim = nullptr;
  df::Animator* ani = nullptr;
  df::Animator* skullImgAnim = nullptr;

  // Sprites, renderers and other scene objects.
  df::SpriteRenderer* rend = nullptr;
  df::SpriteRenderer* face = nullptr;

 private:
  const df::Sprite* scaredSprite = nullptr;
  const df::Sprite* idleSprite = nullptr;
  const df::Sprite* deadSprite = nullptr;
  const df::Sprite* sideDash = nullptr;

 public:
  df::GameObject* skullImg = nullptr;
  df::GameObject* ArrowPart = nullptr;
  df::GameObject* ArrowPartGetOrb = nullptr;
  df::ParticleSystem* winds = nullptr;
  df::GameObject* reviveButton = nullptr;
  df::GameObject* reviveButtonStopClickLayer = nullptr;
  df::TextLabel* reviveCountdown = nullptr;
  df::GameObject* tempCollObj = nullptr;

 private:
  // Frame-routine steps whose details belong to the input, smash and damage code.
  void HoldTimer();
  void BlendMotion();
  void DeathStep();
  void ZoomOut();
  void Steer();

  // A child of the visual root by its place (3 smash, 4 boost, 5 body, 7 hold-start), or null.
  df::GameObject* visualPart(std::size_t index) const;
  // Both dashes: `moving` is the flag the physics step reads, `mirrored` flips the side sprite.
  df::Sequence Dash(bool& moving, bool mirrored);

  // Damage and revive helpers.
  void OpenReviveOffer();
  // The strike skull after a hit or a revive, its placement from the stored safe-area answer.
  void ShowStrikeSkull();
  void ShakeCamera();
  // The running revive countdown, so that choosing the revive can stop it.
  df::SequenceHandle reviveCountdownRun_{};
  // The revive's protection let a lethal contact pass: a death strike started while it still
  // overlaps must meet it afresh.
  bool lethalPassed_ = false;
  // The frame in which the last hit-stop began: it starts inside the physics step, and that
  // frame's smash blend must not lift the time scale with the frame time of the old scale.
  long hitStopFrame_ = -1;
};

}  // namespace deepfall
