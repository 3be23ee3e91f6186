/*
 * Ties a collider to the scene's physics world: activation adds it, and deactivation and
 * destruction both remove it. Shapes supply local points one at a time; worldOutline() gathers
 * them and moves them into world space.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace df {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr int kCircleOutlinePoints = 16;
}  // namespace

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // Starts at the collider's own object. A disabled body is passed over, so the search goes on to
  // the parents.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (Rigidbody2D* rb = o->get<Rigidbody2D>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

std::vector<Vec2> Collider2D::worldOutline() const {
  const Transform& t = transform();
  Vec3 p = t.position();
  Vec3 s = t.lossyScale();
  float c = std::cos(t.rotation() * kDegToRad), sn = std::sin(t.rotation() * kDegToRad);
  auto toWorld = [&](Vec2 q) {
    // Scale comes before rotation, so it acts along the object's own axes. With scale (2, 1),
    // rotation 90 and position (5, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    q = {q.x * s.x, q.y * s.y};
    return Vec2{q.x * c - q.y * sn + p.x, q.x * sn + q.y * c + p.y};
  };
  std::vector<Vec2> points = localPoints();
  if (shape_ != Shape::Circle) {
    for (Vec2& q : points) q = toWorld(q);
    return points;
  }
  Vec2 centre = toWorld(points.at(0));
  // One factor for both axes keeps it a circle: radius 0.5 at scale (2, -3) gives 1.5.
  float r = radius() * std::max(std::fabs(s.x), std::fabs(s.y));
  std::vector<Vec2> outline;
  outline.reserve(kCircleOutlinePoints);
  for (int i = 0; i < kCircleOutlinePoints; ++i) {
    float a = 2 * 3.14159265358979323846f * static_cast<float>(i) / kCircleOutlinePoints;
    outline.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return outline;
}

void Collider2D::onActivate() { scene().physics().addCollider(*this); }
void Collider2D::onDeactivate() { scene().physics().removeCollider(*this); }
void Collider2D::onDestroy() { scene().physics().removeCollider(*this); }

void Collider2D::shapeChanged() {
  if (fixture_) scene().physics().rebuildCollider(*this);
}

std::vector<Vec2> Collider2D::localPoints() const {
  std::vector<Vec2> points(pointCount());
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = localPoint(i);
  return points;
}

Vec2 BoxCollider2D::localPoint(std::size_t index) const {
  float hx = size_.x / 2, hy = size_.y / 2;
  // Corners run anticlockwise from the lower left for a positive size, so neighbouring indices
  // share a side.
  switch (index) {
    case 0:
      return offset + Vec2{-hx, -hy};
    case 1:
      return offset + Vec2{hx, -hy};
    case 2:
      return offset + Vec2{hx, hy};
    default:
      return offset + Vec2{-hx, hy};
  }
}

}  // namespace df
