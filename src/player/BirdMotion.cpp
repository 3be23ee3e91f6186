#include <algorithm>

#include "hazards/shake.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Bird.h"
#include "ui/PauseMenu.h"

namespace deepfall {

namespace {
// The shaft, in the character's parent coordinates.
constexpr float kShaftLeft = 0;
constexpr float kShaftRight = 6;
// The widest the camera's target size grows to (it may pass by one step).
constexpr float kZoomOutLimit = 7.5f;
// Sideways speed of a dash, world units per second.
constexpr float kDashSpeed = 30;
}  // namespace

void Bird::onUpdate() {
  bool halted = pause->paused;
  if (!halted) SwipeCheck();
  HoldTimer();
  ZoomOut();
  BlendMotion();
  if (PlayerDead) {
    DeathStep();
    return;
  }
  if (intro) return;
  Steer();
}

void Bird::ZoomOut() {
  if (pause->paused) return;
  if (cameraZoomOutAmountIncrementer <= kZoomOutLimit)
    cameraZoomOutAmountIncrementer += time().deltaTime * cameraIncrementerRatePerSecond;
}

void Bird::Steer() {
  dirX = engine().input().acceleration().x * movespeed;
  df::Vec3& local = transform().localPosition;
  local = {std::clamp(local.x, kShaftLeft, kShaftRight), local.y, 0};
}

void Bird::onPhysicsStep() {
  // A lethal contact that the revive's protection let pass may still overlap once the death strike
  // runs: the collider goes back into the world, so that this step meets it afresh.
  if (lethalPassed_ && sk->deathStrike) {
    lethalPassed_ = false;
    if (colis->enabled()) {
      colis->setEnabled(false);
      colis->setEnabled(true);
    }
  }
  if (!PlayerDead && !intro && !dashedLP && !dashedRP) rb->setVelocity({dirX, 0});
  if (dashedLP) rb->setVelocity({-kDashSpeed, 0});
  if (dashedRP) rb->setVelocity({kDashSpeed, 0});
}

}  // namespace deepfall
