/*
 * Keeps a 2D body's settings in the component and passes changes to the scene's physics world
 * while `body_` is set. Setters store the value first, so one made without a body is still held
 * here; velocity is read back from the world while there is a body. Deactivation and destruction
 * both ask the world to remove it.
 */
#include "platform/physics/Rigidbody2D.h"

#include <cmath>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"

namespace df {

void Rigidbody2D::setBodyType(BodyType type) {
  if (type_ == type) return;
  type_ = type;
  if (body_) scene().physics().bodySettingsChanged(*this);
}

Vec2 Rigidbody2D::velocity() const { return body_ ? scene().physics().bodyVelocity(*this) : velocity_; }

void Rigidbody2D::setVelocity(Vec2 v) {
  velocity_ = v;
  if (body_) scene().physics().setBodyVelocity(*this, v);
}

void Rigidbody2D::addForce(Vec2 force) {
  if (type_ != BodyType::Dynamic) return;
  // Starts from velocity(), so the push adds to the body's current speed: force 10 on mass 2 adds
  // 5 times the step.
  setVelocity(velocity() + force * (Time::kPhysicsStep / mass_));
}

void Rigidbody2D::setGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) scene().physics().bodySettingsChanged(*this);
}

void Rigidbody2D::setFreezeRotation(bool on) {
  freezeRotation_ = on;
  if (body_) scene().physics().bodySettingsChanged(*this);
}

void Rigidbody2D::setMass(float mass) {
  // Zero, negatives, NaN and infinity are refused, as addForce divides by the mass.
  if (!(mass > 0) || !std::isfinite(mass)) {
    std::ostringstream line;
    line << "Rigidbody2D on '" << gameObject().name() << "': mass " << mass << " is not a positive number; it stays "
         << mass_;
    engine().log().write(line.str());
    return;
  }
  mass_ = mass;
  if (body_) scene().physics().bodySettingsChanged(*this);
}

void Rigidbody2D::onActivate() { scene().physics().addBody(*this); }
void Rigidbody2D::onDeactivate() { scene().physics().removeBody(*this); }
void Rigidbody2D::onDestroy() { scene().physics().removeBody(*this); }

}  // namespace df
