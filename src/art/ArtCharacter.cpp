// The falling creature: a round, pale little imp with stubby horns, its arms thrown up by the fall.
// The body and its face are separate pictures: the face lies over the body at 0.8 of its size,
// 0.05 units higher, so the faces are drawn in the body's own pixels and scaled into place.

#include <cmath>

#include "art/ArtCanvas.h"
#include "platform/services/Resources.h"

namespace deepfall {

namespace {

using namespace art;

constexpr int kSize = 128;  // one unit
const Rgba kSkin = rgb(236, 230, 248), kSkinShadow = rgb(178, 166, 220), kSkinLight = kWhite;
const Rgba kHorn = rgb(132, 96, 190), kHornShadow = rgb(88, 60, 140);
const Rgba kCheek = rgb(255, 132, 170, 0.55f);
const Rgba kTear = rgb(120, 200, 255);
// The body's centre, pixels.
constexpr float kCx = 64, kCy = 70;

float bodyShape(float x, float y) { return ellipse(x, y, kCx, kCy, 45, 41); }

void paintBody(Canvas& c) {
  auto skin = [](auto sdf) {
    return [sdf](float x, float y, float) { return toon(sdf, x, y, kSkin, kSkinShadow, kSkinLight, 7); };
  };
  // Arms thrown up, and the feet dangling: behind the body, each with its own outline.
  for (float side : {-1.0f, 1.0f}) {
    // Each part's box is its own bounds: only those pixels are looked at.
    auto arm = [side](float x, float y) {
      return segment(x, y, kCx + side * 34, kCy - 4, kCx + side * 52, kCy - 30, 8.5f);
    };
    c.inked(arm, skin(arm), 3.5f, kCx + side * 43 - 20, kCy - 41, kCx + side * 43 + 20, kCy + 7);
    auto foot = [side](float x, float y) { return ellipse(x, y, kCx + side * 17, kCy + 42, 11, 8); };
    c.inked(foot, skin(foot), 3.5f, kCx + side * 17 - 14, kCy + 32, kCx + side * 17 + 14, kCy + 52);
    auto horn = [side](float x, float y) {
      return blend(triangle(x, y, kCx + side * 12, kCy - 30, kCx + side * 34, kCy - 26, kCx + side * 30, kCy - 62),
                   circle(x, y, kCx + side * 30, kCy - 58, 3), 3);
    };
    c.inked(
        horn, [horn](float x, float y, float) { return toon(horn, x, y, kHorn, kHornShadow, kHorn, 4); }, 3.5f,
        kCx + side * 23 - 14, kCy - 64, kCx + side * 23 + 14, kCy - 24);
  }
  c.inked(bodyShape, skin(bodyShape), 4);
  // A lighter belly and a gloss spot give it volume.
  c.fill([](float x, float y) { return ellipse(x, y, kCx + 2, kCy + 20, 22, 14); },
         [](float, float, float) { return alpha(kWhite, 0.35f); }, kCx - 23, kCy + 4, kCx + 27, kCy + 36);
  c.fill([](float x, float y) { return ellipse(x, y, kCx - 24, kCy - 22, 7, 4.5f); },
         [](float, float, float) { return alpha(kWhite, 0.8f); }, kCx - 34, kCy - 29, kCx - 14, kCy - 15);
}

df::Sprite body() {
  Canvas c(kSize, kSize);
  paintBody(c);
  return c.sprite("grimletBody", kSize);
}

// A face: `features(c)` paints in body pixels, which are then turned into the face picture's.
template <class Features>
df::Sprite face(std::string name, const Features& features) {
  Canvas body(kSize, kSize);
  features(body);
  // Resample the body-pixel drawing into the face picture: face = body / 0.8 around the centre, 0.05 units lower.
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float bx = 64 + (static_cast<float>(x) + 0.5f - 64) * 0.8f - 0.5f;
      float by = 64 + (static_cast<float>(y) + 0.5f - 64) * 0.8f - 6.4f - 0.5f;
      int ix = static_cast<int>(std::floor(bx)), iy = static_cast<int>(std::floor(by));
      float fx = bx - static_cast<float>(ix), fy = by - static_cast<float>(iy);
      auto at = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= kSize || py >= kSize) return kNone;
        Rgba p = body.get(px, py);
        return Rgba{p.r * p.a, p.g * p.a, p.b * p.a, p.a};  // premultiplied, so that edges do not darken
      };
      auto lerp4 = [](Rgba a, Rgba b, float t) {
        return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
      };
      Rgba p = lerp4(lerp4(at(ix, iy), at(ix + 1, iy), fx), lerp4(at(ix, iy + 1), at(ix + 1, iy + 1), fx), fy);
      if (p.a > 0) c.set(x, y, {p.r / p.a, p.g / p.a, p.b / p.a, p.a});
    }
  return c.sprite(std::move(name), kSize);
}

