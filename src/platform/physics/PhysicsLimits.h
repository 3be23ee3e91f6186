#pragma once

#include <box2d/box2d.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody2D.h"

// What the physics bridge holds Box2D to, and the small conversions between the game's units
// (degrees, Vec2) and Box2D's (radians, b2Vec2).
namespace df::physics {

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

inline bool within(float v, float bound) { return std::fabs(v) <= bound; }
inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline bool within(Vec2 v, float bound) { return within(v.x, bound) && within(v.y, bound); }

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }

inline Vec2 rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline b2BodyType toB2(BodyType type) {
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

// A number as the bridge's log lines write it.
inline std::string number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace df::physics
