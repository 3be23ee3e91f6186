/*
 * Converts placements between an object's own, parent and world space by recursing up the parent
 * chain, one level per call. Nothing is cached, so a change to an ancestor shows in the next call.
 * Without a parent, parent space is world space.
 */
#include "platform/core/Transform.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace df {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Positive degrees turn x towards y: (1, 0) by 90 becomes about (0, 1).
Vec3 rotateZ(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// Level by level (scale, rotate, move at each parent), so that a parent's uneven scale acts on
// its children's placement as it does on its own shape, however the levels between are rotated.
Vec3 Transform::parentToWorld(Vec3 local) const {
  const GameObject* parent = owner_.parent();
  return parent ? parent->transform().localToWorld(local) : local;
}

Vec3 Transform::worldToParent(Vec3 world) const {
  const GameObject* parent = owner_.parent();
  return parent ? parent->transform().worldToLocal(world) : world;
}

Vec3 Transform::localToWorld(Vec3 point) const {
  Vec3 scaled{point.x * localScale.x, point.y * localScale.y, point.z * localScale.z};
  return parentToWorld(rotateZ(scaled, localRotation) + localPosition);
}

Vec3 Transform::worldToLocal(Vec3 world) const {
  // Undoes localToWorld in reverse order: ancestors first, then move, turn and scale.
  Vec3 v = rotateZ(worldToParent(world) - localPosition, -localRotation);
  const Vec3& s = localScale;
  // An axis scaled to 0 has no inverse, so it yields 0 instead of dividing by zero.
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

Vec3 Transform::position() const { return parentToWorld(localPosition); }
void Transform::setPosition(Vec3 world) { localPosition = worldToParent(world); }

float Transform::rotation() const {
  const GameObject* parent = owner_.parent();
  // A plain sum, never wrapped: 350 under a parent at 20 gives 370.
  return parent ? parent->transform().rotation() + localRotation : localRotation;
}
void Transform::setRotation(float worldDegrees) {
  const GameObject* parent = owner_.parent();
  localRotation = parent ? worldDegrees - parent->transform().rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
  const GameObject* parent = owner_.parent();
  if (!parent) return localScale;
  Vec3 p = parent->transform().lossyScale();
  // Rotation is left out: under a parent scaled (2, 1, 1), a child turned by 90 still reports 2
  // for x.
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

}  // namespace df