auto solidInk(Rgba colour = kInk) {
  return [colour](float, float, float) { return colour; };
}

// The features are small: each is painted within a box around (cx, cy), `rx` by `ry` each way.
template <class Sdf, class Colour>
void part(Canvas& c, const Sdf& sdf, const Colour& colour, float cx, float cy, float rx, float ry) {
  c.fill(sdf, colour, cx - rx, cy - ry, cx + rx, cy + ry);
}
template <class Sdf, class Colour>
void inkedPart(Canvas& c, const Sdf& sdf, const Colour& colour, float ink, float cx, float cy, float rx, float ry) {
  c.inked(sdf, colour, ink, cx - rx, cy - ry, cx + rx, cy + ry);
}

void cheeks(Canvas& c) {
  for (float side : {-1.0f, 1.0f})
    part(
        c, [side](float x, float y) { return ellipse(x, y, kCx + side * 26, kCy + 8, 7.5f, 4.5f); }, solidInk(kCheek),
        kCx + side * 26, kCy + 8, 11, 8);
}

void eye(Canvas& c, float cx, float cy, float rx, float ry) {
  part(
      c, [=](float x, float y) { return ellipse(x, y, cx, cy, rx, ry); }, solidInk(), cx, cy, rx * 1.6f + 2,
      ry * 1.6f + 2);
  part(
      c, [=](float x, float y) { return circle(x, y, cx - rx * 0.3f, cy - ry * 0.35f, rx * 0.42f); }, solidInk(kWhite),
      cx, cy, rx + 2, ry + 2);
}

void smile(Canvas& c) {
  cheeks(c);
  eye(c, kCx - 13, kCy - 8, 6, 8.5f);
  eye(c, kCx + 13, kCy - 8, 6, 8.5f);
  part(
      c,
      [](float x, float y) {
        float arc = std::abs(circle(x, y, kCx, kCy - 2, 9)) - 2.2f;
        return y < kCy + 2 ? std::max(arc, kCy + 2 - y) : arc;
      },
      solidInk(), kCx, kCy - 2, 14, 14);
}

void scared(Canvas& c) {
  // Wide white eyes with tiny pupils, worried brows, a round open mouth and a drop of sweat.
  for (float side : {-1.0f, 1.0f}) {
    float ex = kCx + side * 14, ey = kCy - 8;
    inkedPart(
        c, [=](float x, float y) { return ellipse(x, y, ex, ey, 9, 11); }, solidInk(kWhite), 2.5f, ex, ey, 12, 14);
    part(
        c, [=](float x, float y) { return circle(x, y, ex - side * 1.5f, ey + 2, 3.2f); }, solidInk(), ex, ey + 2, 7,
        6);
    part(
        c, [=](float x, float y) { return segment(x, y, ex - side * 8, ey - 17, ex + side * 6, ey - 22, 1.8f); },
        solidInk(), ex - side, ey - 19.5f, 11, 7);
  }
  inkedPart(
      c, [](float x, float y) { return ellipse(x, y, kCx, kCy + 14, 6, 7.5f); }, solidInk(rgb(120, 40, 70)), 2.5f, kCx,
      kCy + 14, 9, 11);
  auto drop = [](float x, float y) {
    return blend(circle(x, y, kCx + 36, kCy - 18, 4.5f),
                 triangle(x, y, kCx + 32, kCy - 17, kCx + 40, kCy - 17, kCx + 36, kCy - 30), 1.5f);
  };
  inkedPart(c, drop, solidInk(kTear), 1.8f, kCx + 36, kCy - 22, 8, 12);
}

