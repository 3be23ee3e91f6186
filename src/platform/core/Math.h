/*
 * Small float value types whose arithmetic works component by component, and a clamped blend.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace df {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  // Exact comparison without tolerance: values that differ only by rounding are unequal, and a NaN
  // component makes a vector unequal even to itself.
  friend bool operator==(Vec2 a, Vec2 b) = default;
  // (3, 4) gives sqrt(9 + 16) = 5.
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

struct Color {
  // Defaults to opaque white, while the vectors default to zero.
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color a, Color b) = default;
};

// Linear interpolation with the factor clamped to 0..1: the game's blend.
inline float lerp(float from, float to, float f) { return from + (to - from) * std::clamp(f, 0.0f, 1.0f); }

}  // namespace df
