// The interface: the power meter, the flash, the strike skull, the pause control, buttons and
// panels in the main menu's colours, the sound switches' icons, the hold control's arrows and
// the tutorial's hint plate.

#include <cmath>

#include "art/ArtCanvas.h"
#include "platform/services/Resources.h"

namespace deepfall {

namespace {

using namespace art;

const Rgba kBlue = rgb(84, 124, 190), kBlueDeep = rgb(48, 74, 140);
const Rgba kOrange = rgb(255, 184, 72), kOrangeDeep = rgb(232, 110, 40);

auto flat(Rgba c) {
  return [c](float, float, float) { return c; };
}

// The meter's fill: bright energy, lighter at the top, with a gloss stripe and notches.
df::Sprite powerFill() {
  Canvas c(32, 480);
  auto bar = [](float x, float y) { return box(x, y, 16, 240, 15, 239, 10); };
  c.inked(
      bar,
      [](float x, float y, float) {
        Rgba col = mix(rgb(150, 240, 255), rgb(40, 120, 230), y / 480);
        if (x > 7 && x < 12) col = mix(col, kWhite, 0.45f);
        if (std::fmod(y, 48) < 2.5f && y > 10 && y < 470) col = mix(col, kInk, 0.35f);
        return col;
      },
      2.5f);
  return c.sprite("powerBarFill", 32);
}

// The meter's frame, drawn over the fill: an outline and notch marks, clear inside.
df::Sprite powerFrame() {
  Canvas c(48, 496);
  auto ring = [](float x, float y) { return std::abs(box(x, y, 24, 248, 21, 245, 14)) - 3; };
  c.fill(ring, flat(kInk));
  c.fill([](float x, float y) { return std::abs(box(x, y, 24, 248, 21, 245, 14)) - 1; }, flat(rgb(200, 220, 255)));
  return c.sprite("powerBarFrame", 48);
}

df::Sprite powerGlow() {
  Canvas c(64, 256);
  c.fill([](float x, float y) { return box(x, y, 32, 128, 31, 127, 24); },
         [](float x, float y, float) {
           float d = -box(x, y, 32, 128, 31, 127, 24);
           return alpha(rgb(220, 250, 255), smooth(0, 20, d));
         });
  return c.sprite("powerBarGlow", 64);
}

df::Sprite skull() {
  Canvas c(128, 128);
  auto head = [](float x, float y) { return blend(circle(x, y, 64, 56, 44), box(x, y, 64, 96, 24, 18, 8), 8); };
  c.inked(
      head,
      [&](float x, float y, float) { return toon(head, x, y, rgb(244, 240, 228), rgb(196, 186, 170), kWhite, 8); }, 5);
  for (float side : {-1.0f, 1.0f}) {
    const float ex = 64 + side * 19;
    c.fill([=](float x, float y) { return ellipse(x, y, ex, 60, 12, 14); }, flat(kInk), ex - 15, 43, ex + 15, 77);
    c.fill([=](float x, float y) { return circle(x, y, ex, 62, 3.5f); }, flat(rgb(255, 80, 70)), ex - 6, 56, ex + 6,
           68);
  }
  c.fill([](float x, float y) { return triangle(x, y, 58, 86, 70, 86, 64, 76); }, flat(kInk), 54, 72, 74, 90);
  for (int i = 0; i < 3; ++i) {
    float tx = 52 + static_cast<float>(i) * 12;
    c.fill([=](float x, float y) { return segment(x, y, tx, 100, tx, 112, 1.8f); }, flat(kInk), tx - 4, 96, tx + 4,
           116);
  }
  return c.sprite("skull", 128);
}

// A round badge in the menu's blue with a white symbol over it; every symbol, outline and all,
// lies within 16 pixels of the picture's edges.
template <class Symbol>
df::Sprite badge(const char* name, Rgba face, Rgba deep, const Symbol& symbol, bool struck = false) {
  Canvas c(128, 128);
  auto disc = [](float x, float y) { return circle(x, y, 64, 64, 58); };
  c.inked(
      disc,
      [&](float x, float y, float) { return mix(toon(disc, x, y, face, deep, mix(face, kWhite, 0.4f), 8), face, 0); },
      5, 4, 4, 124, 124);
  c.fill([&](float x, float y) { return symbol(x, y) - 2.5f; }, flat(kInk), 16, 16, 112, 112);
  c.fill(symbol, flat(kWhite), 16, 16, 112, 112);
  if (struck) {
    c.fill([](float x, float y) { return segment(x, y, 34, 34, 94, 94, 8); }, flat(kInk), 24, 24, 104, 104);
    c.fill([](float x, float y) { return segment(x, y, 34, 34, 94, 94, 4.5f); }, flat(rgb(255, 110, 110)), 24, 24, 104,
           104);
  }
  return c.sprite(name, 128);
}

float pauseBars(float x, float y) { return std::min(box(x, y, 50, 64, 8, 24, 3), box(x, y, 78, 64, 8, 24, 3)); }
float note(float x, float y) {
  float heads = std::min(ellipse(x, y, 48, 86, 11, 8.5f), ellipse(x, y, 82, 78, 11, 8.5f));
  float stems = std::min(box(x, y, 57, 62, 3, 24), box(x, y, 91, 54, 3, 24));
  float beam = std::max(std::abs(y - (36 - (x - 57) * 0.24f)) - 6, std::abs(x - 74) - 20);
  return std::min({heads, stems, beam});
}
float speaker(float x, float y) {
  float body = std::min(box(x, y, 40, 64, 10, 12, 2), triangle(x, y, 40, 64, 68, 34, 68, 94));
  return body;
}
float waves(float x, float y) {
  float w1 = std::max(std::abs(circle(x, y, 62, 64, 18)) - 3.5f, 74 - x);
  float w2 = std::max(std::abs(circle(x, y, 62, 64, 32)) - 3.5f, 82 - x);
  return std::min(w1, w2);
}

// A rounded button face: a vertical gradient, a soft highlight along its top and an ink rim.
df::Sprite button(const char* name, Rgba top, Rgba bottom) {
  // 15:4, the proportions of every button the menus place (SceneKit's buttonSize).
  Canvas c(300, 80);
  auto face = [](float x, float y) { return box(x, y, 150, 40, 147, 37, 26); };
  c.inked(
      face,
      [&](float, float y, float) {
        Rgba col = mix(top, bottom, y / 80);
        return y < 34 ? mix(col, kWhite, 0.16f * (1 - y / 34)) : col;
      },
      4);
  return c.sprite(name, 300);
}

df::Sprite panel() {
  Canvas c(180, 120);
  auto card = [](float x, float y) { return box(x, y, 90, 60, 88, 58, 14); };
  c.fill(card, [](float, float y, float d) {
    Rgba face = mix(rgb(36, 44, 72), rgb(22, 24, 44), y / 120);
    return d > -2.5f ? mix(face, rgb(150, 200, 240), 0.5f + (d + 2.5f)) : face;
  });
  return c.sprite("uiPanel", 180);
}

// A plate under the tutorial's words, so that they read over any background.
df::Sprite hintPlate() {
  Canvas c(240, 64);
  c.fill([](float x, float y) { return box(x, y, 120, 32, 117, 29, 29); },
         [](float, float, float d) { return d > -2.5f ? alpha(rgb(200, 230, 255), 0.7f) : alpha(kInk, 0.55f); });
  return c.sprite("uiHintPlate", 240);
}

// The end-of-run card, shaped for the results it carries: opaque, so that the fallen character
// and the hazards stay behind it, with a light band at its top for the distance.
df::Sprite resultsPanel() {
  Canvas c(200, 240);
  auto card = [](float x, float y) { return box(x, y, 100, 120, 96, 116, 22); };
  c.inked(
      card,
      [](float, float y, float d) {
        Rgba face = mix(rgb(44, 56, 96), rgb(24, 26, 50), y / 240);
        if (y < 90) face = mix(face, rgb(84, 124, 190), 0.22f * (1 - y / 90));
        return d > -4 ? mix(face, rgb(150, 200, 240), 0.55f) : face;
      },
      5);
  return c.sprite("uiResultsPanel", 200);
}

// A dark pill behind the distance and the best, so that they read over the pursuer and any biome.
df::Sprite scorePlate() {
  Canvas c(200, 100);
  c.fill([](float x, float y) { return box(x, y, 100, 50, 97, 47, 40); },
         [](float, float, float d) { return d > -2.5f ? alpha(rgb(200, 230, 255), 0.45f) : alpha(kInk, 0.62f); });
  return c.sprite("uiScorePlate", 200);
}

// The tutorial's marks: a green disc with a white tick for a step done, a red one with a cross
// for a hit.
template <class Symbol>
df::Sprite mark(const char* name, Rgba face, Rgba deep, const Symbol& symbol) {
  Canvas c(128, 128);
  auto disc = [](float x, float y) { return circle(x, y, 64, 64, 58); };
  c.inked(
      disc, [&](float x, float y, float) { return toon(disc, x, y, face, deep, mix(face, kWhite, 0.45f), 8); }, 5, 4, 4,
      124, 124);
  c.fill([&](float x, float y) { return symbol(x, y) - 3; }, flat(kInk), 14, 14, 114, 114);
  c.fill(symbol, flat(kWhite), 14, 14, 114, 114);
  return c.sprite(name, 128);
}

// Chevrons pointing down, on the press-and-hold control.
df::Sprite holdArrows() {
  Canvas c(128, 128);
  for (int i = 0; i < 2; ++i) {
    float y0 = 34 + static_cast<float>(i) * 34;
    auto chevron = [=](float x, float y) {
      return std::min(segment(x, y, 30, y0, 64, y0 + 26, 7), segment(x, y, 98, y0, 64, y0 + 26, 7));
    };
    c.fill([&](float x, float y) { return chevron(x, y) - 3; }, flat(alpha(kInk, 0.6f)), 18, y0 - 12, 110, y0 + 38);
    c.fill(chevron, flat(kWhite), 18, y0 - 12, 110, y0 + 38);
  }
  return c.sprite("uiHoldArrows", 128);
}

// The revive offer: a heart with a play mark (watch and live on) inside a glow.
df::Sprite reviveHeart() {
  Canvas c(160, 160);
  c.fill(
      [](float x, float y) { return circle(x, y, 80, 80, 79); },
      [](float x, float y, float) { return alpha(rgb(255, 200, 120), 0.55f * smooth(79, 40, mag(x - 80, y - 80))); });
  auto shape = [](float x, float y) {
    float lobes = std::min(circle(x, y, 58, 64, 28), circle(x, y, 102, 64, 28));
    return blend(lobes, triangle(x, y, 32, 74, 128, 74, 80, 132), 6);
  };
  c.inked(
      shape,
      [&](float x, float y, float) {
        return toon(shape, x, y, rgb(240, 64, 96), rgb(176, 28, 72), rgb(255, 150, 170), 10);
      },
      5);
  auto play = [](float x, float y) { return triangle(x, y, 70, 58, 70, 98, 100, 78); };
  c.fill([&](float x, float y) { return play(x, y) - 3; }, flat(kInk), 60, 48, 110, 108);
  c.fill(play, flat(kWhite), 60, 48, 110, 108);
  return c.sprite("reviveHeart", 160);
}

}  // namespace

void registerInterfaceSprites(df::Resources& res) {
  res.addSprite([=] { return powerFill(); });
  res.addSprite([=] { return powerFrame(); });
  res.addSprite([=] { return powerGlow(); });
  Canvas flash(4, 4);
  flash.paintAll([](float, float) { return kWhite; });
  res.addSprite(flash.sprite("whiteFlash", 4));
  res.addSprite([=] { return skull(); });
  // Symbols as lambdas, so that each badge's loops call them inline.
  auto bars = [](float x, float y) { return pauseBars(x, y); };
  auto notes = [](float x, float y) { return note(x, y); };
  auto quiet = [](float x, float y) { return speaker(x, y); };
  auto loud = [](float x, float y) { return std::min(speaker(x, y), waves(x, y)); };
  res.addSprite([=] { return badge("uiPause", kBlue, kBlueDeep, bars); });
  res.addSprite([=] { return badge("uiMusicOn", kBlue, kBlueDeep, notes); });
  res.addSprite([=] { return badge("uiMusicOff", rgb(110, 110, 130), rgb(70, 70, 90), notes, true); });
  res.addSprite([=] { return badge("uiSoundOn", kBlue, kBlueDeep, loud); });
  res.addSprite([=] { return badge("uiSoundOff", rgb(110, 110, 130), rgb(70, 70, 90), quiet, true); });
  res.addSprite([=] { return button("uiButton", kBlue, kBlueDeep); });
  res.addSprite([=] { return button("uiButtonPrimary", kOrange, kOrangeDeep); });
  res.addSprite([=] { return panel(); });
  res.addSprite([=] { return hintPlate(); });
  res.addSprite([=] { return holdArrows(); });
  res.addSprite([=] { return reviveHeart(); });
  res.addSprite([=] { return resultsPanel(); });
  res.addSprite([=] { return scorePlate(); });
  auto tick = [](float x, float y) {
    return std::min(segment(x, y, 36, 66, 56, 86, 8), segment(x, y, 56, 86, 94, 42, 8));
  };
  auto cross = [](float x, float y) {
    return std::min(segment(x, y, 42, 42, 86, 86, 8), segment(x, y, 86, 42, 42, 86, 8));
  };
  res.addSprite([=] { return mark("uiTick", rgb(92, 200, 96), rgb(40, 140, 64), tick); });
  res.addSprite([=] { return mark("uiCross", rgb(236, 84, 84), rgb(170, 40, 56), cross); });
}

}  // namespace deepfall
