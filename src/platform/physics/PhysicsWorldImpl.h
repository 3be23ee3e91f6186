#pragma once

#include <box2d/box2d.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsLimits.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"

namespace df {

// The bridge's side of a scene's physics world. Its work is spread over one file per concern:
// PhysicsBodies.cpp (bodies, their kept records, mass, places Box2D cannot take),
// PhysicsShapes.cpp (shape checks and the parts built from a collider), PhysicsJoints.cpp,
// PhysicsSync.cpp (placements both ways around a step, and a world at rest), and
// PhysicsContacts.cpp (Box2D's callbacks, trigger pairs, and the events delivered to components).
struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2QueryCallback {
  explicit Impl(Scene& s);

  Scene& scene;
  b2World world{b2Vec2(0, physics::kDefaultGravityY)};
  b2Body* ground = nullptr;                                    // anchor for joints without a connected body
  std::vector<std::unique_ptr<Rigidbody2D::Body>> bodies;      // in the world, in creation order
  std::vector<std::unique_ptr<Collider2D::Fixture>> fixtures;  // in creation order
  // Records of bodies and colliders that have left the world, for their next stay: out of the
  // lists a step walks.
  std::vector<std::unique_ptr<Rigidbody2D::Body>> spareBodies;
  std::vector<std::unique_ptr<Collider2D::Fixture>> spareFixtures;
  std::vector<std::unique_ptr<DistanceJoint2D::Joint>> joints;  // in creation order
  std::uint32_t nextSerial = 1;
  std::uint32_t nextId = 1;

  // Solid contacts: touching fixture counts per collider pair (by id), so that a collider made
  // of several parts, or one being rebuilt, begins a contact only once.
  struct Touch {
    int count = 0;
    bool lingering = false;  // ended only because a collider was being rebuilt
  };
  struct Touching {
    std::pair<std::uint32_t, std::uint32_t> ids;
    Touch touch;
  };
  std::vector<Touching> touching;          // few at a time
  std::vector<Collider2D::Fixture*> held;  // scratch for removeBody
  std::uint32_t rebuilding = 0;
  std::vector<physics::Pair> contacts;  // begun during this step

  // Trigger pairs, sorted by pairLess.
  std::vector<physics::Pair> pairs, found, exits;
  std::vector<std::size_t> enters;  // indices into `pairs`
  std::vector<float> placement;     // scratch for placementKey
  Collider2D::Fixture* querySelf = nullptr;
  b2Fixture* queryPart = nullptr;

  // Whether the bridge has changed anything in Box2D since its last step, and whether that step
  // left every body where it was. While neither, and nothing can move, a step would change
  // nothing: not a body, not a contact, not a trigger pair.
  bool touched = true;
  bool still = false;
  float lastSeconds = 0;

  // --- Box2D callbacks and events (PhysicsContacts.cpp) -------------------------------------
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  bool ReportFixture(b2Fixture* other) override;
  Touch& touch(std::pair<std::uint32_t, std::uint32_t> ids);
  static physics::Pair orderedPair(Collider2D::Fixture& x, Collider2D::Fixture& y);
  static bool inWorld(const physics::Side& s);           // the collider is still in the world, as then
  static physics::Side current(const physics::Side& s);  // with the owner its body has now
  void findTriggerPairs();
  void deliver();
  void dropLingering();

  // --- bodies (PhysicsBodies.cpp) ------------------------------------------------------------
  void log(const std::string& line);
  bool placeable(Rigidbody2D::Body& b, Vec3 p, float degrees);
  bool speedable(Rigidbody2D::Body& b, Vec2 v);
  Rigidbody2D::Body& createBody(GameObject& object, Rigidbody2D* rb);
  void destroyBody(Rigidbody2D::Body& b);
  void applyMass(Rigidbody2D::Body& b);
  static Rigidbody2D* nearestBody(GameObject& from);
  Rigidbody2D::Body& ensureBody(Rigidbody2D& rb);
  void adoptColliders(Rigidbody2D& rb, GameObject& object);
  Rigidbody2D::Body& targetBody(Collider2D& c);
  void detach(Collider2D::Fixture& f);
  void moveFixture(Collider2D::Fixture& f, Rigidbody2D::Body& to);
  void removeBody(Rigidbody2D& rb);

  // --- collider shapes (PhysicsShapes.cpp) ---------------------------------------------------
  void destroyParts(Collider2D::Fixture& f);
  bool shapeValid(Collider2D& c);
  void addPart(Collider2D::Fixture& f, const b2Shape& shape);
  void buildParts(Collider2D::Fixture& f);
  void rebuild(Collider2D::Fixture& f);

  // --- joints (PhysicsJoints.cpp) ------------------------------------------------------------
  void tryCreateJoint(DistanceJoint2D::Joint& j);
  void syncJoint(DistanceJoint2D::Joint& j);

  // --- placements around a step, and rest (PhysicsSync.cpp) ----------------------------------
  static bool placementKey(const Collider2D::Fixture& f, std::vector<float>& key);
  static std::uint64_t offsetBits(const Collider2D& c) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(c.offset.x)} << 32 | std::bit_cast<std::uint32_t>(c.offset.y);
  }
  // Writes down what `f.placement` has just been worked out from.
  static void noteLineage(Collider2D::Fixture& f) {
    f.lineage.take(f.collider->gameObject());
    f.offsetBits = offsetBits(*f.collider);
  }
  void syncToBodies();
  bool syncFromBodies();
  bool restful(float seconds) const;
};

}  // namespace df
