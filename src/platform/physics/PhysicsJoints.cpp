// The physics bridge's distance joints: made when both ends have a body in the world, put right
// when game code changes the connected body, the distance or whether only the maximum holds.
#include "platform/physics/PhysicsWorldImpl.h"

namespace df {

void PhysicsWorld::Impl::tryCreateJoint(DistanceJoint2D::Joint& j) {
  DistanceJoint2D& c = *j.component;
  Rigidbody2D* own = nearestBody(c.gameObject());
  if (!own) return;
  Rigidbody2D* connected = c.connectedBody;
  if (connected && !connected->isActiveAndEnabled()) return;
  b2Body* a = ensureBody(*own).body;
  b2Body* b = connected ? ensureBody(*connected).body : ground;
  if (a == b) return;
  b2DistanceJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = physics::toB2(c.anchor);
  def.localAnchorB = physics::toB2(c.connectedAnchor);
  def.length = c.distance;
  def.minLength = c.maxDistanceOnly ? 0 : c.distance;
  def.maxLength = c.distance;
  touched = true;
  j.joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
  j.connected = connected;
  j.distance = c.distance;
  j.maxDistanceOnly = c.maxDistanceOnly;
}

void PhysicsWorld::Impl::syncJoint(DistanceJoint2D::Joint& j) {
  DistanceJoint2D& c = *j.component;
  if (j.joint && c.connectedBody != j.connected) {
    touched = true;
    world.DestroyJoint(j.joint);
    j.joint = nullptr;
  }
  if (!j.joint) {
    tryCreateJoint(j);
    return;
  }
  if (c.distance == j.distance && c.maxDistanceOnly == j.maxDistanceOnly) return;
  // Box2D clamps each limit against the other: open the range first.
  touched = true;
  j.joint->SetMinLength(0);
  j.joint->SetMaxLength(c.distance);
  j.joint->SetMinLength(c.maxDistanceOnly ? 0 : c.distance);
  j.joint->SetLength(c.distance);
  j.distance = c.distance;
  j.maxDistanceOnly = c.maxDistanceOnly;
}

}  // namespace df
