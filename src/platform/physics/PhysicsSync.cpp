// The physics bridge's placements around a step: transforms that game code moved go to their
// bodies and shapes before it, what Box2D moved comes back to the transforms after it, and a
// world at rest is told apart so that its step can be left out.
#include "platform/physics/PhysicsWorldImpl.h"

namespace df {

using physics::bits;
using physics::kDegToRad;
using physics::kRadToDeg;

// Writes down what the shape in body space depends on: the offset, the collider's scale and
// the local placements from its object up to its body's object, so that a change shows by
// exact comparison however the body moves. False when the object is no longer below that one.
bool PhysicsWorld::Impl::placementKey(const Collider2D::Fixture& f, std::vector<float>& key) {
  key.clear();
  const Collider2D& c = *f.collider;
  for (GameObject* o = &c.gameObject(); o != f.body->object; o = o->parent()) {
    if (!o) return false;
    const Transform& t = o->transform();
    key.insert(key.end(), {t.localPosition.x, t.localPosition.y, t.localRotation, t.localScale.x, t.localScale.y});
  }
  Vec3 s = c.transform().lossyScale();
  Vec3 bodyScale = f.body->object->transform().lossyScale();
  key.insert(key.end(), {s.x, s.y, bodyScale.x, bodyScale.y, c.offset.x, c.offset.y});
  return true;
}

// Transforms moved by game code since the last step move their bodies; shapes follow changes
// of offset, scale, trigger flag and placement below the body.
void PhysicsWorld::Impl::syncToBodies() {
  for (auto& owned : bodies) {
    Rigidbody2D::Body& b = *owned;
    if (!b.enabled || b.lineage.same(*b.object, nullptr)) continue;
    b.lineage.take(*b.object);
    Transform& t = b.object->transform();
    Vec3 p = t.position();
    float r = t.rotation();
    if (p.x == b.tfPosition.x && p.y == b.tfPosition.y && r == b.tfRotation) continue;
    if (!placeable(b, p, r)) continue;
    touched = true;
    b.body->SetTransform({p.x, p.y}, r * kDegToRad);
    b.tfPosition = {p.x, p.y};
    b.tfRotation = r;
    b.b2Position = b.body->GetPosition();
    b.b2Angle = b.body->GetAngle();
  }
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    Collider2D::Fixture& f = *fixtures[i];
    if (!f.body) continue;
    Collider2D& c = *f.collider;
    if (f.pending) {
      buildParts(f);
      continue;
    }
    if (!f.lineage.same(c.gameObject(), f.body->object) || f.offsetBits != offsetBits(c)) {
      if (c.gameObject().parent() != f.parent) {
        f.parent = c.gameObject().parent();
        Rigidbody2D::Body& target = targetBody(c);
        if (&target != f.body) {
          moveFixture(f, target);
          continue;
        }
      }
      if (!placementKey(f, placement)) {
        moveFixture(f, targetBody(c));
        continue;
      }
      if (placement != f.placement) {
        rebuild(f);
        continue;
      }
      noteLineage(f);
    }
    if (c.isTrigger != f.sensor) {
      f.sensor = c.isTrigger;
      touched = true;
      for (b2Fixture* part : f.parts) {
        part->SetSensor(f.sensor);
        part->Refilter();
      }
    }
  }
  for (auto& j : joints) syncJoint(*j);
}

// Copies what Box2D moved back to the transforms; true when it moved nothing, to the bit.
bool PhysicsWorld::Impl::syncFromBodies() {
  bool none = true;
  for (auto& owned : bodies) {
    Rigidbody2D::Body& b = *owned;
    if (!b.rb || !b.enabled) continue;
    b2Vec2 v = b.body->GetLinearVelocity();
    b.rb->velocity_ = {v.x, v.y};
    if (b.body->GetType() == b2_staticBody) continue;
    Transform& t = b.object->transform();
    b2Vec2 p = b.body->GetPosition();
    float a = b.body->GetAngle();
    none = none && bits(p.x) == bits(b.b2Position.x) && bits(p.y) == bits(b.b2Position.y) && bits(a) == bits(b.b2Angle);
    bool moved = p.x != b.b2Position.x || p.y != b.b2Position.y;
    if (moved) {
      t.setPosition({p.x, p.y, t.position().z});
      Vec3 now = t.position();
      b.tfPosition = {now.x, now.y};
      b.b2Position = p;
    }
    if (a != b.b2Angle) {
      t.setRotation(a * kRadToDeg);
      b.tfRotation = t.rotation();
      b.b2Angle = a;
      moved = true;
    }
    // The transform now agrees with the body again: written down as such, so that the next step
    // knows it has not moved unless game code moves it (even back to where it was before).
    if (moved) {
      Vec3 at = t.position();
      if (at.x == b.tfPosition.x && at.y == b.tfPosition.y && t.rotation() == b.tfRotation)
        b.lineage.take(*b.object);
      else
        b.lineage.forget();
    }
  }
  return none;
}

// Whether a step would change nothing: nothing changed since a step that moved nothing, no
// contact or joint to solve, and every body that could move at rest, its speed exactly zero
// and no gravity on it.
bool PhysicsWorld::Impl::restful(float seconds) const {
  if (touched || !still || seconds != lastSeconds || world.GetContactCount() != 0 || world.GetJointCount() != 0)
    return false;
  const b2Vec2 g = world.GetGravity();
  for (const auto& owned : bodies) {
    const b2Body& b = *owned->body;
    if (b.GetType() == b2_staticBody) continue;
    const b2Vec2 v = b.GetLinearVelocity();
    if (bits(v.x) != 0 || bits(v.y) != 0 || bits(b.GetAngularVelocity()) != 0) return false;
    if (b.GetType() == b2_dynamicBody && b.GetGravityScale() != 0 && (g.x != 0 || g.y != 0)) return false;
  }
  return true;
}

}  // namespace df