void dead(Canvas& c) {
  // Crossed-out eyes and a wobbly mouth with the tongue out.
  for (float side : {-1.0f, 1.0f}) {
    float ex = kCx + side * 14, ey = kCy - 8;
    part(
        c,
        [=](float x, float y) {
          return std::min(segment(x, y, ex - 6, ey - 6, ex + 6, ey + 6, 2.2f),
                          segment(x, y, ex - 6, ey + 6, ex + 6, ey - 6, 2.2f));
        },
        solidInk(), ex, ey, 10, 10);
  }
  inkedPart(
      c, [](float x, float y) { return ellipse(x, y, kCx + 5, kCy + 16, 4.5f, 6); }, solidInk(rgb(240, 110, 140)), 2,
      kCx + 5, kCy + 16, 8, 9);
  // The mouth's distance jumps where it ends, at 11 pixels either side: its box reaches past that.
  part(
      c,
      [](float x, float y) {
        return std::abs(y - (kCy + 11 + 2.2f * std::sin((x - kCx) * 0.45f))) - 1.8f +
               (std::abs(x - kCx) > 11 ? 9.0f : 0.0f);
      },
      solidInk(), kCx, kCy + 11, 15, 7);
}

// The dash: the body stretched flat, horns and arms swept back, one determined eye looking ahead,
// and streaks left behind. Facing right.
df::Sprite side() {
  Canvas c(192, 96);
  const float cx = 108, cy = 50;
  auto shape = [=](float x, float y) { return ellipse(x, y, cx, cy, 54, 33); };
  auto skin = [](auto sdf) {
    return [sdf](float x, float y, float) { return toon(sdf, x, y, kSkin, kSkinShadow, kSkinLight, 6); };
  };
  for (int i = 0; i < 3; ++i) {
    float ly = cy - 16 + static_cast<float>(i) * 16, len = i == 1 ? 58.0f : 40.0f;
    c.fill([=](float x, float y) { return segment(x, y, cx - 50 - len, ly, cx - 52, ly, 2.5f); },
           [=](float x, float, float) { return alpha(kWhite, 0.85f * smooth(cx - 50 - len, cx - 52, x)); },
           cx - 54 - len, ly - 4, cx - 48, ly + 4);
  }
  auto horn = [=](float x, float y) {
    return blend(triangle(x, y, cx - 8, cy - 26, cx + 14, cy - 30, cx - 40, cy - 42),
                 circle(x, y, cx - 38, cy - 41, 2.5f), 3);
  };
  c.inked(
      horn, [horn](float x, float y, float) { return toon(horn, x, y, kHorn, kHornShadow, kHorn, 4); }, 3, cx - 46,
      cy - 48, cx + 18, cy - 22);
  auto arm = [=](float x, float y) { return segment(x, y, cx - 20, cy + 14, cx - 56, cy + 22, 7.5f); };
  c.inked(arm, skin(arm), 3, cx - 66, cy + 4, cx - 10, cy + 32);
  c.inked(shape, skin(shape), 3.5f);
  part(
      c, [=](float x, float y) { return ellipse(x, y, cx - 20, cy - 16, 10, 4); },
      [](float, float, float) { return alpha(kWhite, 0.7f); }, cx - 20, cy - 16, 14, 7);
  part(
      c, [=](float x, float y) { return ellipse(x, y, cx + 26, cy - 4, 6, 8); }, solidInk(), cx + 26, cy - 4, 9, 11);
  part(
      c, [=](float x, float y) { return circle(x, y, cx + 24, cy - 7, 2.5f); }, solidInk(kWhite), cx + 24, cy - 7, 5,
      5);
  part(
      c, [=](float x, float y) { return segment(x, y, cx + 16, cy - 16, cx + 34, cy - 12, 1.8f); }, solidInk(), cx + 25,
      cy - 14, 13, 6);
  part(
      c, [=](float x, float y) { return ellipse(x, y, cx + 18, cy + 8, 6, 3.5f); }, solidInk(kCheek), cx + 18, cy + 8,
      9, 6);
  part(
      c, [=](float x, float y) { return segment(x, y, cx + 30, cy + 12, cx + 42, cy + 10, 1.8f); }, solidInk(), cx + 36,
      cy + 11, 10, 5);
  return c.sprite("GRIMLET_SIDE_FINAL", 128);
}

}  // namespace

df::Sprite characterPortrait(float scale) {
  // The face's features are drawn in the body's own pixels, so they go straight onto it.
  Canvas c(kSize, kSize, scale);
  paintBody(c);
  smile(c);
  return c.sprite("grimletPortrait", kSize);
}

void registerCharacterSprites(df::Resources& res) {
  res.addSprite([=] { return body(); });
  res.addSprite([=] { return face("GRIMLET_FACE_SMILE", smile); });
  res.addSprite([=] { return face("GRIMLET_FACE_SCARED", scared); });
  res.addSprite([=] { return face("GRIMLET_FACE_DEAD", dead); });
  res.addSprite([=] { return side(); });
}

}  // namespace deepfall
