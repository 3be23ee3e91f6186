/*
 * Converts between an object's local values and world values by walking up its parents. Only local
 * values are set here; each world value is worked out anew on every call, with each parent asking
 * its own parent until one has none. A moved parent therefore carries its children along without
 * any update step.
 */
#include "platform/Transform.h"

#include <cmath>

#include "platform/GameObject.h"

namespace df {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Turns counter-clockwise with y up: 90 degrees takes (1, 0) to about (0, 1). z is kept.
Vec3 rotateZ(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// Scale, then rotation, then position: under a parent at (10, 0) with scale 2 turned 90 degrees,
// local (1, 0) becomes about (10, 2).
Vec3 Transform::parentToWorld(Vec3 local) const {
  const GameObject* parent = owner_.parent();
  if (!parent) return local;
  const Transform& p = parent->transform();
  Vec3 s = p.lossyScale();
  Vec3 scaled{local.x * s.x, local.y * s.y, local.z * s.z};
  return rotateZ(scaled, p.rotation()) + p.position();
}

// Undoes parentToWorld in reverse order. An axis with zero scale cannot be undone and yields 0
// instead of a division by zero.
Vec3 Transform::worldToParent(Vec3 world) const {
  const GameObject* parent = owner_.parent();
  if (!parent) return world;
  const Transform& p = parent->transform();
  Vec3 v = rotateZ(world - p.position(), -p.rotation());
  Vec3 s = p.lossyScale();
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

Vec3 Transform::position() const { return parentToWorld(localPosition); }
void Transform::setPosition(Vec3 world) { localPosition = worldToParent(world); }

float Transform::rotation() const {
  const GameObject* parent = owner_.parent();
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
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

}  // namespace df
