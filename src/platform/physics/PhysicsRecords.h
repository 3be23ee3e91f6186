#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/PhysicsLimits.h"
#include "platform/physics/Rigidbody2D.h"

// The records the physics bridge keeps beside Box2D's own objects: one a body, a collider and a
// joint, and the pairs of colliders whose contacts and trigger overlaps it reports.
namespace df {

// What a placement is computed from, level by level from an object up through its parents, as
// raw bits. While none of them has changed, neither has the placement, so a step need not work it
// out again: an object that stands still costs a comparison. In `same`, levels from `scaleFrom`
// up count only their scale (a collider's shape on its body does not follow the body's own moves).
class Lineage {
 public:
  bool same(const GameObject& from, const GameObject* scaleFrom) const {
    if (!known_) return false;
    std::size_t i = 0;
    bool full = true;
    for (const GameObject* o = &from; o; o = o->parent(), ++i) {
      full = full && o != scaleFrom;
      if (i == count_ || levels_[i].object != o || !levels_[i].matches(o->transform(), full)) return false;
    }
    return i == count_;
  }
  void take(const GameObject& from) {
    known_ = false;
    count_ = 0;
    for (const GameObject* o = &from; o; o = o->parent()) {
      if (count_ == kDeepest) return;  // deeper trees are worked out every step
      levels_[count_++].note(*o);
    }
    known_ = true;
  }
  void forget() { known_ = false; }

 private:
  static constexpr std::size_t kDeepest = 4;
  struct Level {
    const GameObject* object = nullptr;
    std::array<std::uint32_t, 7> bits{};  // position, rotation, scale

    void note(const GameObject& o) {
      object = &o;
      const Transform& t = o.transform();
      bits = {physics::bits(t.localPosition.x), physics::bits(t.localPosition.y), physics::bits(t.localPosition.z),
              physics::bits(t.localRotation),   physics::bits(t.localScale.x),    physics::bits(t.localScale.y),
              physics::bits(t.localScale.z)};
    }
    // Field by field, scale first: a level that only scales matters by its scale alone.
    bool matches(const Transform& t, bool full) const {
      const Vec3 &p = t.localPosition, &s = t.localScale;
      if (physics::bits(s.x) != bits[4] || physics::bits(s.y) != bits[5] || physics::bits(s.z) != bits[6]) return false;
      return !full || (physics::bits(p.x) == bits[0] && physics::bits(p.y) == bits[1] &&
                       physics::bits(p.z) == bits[2] && physics::bits(t.localRotation) == bits[3]);
    }
  };
  std::array<Level, kDeepest> levels_{};
  std::size_t count_ = 0;
  bool known_ = false;
};

// A b2Body: a Rigidbody2D's, or the static body that holds the colliders of an object without one.
struct Rigidbody2D::Body {
  b2Body* body = nullptr;
  Rigidbody2D* rb = nullptr;  // null: the object's own static body
  GameObject* object = nullptr;
  std::vector<Collider2D::Fixture*> fixtures;
  // The placement last agreed between the transform and the body, to tell which side moved.
  Vec2 tfPosition{};
  float tfRotation = 0;  // degrees
  b2Vec2 b2Position{0, 0};
  float b2Angle = 0;  // radians
  // A place or speed beyond Box2D's reach has been reported and is being held back.
  bool placeRefused = false, speedRefused = false;
  // The transforms the last agreed placement came from.
  Lineage lineage;
  // Off: out of Box2D, the record kept for the next time the body or the object's colliders come back.
  bool enabled = true;
};

// A collider in the world: its Box2D fixtures (an edge has one per segment) on its body.
struct Collider2D::Fixture {
  Collider2D* collider = nullptr;
  std::uint32_t id = 0;  // new each time the collider enters the world
  Rigidbody2D::Body* body = nullptr;
  std::vector<b2Fixture*> parts;
  bool sensor = false;
  // What the parts were built from, to notice changes made by game code.
  std::vector<float> placement;  // see PhysicsWorld::Impl::placementKey
  GameObject* parent = nullptr;  // of the collider's object; a new one may mean another body
  // The transforms and offset `placement` came from, while it is known to be up to date.
  Lineage lineage;
  std::uint64_t offsetBits = 0;
  // Entered the world since the last step: the parts are built there, once, from the placement
  // that the activation hooks have left.
  bool pending = false;
};

struct DistanceJoint2D::Joint {
  DistanceJoint2D* component = nullptr;
  b2DistanceJoint* joint = nullptr;  // null while either body is missing
  Rigidbody2D* connected = nullptr;  // as of the joint's creation
  float distance = 0;
  bool maxDistanceOnly = false;
};

namespace physics {

// One side of a pair of colliders, as it was when the pair was found.
struct Side {
  Collider2D* collider;
  std::uint32_t id;
  std::uint32_t serial;
  GameObject* owner;  // the object of the collider's body (itself when it has no body of its own)
};

struct Pair {
  Side a, b;  // a has the lower serial
  bool entered = false;
};

}  // namespace physics
}  // namespace df
