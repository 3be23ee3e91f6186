#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Collider2D.h"
#include "platform/DistanceJoint2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Rigidbody2D.h"
#include "platform/Scene.h"

namespace df {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;
constexpr float kDefaultGravityY = -9.81f;
// Placement keys of colliders up to two levels below their body fit without growing.
constexpr std::size_t kPlacementRoom = 16;
// Smallest area a polygon may have; Box2D cannot give mass to less.
constexpr float kMinArea = 1e-5f;
// Beyond these Box2D's arithmetic overflows and it asserts on what comes out; the game's world is
// a few dozen units across and its speeds a few dozen units a second. Not-a-number is beyond too.
constexpr float kFarthest = 1e6f;      // world units from the origin, for a body's place
constexpr float kLargestShape = 1e5f;  // units from its body, for a shape's points
constexpr float kFastest = 1e5f;       // world units a second

bool within(float v, float bound) { return std::fabs(v) <= bound; }
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
bool within(Vec2 v, float bound) { return within(v.x, bound) && within(v.y, bound); }

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }

Vec2 rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

b2BodyType toB2(BodyType type) {
  switch (type) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      break;
  }
  return b2_staticBody;
}

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The points of one polygon, at most as many as Box2D takes: building a collider needs no memory.
struct Outline {
  std::array<Vec2, b2_maxPolygonVertices> points{};
  std::size_t size = 0;
  Vec2* begin() { return points.data(); }
  Vec2* end() { return points.data() + size; }
  const Vec2* begin() const { return points.data(); }
  const Vec2* end() const { return points.data() + size; }
  void push(Vec2 p) { points[size++] = p; }
};

// Drops points that Box2D would weld together, keeping the first of each cluster like Box2D does.
Outline weld(const Outline& points) {
  constexpr float kWeld = 0.5f * b2_linearSlop;
  Outline kept;
  for (Vec2 p : points) {
    bool unique = std::none_of(kept.begin(), kept.end(), [&](Vec2 q) {
      float dx = p.x - q.x, dy = p.y - q.y;
      return dx * dx + dy * dy < kWeld * kWeld;
    });
    if (unique) kept.push(p);
  }
  return kept;
}

// Area of the convex hull of `points` (monotone chain); 0 when they are collinear.
float hullArea(Outline points) {
  if (points.size < 3) return 0;
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::array<Vec2, 2 * b2_maxPolygonVertices> hull{};
  std::size_t k = 0;
  const std::size_t n = points.size;
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points.points[i]) <= 0) --k;
    hull[k++] = points.points[i];
  }
  for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points.points[i]) <= 0) --k;
    hull[k++] = points.points[i];
  }
  float area = 0;
  for (std::size_t i = 0; i + 1 < k; ++i) area += hull[i].x * hull[i + 1].y - hull[i + 1].x * hull[i].y;
  return std::fabs(area) * 0.5f;
}

std::string number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string pointCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " point" : " points"); }

