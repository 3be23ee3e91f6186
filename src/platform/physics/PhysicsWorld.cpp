// A scene's physics world: the public face of the bridge over Box2D and the order of one step.
// The bridge's work itself is in PhysicsWorldImpl.h and the files it names.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace df {

using physics::toB2;

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

// The components are gone by now; the Box2D world frees its own objects.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float seconds) {
  Impl& w = *impl_;
  w.syncToBodies();
  // A world at rest, as on the end menu, is left as it is: Box2D would move nothing, and the
  // trigger pairs are those found last time.
  if (w.restful(seconds)) {
    w.dropLingering();
    w.deliver();
    return;
  }
  w.touched = false;
  w.lastSeconds = seconds;
  w.world.Step(seconds, physics::kVelocityIterations, physics::kPositionIterations);
  w.dropLingering();
  w.still = w.syncFromBodies();
  w.findTriggerPairs();
  w.deliver();
}

const b2World& PhysicsWorld::box2d() const { return impl_->world; }

void PhysicsWorld::setGravity(float x, float y) {
  impl_->touched = true;
  impl_->world.SetGravity({x, y});
}

Vec2 PhysicsWorld::gravity() const {
  b2Vec2 g = impl_->world.GetGravity();
  return {g.x, g.y};
}

void PhysicsWorld::addBody(Rigidbody2D& rb) { impl_->ensureBody(rb); }

void PhysicsWorld::removeBody(Rigidbody2D& rb) { impl_->removeBody(rb); }

void PhysicsWorld::bodySettingsChanged(Rigidbody2D& rb) {
  if (!rb.body_) return;
  b2Body& b = *rb.body_->body;
  impl_->touched = true;
  b.SetType(toB2(rb.type_));
  b.SetGravityScale(rb.gravityScale_);
  b.SetFixedRotation(rb.freezeRotation_);
  impl_->applyMass(*rb.body_);
}

void PhysicsWorld::setBodyVelocity(Rigidbody2D& rb, Vec2 v) {
  // Even a speed held back counts: the body's own copy of it is put right at the next step.
  impl_->touched = true;
  if (rb.body_ && impl_->speedable(*rb.body_, v)) rb.body_->body->SetLinearVelocity(toB2(v));
}

Vec2 PhysicsWorld::bodyVelocity(const Rigidbody2D& rb) const {
  if (!rb.body_) return rb.velocity_;
  b2Vec2 v = rb.body_->body->GetLinearVelocity();
  return {v.x, v.y};
}

void PhysicsWorld::addCollider(Collider2D& collider) {
  Impl& w = *impl_;
  if (collider.fixture_) {
    // Left without a body while it was on its way out; it is back.
    if (!collider.fixture_->body) w.moveFixture(*collider.fixture_, w.targetBody(collider));
    return;
  }
  if (collider.serial_ == 0) collider.serial_ = w.nextSerial++;
  Rigidbody2D::Body& body = w.targetBody(collider);
  // The record of an earlier stay in the world is taken again, and goes to the end of creation order.
  auto kept = std::find_if(w.spareFixtures.begin(), w.spareFixtures.end(),
                           [&](const auto& owned) { return owned.get() == collider.spare_; });
  if (kept != w.spareFixtures.end()) {
    w.fixtures.push_back(std::move(*kept));
    w.spareFixtures.erase(kept);
  } else {
    // Room for what the parts are built from, taken now rather than in the step that builds them.
    auto fresh = std::make_unique<Collider2D::Fixture>();
    fresh->placement.reserve(physics::kPlacementRoom);
    fresh->parts.reserve(std::max<std::size_t>(1, collider.pointCount()));
    w.fixtures.push_back(std::move(fresh));
  }
  collider.spare_ = nullptr;
  Collider2D::Fixture& f = *w.fixtures.back();
  f.collider = &collider;
  f.id = w.nextId++;
  f.body = &body;
  body.fixtures.push_back(&f);
  collider.fixture_ = &f;
  // Built at the next step, once the activation hooks have placed and sized the object.
  f.pending = true;
}

void PhysicsWorld::removeCollider(Collider2D& collider) {
  Impl& w = *impl_;
  Collider2D::Fixture* f = collider.fixture_;
  if (!f) return;
  w.detach(*f);
  f->pending = false;
  collider.fixture_ = nullptr;
  collider.spare_ = f;
  auto it = std::find_if(w.fixtures.begin(), w.fixtures.end(), [&](const auto& owned) { return owned.get() == f; });
  w.spareFixtures.push_back(std::move(*it));
  w.fixtures.erase(it);
}

void PhysicsWorld::rebuildCollider(Collider2D& collider) {
  if (collider.fixture_ && collider.fixture_->body && !collider.fixture_->pending) impl_->rebuild(*collider.fixture_);
}

void PhysicsWorld::addJoint(DistanceJoint2D& joint) {
  if (joint.joint_) return;
  auto owned = std::make_unique<DistanceJoint2D::Joint>();
  owned->component = &joint;
  joint.joint_ = owned.get();
  impl_->joints.push_back(std::move(owned));
  impl_->tryCreateJoint(*joint.joint_);
}

void PhysicsWorld::removeJoint(DistanceJoint2D& joint) {
  Impl& w = *impl_;
  DistanceJoint2D::Joint* j = joint.joint_;
  if (!j) return;
  w.touched = true;
  if (j->joint) w.world.DestroyJoint(j->joint);
  joint.joint_ = nullptr;
  std::erase_if(w.joints, [&](const auto& owned) { return owned.get() == j; });
}

}  // namespace df

// Box2D times every step and every island for its profile, reading the clock a dozen times a
// step; the game never reads that profile. The library calls its timer through the dynamic
// linker (it is built without -Bsymbolic and never calls the timer directly), so these
// definitions, linked into the program, take the place of the library's own for every caller:
// the timer keeps its size and does nothing, and the profile reads zero.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }
