// The physics bridge's collider shapes: a shape the game gave wrongly is reported and left out,
// and a good one becomes Box2D fixtures ("parts") on its body, placed in the body's space.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/physics/PhysicsWorldImpl.h"

namespace df {

using physics::kLargestShape;
using physics::kMinArea;
using physics::number;
using physics::rotate;
using physics::toB2;
using physics::within;

namespace {

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, negative
// when it turns right, 0 when the three are in line. For (0,0), (1,0), (0,1) it gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The points of one polygon, at most as many as Box2D takes: building a collider needs no memory.
struct Outline {
  std::array<Vec2, b2_maxPolygonVertices> points{};
  std::size_t size = 0;
  Vec2* begin() { return points.data(); }
  Vec2* end() { return points.data() + size; }
  const Vec2* begin() const { return points.data(); }
  const Vec2* end() const { return points.data() + size; }
  // Does not check for room: callers must hold the count to b2_maxPolygonVertices first, as
  // shapeValid does.
  void push(Vec2 p) { points[size++] = p; }
};

// Drops points that Box2D would weld together, keeping the first of each cluster like Box2D does.
Outline weld(const Outline& points) {
  constexpr float kWeld = 0.5f * b2_linearSlop;
  Outline kept;
  for (Vec2 p : points) {
    bool unique = std::none_of(kept.begin(), kept.end(), [&](Vec2 q) {
      float dx = p.x - q.x, dy = p.y - q.y;
      // Compares squared distances, which spares a square root. Only points already kept count, so
      // the result can depend on the order of the points.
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
  // Holds both chains and the repeated first point, at most one more than the number of points.
  std::array<Vec2, 2 * b2_maxPolygonVertices> hull{};
  std::size_t k = 0;
  const std::size_t n = points.size;
  // Lower chain, left to right: a point is dropped when the next one makes no left turn there, so
  // points in line go too.
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points.points[i]) <= 0) --k;
    hull[k++] = points.points[i];
  }
  // Upper chain, from the second-last point back to the first. `lower` keeps it from popping the
  // finished lower chain, and ending on the first point closes the hull.
  for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points.points[i]) <= 0) --k;
    hull[k++] = points.points[i];
  }
  float area = 0;
  // Shoelace sum; the closed hull needs no wrap-around term. A unit square sums to 2, halved below
  // to 1.
  for (std::size_t i = 0; i + 1 < k; ++i) area += hull[i].x * hull[i + 1].y - hull[i + 1].x * hull[i].y;
  return std::fabs(area) * 0.5f;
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

// A collider without parts leaves `touched` alone, so a world at rest can stay so.
void PhysicsWorld::Impl::destroyParts(Collider2D::Fixture& f) {
  touched = touched || !f.parts.empty();
  for (b2Fixture* part : f.parts) f.body->body->DestroyFixture(part);
  f.parts.clear();
}

// A shape the game gave wrongly is reported; one that only the object's scale flattens is not.
// The message is made only when there is something to report.
bool PhysicsWorld::Impl::shapeValid(Collider2D& c) {
  auto leftOut = [&](const std::string& why) {
    log(std::string(shapeName(c.shape())) + " on '" + c.gameObject().name() + "': " + why +
        "; the collider is left out");
    return false;
  };
  const std::size_t n = c.pointCount();
  switch (c.shape()) {
    case Collider2D::Shape::Circle:
      // Written as a negation so that a radius that is not a number is refused as well.
      if (!(c.radius() > 0)) return leftOut("radius " + number(c.radius()) + " is not positive");
      return true;
    case Collider2D::Shape::Box:
    case Collider2D::Shape::Polygon: {
      // Must come before the copy below, which would overrun the outline with more points.
      if (n < 3 || n > b2_maxPolygonVertices) return leftOut("has " + pointCount(n) + " where 3 to 8 are needed");
      Outline local;
      for (std::size_t i = 0; i < n; ++i) local.push(c.localPoint(i));
      // Measured after welding, since Box2D would merge the same points, and before scaling, so
      // that only the game's own numbers are judged.
      if (!(hullArea(weld(local)) >= kMinArea)) return leftOut("the outline has no area");
      return true;
    }
    case Collider2D::Shape::Edge:
      if (n < 2) return leftOut("has " + pointCount(n) + " where at least 2 are needed");
      return true;
  }
  return false;
}

void PhysicsWorld::Impl::addPart(Collider2D::Fixture& f, const b2Shape& shape) {
  b2FixtureDef def;
  def.shape = &shape;
  def.density = 1;
  def.friction = physics::kFriction;
  def.isSensor = f.sensor;
  // Leads from a Box2D fixture back to its record, which must therefore keep its address while the
  // part exists.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&f);
  touched = true;
  // Box2D clones the shape, so callers can pass one from their stack.
  f.parts.push_back(f.body->body->CreateFixture(&def));
}

// Only adds parts, so old ones must be destroyed first. The flags and placement are noted before
// the shape is judged: a refused collider is not tried and reported again at every step, only
// after a change.
void PhysicsWorld::Impl::buildParts(Collider2D::Fixture& f) {
  Collider2D& c = *f.collider;
  f.pending = false;
  f.sensor = c.isTrigger;
  f.parent = c.gameObject().parent();
  f.lineage.forget();
  // The object is no longer below its body. With the lineage forgotten, the next syncToBodies
  // looks again and moves the collider to its proper body.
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
  // From the collider's space to the body's. Below the body's object the world point is taken
  // relative to the body and turned back: with the body at (10,5) turned 90 degrees, world point
  // (10,7) becomes (2,0). The body's scale stays in, as a b2Body has none.
  auto place = [&](Vec2 p) -> Vec2 {
    if (own) return {p.x * scale.x, p.y * scale.y};
    Vec3 w = t.localToWorld({p.x, p.y, 0});
    return rotate({w.x - origin.x, w.y - origin.y}, -turn);
  };
  const std::size_t n = c.pointCount();
  bool reachable = true;
  // A coordinate that is not a number fails `within` too, so none reaches Box2D.
  for (std::size_t i = 0; i < n; ++i) reachable = reachable && within(place(c.localPoint(i)), kLargestShape);
  if (!reachable || !within(c.radius() * std::max(std::fabs(scale.x), std::fabs(scale.y)), kLargestShape)) {
    log(std::string(shapeName(c.shape())) + " on '" + c.gameObject().name() +
        "': its outline reaches beyond the physics world (or is not a number); the collider is left out");
    return;
  }
  switch (c.shape()) {
    case Collider2D::Shape::Circle: {
      // A circle stays a circle under uneven scale by taking the larger axis, sign ignored: radius
      // 0.5 at scale (2,-3) gives 1.5.
      float r = c.radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
      // Flattened by a zero scale: no part and no message, but the mass below is still applied.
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
      // Welded again because scaling down can bring together points that were apart in shapeValid.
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
        // Box2D cannot use an edge of almost no length, so such a segment gets no fixture.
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
  // Comes after the last part because creating a fixture with density makes Box2D work out the
  // body's mass anew.
  applyMass(*f.body);
}

void PhysicsWorld::Impl::rebuild(Collider2D::Fixture& f) {
  // Set only while the old parts go, which is when Box2D ends their contacts; buildParts runs with
  // it cleared.
  rebuilding = f.id;
  destroyParts(f);
  rebuilding = 0;
  buildParts(f);
}

}  // namespace df