const char* shapeName(Collider2D::Shape shape) {
  switch (shape) {
    case Collider2D::Shape::Box:
      return "BoxCollider2D";
    case Collider2D::Shape::Circle:
      return "CircleCollider2D";
    case Collider2D::Shape::Polygon:
      return "PolygonCollider2D";
    case Collider2D::Shape::Edge:
      break;
  }
  return "EdgeCollider2D";
}
}  // namespace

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
      bits = {df::bits(t.localPosition.x), df::bits(t.localPosition.y), df::bits(t.localPosition.z),
              df::bits(t.localRotation),   df::bits(t.localScale.x),    df::bits(t.localScale.y),
              df::bits(t.localScale.z)};
    }
    // Field by field, scale first: a level that only scales matters by its scale alone.
    bool matches(const Transform& t, bool full) const {
      const Vec3 &p = t.localPosition, &s = t.localScale;
      if (df::bits(s.x) != bits[4] || df::bits(s.y) != bits[5] || df::bits(s.z) != bits[6]) return false;
      return !full || (df::bits(p.x) == bits[0] && df::bits(p.y) == bits[1] && df::bits(p.z) == bits[2] &&
                       df::bits(t.localRotation) == bits[3]);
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
  std::vector<float> placement;  // see placementKey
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

namespace {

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

bool pairLess(const Pair& x, const Pair& y) {
  if (x.a.serial != y.a.serial) return x.a.serial < y.a.serial;
  if (x.b.serial != y.b.serial) return x.b.serial < y.b.serial;
  if (x.a.id != y.a.id) return x.a.id < y.a.id;
  return x.b.id < y.b.id;
}
bool pairSame(const Pair& x, const Pair& y) { return x.a.id == y.a.id && x.b.id == y.b.id; }

Side sideOf(Collider2D::Fixture& f, std::uint32_t serial) {
  return {f.collider, f.id, serial, f.body ? f.body->object : nullptr};
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2QueryCallback {
  explicit Impl(Scene& s) : scene(s) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // Game code moves static and kinematic bodies by their transforms; nothing may sleep on them.
    world.SetAllowSleeping(false);
    b2BodyDef def;
    ground = world.CreateBody(&def);
  }

  Scene& scene;
  b2World world{b2Vec2(0, kDefaultGravityY)};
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
  std::vector<Pair> contacts;  // begun during this step

  // Trigger pairs, sorted by pairLess.
  std::vector<Pair> pairs, found, exits;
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

  // --- Box2D callbacks ------------------------------------------------------------------------

  static Collider2D::Fixture& rec(b2Fixture* f) {
    return *reinterpret_cast<Collider2D::Fixture*>(f->GetUserData().pointer);
  }

  // Trigger areas are ours alone: Box2D makes no contact with a sensor.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return !a->IsSensor() && !b->IsSensor(); }

  void BeginContact(b2Contact* contact) override {
    Collider2D::Fixture& a = rec(contact->GetFixtureA());
    Collider2D::Fixture& b = rec(contact->GetFixtureB());
    if (a.sensor || b.sensor) return;
    Touch& t = touch(std::minmax(a.id, b.id));
    bool fresh = t.count == 0 && !t.lingering;
    ++t.count;
    t.lingering = false;
    if (fresh) contacts.push_back(orderedPair(a, b));
  }

  void EndContact(b2Contact* contact) override {
    Collider2D::Fixture& a = rec(contact->GetFixtureA());
    Collider2D::Fixture& b = rec(contact->GetFixtureB());
    std::pair<std::uint32_t, std::uint32_t> ids = std::minmax(a.id, b.id);
    auto it = std::find_if(touching.begin(), touching.end(), [&](const Touching& t) { return t.ids == ids; });
    if (it == touching.end() || --it->touch.count > 0) return;
    if (rebuilding != 0 && (rebuilding == a.id || rebuilding == b.id))
      it->touch.lingering = true;
    else
      touching.erase(it);
  }

  Touch& touch(std::pair<std::uint32_t, std::uint32_t> ids) {
    for (Touching& t : touching)
      if (t.ids == ids) return t.touch;
    touching.push_back({ids, {}});
    return touching.back().touch;
  }

  bool ReportFixture(b2Fixture* other) override {
    Collider2D::Fixture& o = rec(other);
    if (&o == querySelf || o.body == querySelf->body) return true;
    if (b2TestOverlap(queryPart->GetShape(), 0, other->GetShape(), 0, querySelf->body->body->GetTransform(),
                      o.body->body->GetTransform()))
      found.push_back(orderedPair(*querySelf, o));
    return true;
  }

  static Pair orderedPair(Collider2D::Fixture& x, Collider2D::Fixture& y) {
    Side sx = sideOf(x, x.collider->serial_), sy = sideOf(y, y.collider->serial_);
    if (sy.serial < sx.serial || (sy.serial == sx.serial && sy.id < sx.id)) std::swap(sx, sy);
    return {sx, sy, false};
  }

  // --- bodies -------------------------------------------------------------------------------

  void log(const std::string& line) { scene.engine().log().write(line); }

  // Whether a place can go to Box2D. One that cannot is held back (the body stays where it was),
  // with one log line until the place is good again.
  bool placeable(Rigidbody2D::Body& b, Vec3 p, float degrees) {
    const bool good = within(Vec2{p.x, p.y}, kFarthest) && std::isfinite(degrees);
    if (!good && !b.placeRefused)
      log("Rigidbody2D on '" + b.object->name() + "': position (" + number(p.x) + ", " + number(p.y) +
          ") or rotation " + number(degrees) + " is beyond the physics world; the body stays where it was");
    b.placeRefused = !good;
    return good;
  }
  bool speedable(Rigidbody2D::Body& b, Vec2 v) {
    const bool good = within(v, kFastest);
    if (!good && !b.speedRefused)
      log("Rigidbody2D on '" + b.object->name() + "': velocity (" + number(v.x) + ", " + number(v.y) +
          ") is beyond the physics world; the body keeps its speed");
    b.speedRefused = !good;
    return good;
  }

  Rigidbody2D::Body& createBody(GameObject& object, Rigidbody2D* rb) {
    Transform& t = object.transform();
    Vec3 p = t.position();
    float r = t.rotation();
    Rigidbody2D::Body* b = nullptr;
    // A kept record goes back in creation order's last place, as a new one would.
    auto kept = std::find_if(spareBodies.begin(), spareBodies.end(),
                             [&](const auto& spare) { return spare->object == &object && spare->rb == rb; });
    if (kept != spareBodies.end()) {
      bodies.push_back(std::move(*kept));
      spareBodies.erase(kept);
      b = bodies.back().get();
    } else {
      auto owned = std::make_unique<Rigidbody2D::Body>();
      owned->rb = rb;
      owned->object = &object;
      owned->fixtures.reserve(2);
      bodies.push_back(std::move(owned));
      b = bodies.back().get();
    }
    b2BodyDef def;
    def.type = rb ? toB2(rb->type_) : b2_staticBody;
    def.position = {p.x, p.y};
    def.angle = r * kDegToRad;
    if (rb) {
      def.fixedRotation = rb->freezeRotation_;
      def.gravityScale = rb->gravityScale_;
      if (rb->type_ != BodyType::Static) def.linearVelocity = toB2(rb->velocity_);
    }
    // A record taken again is held back as a new one is: a place or speed Box2D cannot take is
    // reported again.
    b->placeRefused = b->speedRefused = false;
    if (!placeable(*b, p, r)) {
      def.position = {0, 0};
      def.angle = 0;
    }
    if (!speedable(*b, {def.linearVelocity.x, def.linearVelocity.y})) def.linearVelocity = {0, 0};
    // Box2D's own allocator takes the body back and hands it out again without the heap.
    touched = true;
    b->body = world.CreateBody(&def);
    b->body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(b);
    b->enabled = true;
    b->lineage.forget();
    b->tfPosition = {p.x, p.y};
    b->tfRotation = r;
    b->b2Position = b->body->GetPosition();
    b->b2Angle = b->body->GetAngle();
    return *b;
  }

  // A body that leaves the world goes from Box2D, so that its step never walks past it; the
  // record is kept for its object's next activation, since pooled hazards come back all the time.
  void destroyBody(Rigidbody2D::Body& b) {
    touched = true;
    for (auto& j : joints)
      if (j->joint && (j->joint->GetBodyA() == b.body || j->joint->GetBodyB() == b.body)) {
        world.DestroyJoint(j->joint);
        j->joint = nullptr;
      }
    world.DestroyBody(b.body);
    b.body = nullptr;
    b.enabled = false;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& owned) { return owned.get() == &b; });
    spareBodies.push_back(std::move(*it));
    bodies.erase(it);
  }

  // Box2D gives a body the mass of its shapes; the game asks for a mass of its own.
  void applyMass(Rigidbody2D::Body& b) {
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    touched = true;
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
    float ratio = md.mass > 0 ? b.rb->mass_ / md.mass : 1;
    md.mass = b.rb->mass_;
    md.I *= ratio;
    b.body->SetMassData(&md);
  }

  static Rigidbody2D* nearestBody(GameObject& from) {
    for (GameObject* o = &from; o; o = o->parent())
      if (Rigidbody2D* rb = o->get<Rigidbody2D>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
  }

  Rigidbody2D::Body& ensureBody(Rigidbody2D& rb) {
    if (rb.body_) return *rb.body_;
    Rigidbody2D::Body& b = createBody(rb.gameObject(), &rb);
    rb.body_ = &b;
    adoptColliders(rb, rb.gameObject());
    applyMass(b);
    return b;
  }

  // Colliders below a body that has just come alive move onto it.
  void adoptColliders(Rigidbody2D& rb, GameObject& object) {
    for (const auto& c : object.components())
      if (auto* collider = dynamic_cast<Collider2D*>(c.get());
          collider && collider->fixture_ && collider->isActiveAndEnabled() && collider->fixture_->body != rb.body_ &&
          nearestBody(object) == &rb)
        moveFixture(*collider->fixture_, *rb.body_);
    for (GameObject* child : object.children()) adoptColliders(rb, *child);
  }

  // The body a collider belongs to now: its nearest active body, or its object's static body.
  Rigidbody2D::Body& targetBody(Collider2D& c) {
    if (Rigidbody2D* rb = nearestBody(c.gameObject())) return ensureBody(*rb);
    for (auto& b : bodies)
      if (b->enabled && !b->rb && b->object == &c.gameObject()) return *b;
    return createBody(c.gameObject(), nullptr);
  }

  void detach(Collider2D::Fixture& f) {
    if (!f.body) return;
    f.pending = false;
    f.lineage.forget();
    Rigidbody2D::Body& b = *f.body;
    destroyParts(f);
    f.body = nullptr;
    std::erase(b.fixtures, &f);
    if (!b.rb && b.fixtures.empty())
      destroyBody(b);
    else
      applyMass(b);
  }

  void moveFixture(Collider2D::Fixture& f, Rigidbody2D::Body& to) {
    if (f.body == &to) return;
    rebuilding = f.id;
    detach(f);
    rebuilding = 0;
    f.body = &to;
    to.fixtures.push_back(&f);
    buildParts(f);
  }

  void removeBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    Rigidbody2D::Body& b = *rb.body_;
    b2Vec2 v = b.body->GetLinearVelocity();
    rb.velocity_ = {v.x, v.y};
    // Colliders that stay in the world fall to the next body up, or to their own static one.
    held.assign(b.fixtures.begin(), b.fixtures.end());
    for (Collider2D::Fixture* f : held) {
      if (f->collider->isActiveAndEnabled()) {
        moveFixture(*f, targetBody(*f->collider));
      } else {
        detach(*f);  // on its way out: its own hook drops it
      }
    }
    rb.body_ = nullptr;
    destroyBody(b);
  }

  // --- collider shapes --------------------------------------------------------------------------

  // Writes down what the shape in body space depends on: the offset, the collider's scale and
  // the local placements from its object up to its body's object, so that a change shows by
  // exact comparison however the body moves. False when the object is no longer below that one.
  static bool placementKey(const Collider2D::Fixture& f, std::vector<float>& key) {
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

  static std::uint64_t offsetBits(const Collider2D& c) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(c.offset.x)} << 32 | std::bit_cast<std::uint32_t>(c.offset.y);
  }
  // Writes down what `f.placement` has just been worked out from.
  static void noteLineage(Collider2D::Fixture& f) {
    f.lineage.take(f.collider->gameObject());
    f.offsetBits = offsetBits(*f.collider);
  }

  void destroyParts(Collider2D::Fixture& f) {
    touched = touched || !f.parts.empty();
    for (b2Fixture* part : f.parts) f.body->body->DestroyFixture(part);
    f.parts.clear();
  }

  // A shape the game gave wrongly is reported; one that only the object's scale flattens is not.
  // The message is made only when there is something to report.
  bool shapeValid(Collider2D& c) {
    auto leftOut = [&](const std::string& why) {
      log(std::string(shapeName(c.shape())) + " on '" + c.gameObject().name() + "': " + why +
          "; the collider is left out");
      return false;
    };
    const std::size_t n = c.pointCount();
    switch (c.shape()) {
      case Collider2D::Shape::Circle:
        if (!(c.radius() > 0)) return leftOut("radius " + number(c.radius()) + " is not positive");
        return true;
      case Collider2D::Shape::Box:
      case Collider2D::Shape::Polygon: {
        if (n < 3 || n > b2_maxPolygonVertices) return leftOut("has " + pointCount(n) + " where 3 to 8 are needed");
        Outline local;
        for (std::size_t i = 0; i < n; ++i) local.push(c.localPoint(i));
        if (!(hullArea(weld(local)) >= kMinArea)) return leftOut("the outline has no area");
        return true;
      }
      case Collider2D::Shape::Edge:
        if (n < 2) return leftOut("has " + pointCount(n) + " where at least 2 are needed");
        return true;
    }
    return false;
  }

  void addPart(Collider2D::Fixture& f, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1;
    def.friction = kFriction;
    def.isSensor = f.sensor;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&f);
    touched = true;
    f.parts.push_back(f.body->body->CreateFixture(&def));
  }

  void buildParts(Collider2D::Fixture& f) {
    Collider2D& c = *f.collider;
    f.pending = false;
    f.sensor = c.isTrigger;
    f.parent = c.gameObject().parent();
    f.lineage.forget();
    if (!placementKey(f, f.placement)) return;
    noteLineage(f);
    if (!shapeValid(c)) return;
    // On the body's own object the shape only scales; below it, it goes through the world.
    const Transform& t = c.transform();
    Vec3 scale = t.lossyScale();
    const bool own = &c.gameObject() == f.body->object;
    Vec3 origin{};
    float turn = 0;
    if (!own) {
      const Transform& bt = f.body->object->transform();
      origin = bt.position();
      turn = bt.rotation();
    }
    auto place = [&](Vec2 p) -> Vec2 {
      if (own) return {p.x * scale.x, p.y * scale.y};
      Vec3 w = t.localToWorld({p.x, p.y, 0});
      return rotate({w.x - origin.x, w.y - origin.y}, -turn);
    };
    const std::size_t n = c.pointCount();
    bool reachable = true;
    for (std::size_t i = 0; i < n; ++i) reachable = reachable && within(place(c.localPoint(i)), kLargestShape);
    if (!reachable || !within(c.radius() * std::max(std::fabs(scale.x), std::fabs(scale.y)), kLargestShape)) {
      log(std::string(shapeName(c.shape())) + " on '" + c.gameObject().name() +
          "': its outline reaches beyond the physics world (or is not a number); the collider is left out");
      return;
    }
    switch (c.shape()) {
      case Collider2D::Shape::Circle: {
        float r = c.radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
        if (!(r > 0)) break;
        b2CircleShape circle;
        circle.m_p = toB2(place(c.localPoint(0)));
        circle.m_radius = r;
        addPart(f, circle);
        break;
      }
      case Collider2D::Shape::Box:
      case Collider2D::Shape::Polygon: {
        Outline placed;
        for (std::size_t i = 0; i < n; ++i) placed.push(place(c.localPoint(i)));
        Outline welded = weld(placed);
        if (!(hullArea(welded) >= kMinArea)) break;
        b2Vec2 vertices[b2_maxPolygonVertices];
        for (std::size_t i = 0; i < welded.size; ++i) vertices[i] = toB2(welded.points[i]);
        b2PolygonShape polygon;
        polygon.Set(vertices, static_cast<int32>(welded.size));
        addPart(f, polygon);
        break;
      }
      case Collider2D::Shape::Edge: {
        Vec2 from = place(c.localPoint(0));
        for (std::size_t i = 0; i + 1 < n; ++i) {
          Vec2 to = place(c.localPoint(i + 1));
          Vec2 d = to - from;
          if (d.magnitude() >= b2_linearSlop) {
            b2EdgeShape edge;
            edge.SetTwoSided(toB2(from), toB2(to));
            addPart(f, edge);
          }
          from = to;
        }
        break;
      }
    }
    applyMass(*f.body);
  }

  void rebuild(Collider2D::Fixture& f) {
    rebuilding = f.id;
    destroyParts(f);
    rebuilding = 0;
    buildParts(f);
  }

  // --- joints -------------------------------------------------------------------------------

  void tryCreateJoint(DistanceJoint2D::Joint& j) {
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
    def.localAnchorA = toB2(c.anchor);
    def.localAnchorB = toB2(c.connectedAnchor);
    def.length = c.distance;
    def.minLength = c.maxDistanceOnly ? 0 : c.distance;
    def.maxLength = c.distance;
    touched = true;
    j.joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    j.connected = connected;
    j.distance = c.distance;
    j.maxDistanceOnly = c.maxDistanceOnly;
  }

  void syncJoint(DistanceJoint2D::Joint& j) {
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

  // --- the step -----------------------------------------------------------------------------

  // Transforms moved by game code since the last step move their bodies; shapes follow changes
  // of offset, scale, trigger flag and placement below the body.
  void syncToBodies() {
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
  bool syncFromBodies() {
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
      none =
          none && bits(p.x) == bits(b.b2Position.x) && bits(p.y) == bits(b.b2Position.y) && bits(a) == bits(b.b2Angle);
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
  bool restful(float seconds) const {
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

  void findTriggerPairs() {
    found.clear();
    for (auto& owned : fixtures) {
      Collider2D::Fixture& f = *owned;
      if (!f.body || !f.sensor) continue;
      querySelf = &f;
      for (b2Fixture* part : f.parts) {
        queryPart = part;
        b2AABB box;
        part->GetShape()->ComputeAABB(&box, f.body->body->GetTransform(), 0);
        world.QueryAABB(this, box);
      }
    }
    querySelf = nullptr;
    queryPart = nullptr;
    std::sort(found.begin(), found.end(), pairLess);
    found.erase(std::unique(found.begin(), found.end(), pairSame), found.end());

    // Old pairs not found again end; found pairs not there before begin.
    exits.clear();
    enters.clear();
    std::size_t i = 0, k = 0;
    while (i < pairs.size() || k < found.size()) {
      if (k == found.size() || (i < pairs.size() && pairLess(pairs[i], found[k]))) {
        exits.push_back(pairs[i++]);
      } else if (i == pairs.size() || pairLess(found[k], pairs[i])) {
        enters.push_back(k++);
      } else {
        found[k++].entered = pairs[i++].entered;
      }
    }
    pairs.swap(found);
  }

  // --- events -------------------------------------------------------------------------------

  static bool inWorld(const Side& s) { return s.collider->fixture_ && s.collider->fixture_->id == s.id; }

  // Tells every component of the collider's object and, when another, of its body's object.
  template <class Fn>
  static void tell(const Side& side, Fn fn) {
    GameObject* object = &side.collider->gameObject();
    tellObject(object, fn);
    if (side.owner && side.owner != object) tellObject(side.owner, fn);
  }

  template <class Fn>
  static void tellObject(GameObject* object, Fn& fn) {
    const auto& components = object->components();
    // Hooks may add components, or switch the object off; walk by index and look again each time.
    for (std::size_t i = 0; i < components.size(); ++i) {
      if (object->destroyed() || !object->activeInHierarchy()) return;
      fn(*components[i]);
    }
  }

  static Side current(const Side& s) {
    Side now = s;
    Collider2D::Fixture* f = s.collider->fixture_;
    now.owner = f->body ? f->body->object : nullptr;
    return now;
  }

  void deliver() {
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      Pair p = contacts[i];
      if (!inWorld(p.a) || !inWorld(p.b)) continue;
      p.a = current(p.a);
      p.b = current(p.b);
      Contact forA{&p.b.collider->gameObject(), p.b.collider, p.a.collider};
      Contact forB{&p.a.collider->gameObject(), p.a.collider, p.b.collider};
      tell(p.a, [&](Component& c) { c.onContactBegin(forA); });
      tell(p.b, [&](Component& c) { c.onContactBegin(forB); });
    }
    contacts.clear();
    for (std::size_t i = 0; i < exits.size(); ++i) {
      Pair p = exits[i];
      if (!p.entered) continue;
      tell(p.a, [&](Component& c) { c.onTriggerExit(*p.b.collider); });
      tell(p.b, [&](Component& c) { c.onTriggerExit(*p.a.collider); });
    }
    exits.clear();
    for (std::size_t i = 0; i < enters.size(); ++i) {
      Pair& stored = pairs[enters[i]];
      if (!inWorld(stored.a) || !inWorld(stored.b)) continue;
      stored.entered = true;
      Pair p = stored;
      tell(p.a, [&](Component& c) { c.onTriggerEnter(*p.b.collider); });
      tell(p.b, [&](Component& c) { c.onTriggerEnter(*p.a.collider); });
    }
    enters.clear();
  }

  void dropLingering() {
    std::erase_if(touching, [](const Touching& t) { return t.touch.count == 0; });
  }
};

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
  w.world.Step(seconds, kVelocityIterations, kPositionIterations);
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
    fresh->placement.reserve(kPlacementRoom);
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
