#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/presentation/Sprite.h"

namespace deepfall::art {

// The game's look, shared by every picture: flat colours with one shadow tone and one light tone,
// a dark ink outline, a few colours per biome. Shapes are signed distances in pixels (negative
// inside), so that every edge is smoothed over one pixel whatever its size.

// A colour with straight alpha, 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba rgb(int r, int g, int b, float a = 1) {
  return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, a};
}
constexpr Rgba kNone{};
constexpr Rgba kWhite = rgb(255, 255, 255);
// The outline of everything, the same deep violet as the menu's.
constexpr Rgba kInk = rgb(22, 18, 34);
constexpr float kPi = 3.14159265f;

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smooth(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline Rgba mix(Rgba a, Rgba b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba alpha(Rgba c, float a) { return {c.r, c.g, c.b, c.a * clamp01(a)}; }
// `top` painted over `below`, by its alpha.
inline Rgba over(Rgba top, Rgba below) {
  // Most paint is opaque or clear, and needs no blending.
  if (top.a >= 1) return top;
  if (top.a <= 0) return below;
  float a = top.a + below.a * (1 - top.a);
  if (a <= 0) return kNone;
  auto channel = [&](float t, float b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
  return {channel(top.r, below.r), channel(top.g, below.g), channel(top.b, below.b), a};
}
// The sprite's pixel format, 0xRRGGBBAA.
inline std::uint32_t pack(Rgba c) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(clamp01(v) * 255 + 0.5f); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// The angle of (x, y) from the x axis, -pi..pi, as std::atan2 gives it to within 1e-5: rounded
// shapes ask for it at every pixel, several times, and need no more.
inline float angle(float y, float x) {
  float ax = std::abs(x), ay = std::abs(y), hi = std::max(ax, ay);
  if (hi == 0) return 0;
  float z = std::min(ax, ay) / hi, z2 = z * z;
  float a = z * (0.99997726f +
                 z2 * (-0.33262347f + z2 * (0.19354346f + z2 * (-0.11643287f + z2 * (0.05265332f - z2 * 0.0117212f)))));
  if (ay > ax) a = kPi / 2 - a;
  if (x < 0) a = kPi - a;
  return y < 0 ? -a : a;
}

// Signed distances, pixels.
inline float mag(float x, float y) { return std::sqrt(x * x + y * y); }
inline float circle(float x, float y, float cx, float cy, float r) { return mag(x - cx, y - cy) - r; }
// Close enough to an ellipse's distance for edges and outlines of moderate stretch.
inline float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  float k = mag(dx, dy);
  return (k - 1) * std::min(rx, ry) * (k < 1 ? 1.0f : std::max(1.0f, k * 0.5f + 0.5f));
}
inline float box(float x, float y, float cx, float cy, float hw, float hh, float r = 0) {
  float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
  return mag(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
inline float segment(float x, float y, float ax, float ay, float bx, float by, float r) {
  float vx = bx - ax, vy = by - ay;
  float t = clamp01(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy));
  return mag(x - ax - t * vx, y - ay - t * vy) - r;
}
// Inside when inside all three edges of the triangle; the distance is exact enough near its edges.
inline float triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  auto edge = [&](float px, float py, float qx, float qy) {
    float ex = qx - px, ey = qy - py, len = mag(ex, ey);
    return ((x - px) * ey - (y - py) * ex) / len;
  };
  float s = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1.0f : -1.0f;
  return std::max({s * edge(ax, ay, bx, by), s * edge(bx, by, cx, cy), s * edge(cx, cy, ax, ay)});
}
// A soft union: shapes melt into each other over `k` pixels, like clay.
inline float blend(float a, float b, float k) {
  float h = clamp01(0.5f + 0.5f * (b - a) / k);
  return b + (a - b) * h - k * h * (1 - h);
}

// Value noise, 0..1, that repeats every `period` cells along y (and x), so that pictures tile.
inline float hash(int x, int y, int seed) {
  auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
           static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
inline float noise(float x, float y, int period, int seed) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  int x0 = ((ix % period) + period) % period, y0 = ((iy % period) + period) % period;
  int x1 = x0 + 1 == period ? 0 : x0 + 1, y1 = y0 + 1 == period ? 0 : y0 + 1;
  float a = hash(x0, y0, seed), b = hash(x1, y0, seed), c = hash(x0, y1, seed), d = hash(x1, y1, seed);
  float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

// noise() at every pixel of a picture whose column i samples x = xs[i] and row j samples y = ys[j],
// row by row. The backgrounds ask for several layers of noise at every pixel: here the lattice's
// values are worked out once each, and each column's and row's cell and weight once, which gives
// the same values for a fraction of the work.
inline std::vector<float> noiseGrid(const std::vector<float>& xs, const std::vector<float>& ys, int period, int seed) {
  const auto p = static_cast<std::size_t>(period);
  std::vector<float> lattice(p * p);
  for (int y = 0; y < period; ++y)
    for (int x = 0; x < period; ++x)
      lattice[static_cast<std::size_t>(y) * p + static_cast<std::size_t>(x)] = hash(x, y, seed);
  struct Cell {
    std::size_t i0, i1;
    float f;
  };
  auto cell = [period](float v) {
    int i = static_cast<int>(std::floor(v));
    float f = v - static_cast<float>(i);
    int i0 = ((i % period) + period) % period;
    return Cell{static_cast<std::size_t>(i0), static_cast<std::size_t>(i0 + 1 == period ? 0 : i0 + 1),
                f * f * (3 - 2 * f)};
  };
  std::vector<Cell> cols;
  cols.reserve(xs.size());
  for (float x : xs) cols.push_back(cell(x));
  std::vector<float> out;
  out.reserve(xs.size() * ys.size());
  for (float y : ys) {
    Cell r = cell(y);
    const float* top = &lattice[r.i0 * p];
    const float* bottom = &lattice[r.i1 * p];
    for (const Cell& c : cols) {
      float t = top[c.i0] + (top[c.i1] - top[c.i0]) * c.f;
      float b = bottom[c.i0] + (bottom[c.i1] - bottom[c.i0]) * c.f;
      out.push_back(t + (b - t) * r.f);
    }
  }
  return out;
}

// A picture being painted, layer over layer. Shapes are laid out on a grid of w() x h() steps; the
// picture has `scale` pixels a step (1 for the game's sprites), so one drawing paints sharp at any
// size (the game's icon).
class Canvas {
 public:
  Canvas(int w, int h) : Canvas(w, h, 1) {}
  Canvas(int w, int h, float scale)
      : w_(static_cast<int>(std::lround(static_cast<float>(w) * scale))),
        h_(static_cast<int>(std::lround(static_cast<float>(h) * scale))),
        scale_(scale),
        step_(1 / scale),
        px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_)) {}
  // Pixels.
  int width() const { return w_; }
  int height() const { return h_; }
  // Grid steps.
  float w() const { return static_cast<float>(w_) * step_; }
  float h() const { return static_cast<float>(h_) * step_; }

  // `c` over the pixel, by its alpha.
  void over(int x, int y, Rgba c) {
    if (c.a <= 0) return;
    Rgba& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
    d = art::over(c, d);
  }
  Rgba get(int x, int y) const {
    return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
  }
  void set(int x, int y, Rgba c) {
    px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)] = c;
  }

  // Every pixel from colour(x, y) at its centre, replacing what was there.
  template <class Colour>
  void paintAll(const Colour& colour) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        set(x, y, colour((static_cast<float>(x) + 0.5f) * step_, (static_cast<float>(y) + 0.5f) * step_));
  }

  // Every pixel from the average of samples x samples points of colour(x, y) spread evenly over
  // it, replacing what was there: for pictures drawn with hard edges rather than distances. The
  // points count by their alpha, so that a clear one does not darken an edge. Only pixels near an
  // edge need the points: a pixel whose centre matches its neighbours' takes its centre's colour.
  template <class Colour>
  void paintSampled(int samples, const Colour& colour) {
    paintAll(colour);
    if (samples <= 1) return;
    const std::vector<Rgba> centres = px_;
    auto differs = [](Rgba a, Rgba b) {
      constexpr float kEdge = 2.0f / 255;
      return std::abs(a.r - b.r) > kEdge || std::abs(a.g - b.g) > kEdge || std::abs(a.b - b.b) > kEdge ||
             std::abs(a.a - b.a) > kEdge;
    };
    const float n = static_cast<float>(samples);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Rgba centre =
            centres[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
        bool edge = false;
        for (int ny = std::max(0, y - 1); ny <= std::min(h_ - 1, y + 1) && !edge; ++ny)
          for (int nx = std::max(0, x - 1); nx <= std::min(w_ - 1, x + 1) && !edge; ++nx)
            edge = differs(
                centre,
                centres[static_cast<std::size_t>(ny) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(nx)]);
        if (!edge) continue;
        Rgba sum;
        for (int sy = 0; sy < samples; ++sy)
          for (int sx = 0; sx < samples; ++sx) {
            Rgba c = colour((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / n) * step_,
                            (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / n) * step_);
            sum.r += c.r * c.a;
            sum.g += c.g * c.a;
            sum.b += c.b * c.a;
            sum.a += c.a;
          }
        set(x, y, sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (n * n)} : kNone);
      }
  }

  // A shape: `sdf(x, y)` its distance, `colour(x, y, d)` its paint, in grid steps; only pixels
  // within the bounding box (x0, y0)-(x1, y1) are looked at. Edges are smoothed over one pixel.
  template <class Sdf, class Colour>
  void fill(const Sdf& sdf, const Colour& colour, float x0, float y0, float x1, float y1) {
    int ax = std::max(0, static_cast<int>(x0 * scale_) - 1), ay = std::max(0, static_cast<int>(y0 * scale_) - 1);
    int bx = std::min(w_, static_cast<int>(x1 * scale_) + 2), by = std::min(h_, static_cast<int>(y1 * scale_) + 2);
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) {
        float fx = (static_cast<float>(x) + 0.5f) * step_, fy = (static_cast<float>(y) + 0.5f) * step_;
        float d = sdf(fx, fy);
        float pixels = d * scale_;
        if (pixels >= 0.5f) continue;
        Rgba c = colour(fx, fy, d);
        over(x, y, alpha(c, 0.5f - pixels));
      }
  }
  template <class Sdf, class Colour>
  void fill(const Sdf& sdf, const Colour& colour) {
    fill(sdf, colour, 0, 0, w(), h());
  }

  // The cartoon shape: `colour` inside an ink outline `ink` steps wide.
  template <class Sdf, class Colour>
  void inked(const Sdf& sdf, const Colour& colour, float ink, float x0, float y0, float x1, float y1) {
    fill(
        sdf,
        [&](float x, float y, float d) {
          // The outline's inner edge is smoothed over one pixel too.
          return d * scale_ > -ink * scale_ - 0.5f ? mix(colour(x, y, d), kInk, 0.5f + d * scale_ + ink * scale_)
                                                   : colour(x, y, d);
        },
        x0, y0, x1, y1);
  }
  template <class Sdf, class Colour>
  void inked(const Sdf& sdf, const Colour& colour, float ink) {
    inked(sdf, colour, ink, 0, 0, w(), h());
  }

  df::Sprite sprite(std::string name, float pixelsPerUnit) const {
    df::Sprite s;
    s.name = std::move(name);
    s.width = w_;
    s.height = h_;
    s.pixelsPerUnit = pixelsPerUnit * scale_;
    s.pixels.resize(px_.size());
    std::transform(px_.begin(), px_.end(), s.pixels.begin(), pack);
    return s;
  }

 private:
  int w_, h_;
  float scale_, step_;
  std::vector<Rgba> px_;
};

// The shared flat shading of a shape: its base colour, a shadow tone on the side away from the
// light (which comes from the top left), and a thin light rim on the lit side.
template <class Sdf>
Rgba toon(const Sdf& sdf, float x, float y, Rgba base, Rgba shadow, Rgba light, float depth) {
  float lit = smooth(-0.7f, 0.7f, sdf(x + depth, y + depth));
  Rgba c = mix(base, shadow, lit);
  float rim = smooth(-0.7f, 0.7f, sdf(x - depth * 0.45f, y - depth * 0.45f));
  return mix(c, light, rim * (1 - lit) * 0.85f);
}

}  // namespace deepfall::art

namespace df {
class Resources;
}

namespace deepfall {

// The picture groups; each registers its sprites under their resource names.
void registerCharacterSprites(df::Resources& res);
void registerHazardSprites(df::Resources& res);
void registerScenerySprites(df::Resources& res);
void registerInterfaceSprites(df::Resources& res);

// The creature smiling, body and face in one picture of 128 x `scale` pixels a side.
df::Sprite characterPortrait(float scale);

}  // namespace deepfall
