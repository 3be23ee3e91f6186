#include "scenes/OpeningScenery.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Sprite.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Resources.h"
#include "scenery/GodsStuff.h"

namespace deepfall {

namespace {

// The beats of the opening, game seconds. The ground lands under the character at the thump.
constexpr float kLanding = static_cast<float>(GodsStuff::kThumpAt);
constexpr float kSitting = 0.3f;
constexpr float kCrumbling = 0.5f;
constexpr float kCloudsPass = 0.45f;
constexpr float kWispsPass = 1.4f;
// The overlay: clear until the ground gives way, dark at 1.4, lifted by 2.3.
constexpr float kClear = kLanding + kSitting;
constexpr float kDarkening = 0.8f;
constexpr float kDark = 0.2f;
constexpr float kLifting = 0.7f;
// Landed, the ground strip's top edge meets the character's underside; earth fills the view under it.
constexpr float kPlayerHalfHeight = 0.5f;
constexpr float kEarthHeight = 12;
constexpr float kCrumbleRise = 2;
// The clouds start just under the character and leave over the top of the view (y 1.3 at its widest).
constexpr float kCloudsBelowPlayer = 2;
constexpr float kCloudsGone = 3.5f;
// The sky dims toward the surface and drifts up a little (its lower edge stays under the view).
constexpr float kSkyDusk = 0.55f;
constexpr float kSkyDrift = 1;

float smooth(float k) { return k * k * (3 - 2 * k); }
float easeOut(float k) { return 1 - (1 - k) * (1 - k); }
float lerp(float a, float b, float k) { return a + (b - a) * k; }

df::SpriteRenderer& puff(df::Scene& s, df::GameObject& parent, df::Vec3 at, float size, float alpha) {
  df::GameObject& o = s.create("wisp", "Untagged", &parent);
  o.transform().localPosition = at;
  o.transform().localScale = {size, size * 0.5f, 1};
  auto& r = o.add<df::SpriteRenderer>(s.engine().resources().sprite("clouds"));
  r.color.a = alpha;
  r.sortingOrder = -9;
  return r;
}

void animateOverlay(df::SpriteRenderer& overlay, df::Animator& a) {
  a.addState({.name = "clear", .length = kClear, .animate = [&overlay](float) { overlay.color.a = 0; }});
  // Ends on exactly 1: the fully dark frame is the one in which the sky is swapped for the cave.
  a.addState({.name = "darkening", .length = kDarkening, .animate = [&overlay](float t) {
                overlay.color.a = t >= kDarkening ? 1 : smooth(t / kDarkening);
              }});
  a.addState({.name = "dark", .length = kDark, .animate = [&overlay](float) { overlay.color.a = 1; }});
  a.addState({.name = "lifting", .length = kLifting, .animate = [&overlay](float t) {
                overlay.color.a = 1 - smooth(t / kLifting);
              }});
  a.addState({.name = "lifted", .animate = [&overlay](float) { overlay.color.a = 0; }});
  a.addTransition({.from = "clear", .to = "darkening", .atEnd = true});
  a.addTransition({.from = "darkening", .to = "dark", .atEnd = true});
  a.addTransition({.from = "dark", .to = "lifting", .atEnd = true});
  a.addTransition({.from = "lifting", .to = "lifted", .atEnd = true});
}

// Half the drawn height of an object's sprite, in world units.
float halfHeight(const df::GameObject& o) {
  const df::SpriteRenderer* r = o.get<df::SpriteRenderer>();
  if (!r || !r->sprite() || r->sprite()->pixelsPerUnit <= 0) return 0;
  return static_cast<float>(r->sprite()->height) / r->sprite()->pixelsPerUnit * o.transform().lossyScale().y / 2;
}

// The earth under the landed ground strip, so that the sky does not show beneath it; it is seen
// only while the strip is up under the character.
df::GameObject& buildEarth(df::Scene& s, const df::GameObject& ground) {
  df::GameObject& o = s.create("groundEarth");
  auto& r = o.add<df::SpriteRenderer>(s.engine().resources().sprite("earth"));
  r.color = {1, 1, 1, 0};
  const df::SpriteRenderer* strip = ground.get<df::SpriteRenderer>();
  r.sortingOrder = (strip ? strip->sortingOrder : 0) - 1;
  // As wide as the strip is drawn.
  const df::Sprite* stripArt = strip ? strip->sprite() : nullptr;
  const float stripWidth =
      stripArt && stripArt->pixelsPerUnit > 0
          ? static_cast<float>(stripArt->width) / stripArt->pixelsPerUnit * ground.transform().lossyScale().x
          : 0;
  if (const df::Sprite* sp = r.sprite(); sp && sp->width > 0 && sp->height > 0) {
    const float ppu = sp->pixelsPerUnit;
    o.transform().localScale = {stripWidth * ppu / static_cast<float>(sp->width),
                                kEarthHeight * ppu / static_cast<float>(sp->height), 1};
  }
  return o;
}

void animateGround(df::GameObject& ground, df::Animator& a, df::GameObject& earth, float landedY) {
  df::SpriteRenderer* art = ground.get<df::SpriteRenderer>();
  df::SpriteRenderer* earthArt = earth.get<df::SpriteRenderer>();
  df::Transform& at = ground.transform();
  const float restY = at.localPosition.y;
  const float earthBelow = halfHeight(ground) + kEarthHeight / 2;
  // `deep` says whether the earth under the strip shows too.
  auto place = [&at, art, &earth, earthArt, earthBelow](float y, float alpha, bool deep = false) {
    at.localPosition.y = y;
    if (art) art->color.a = alpha;
    earth.transform().localPosition = {at.localPosition.x, y - earthBelow, 0};
    if (earthArt) earthArt->color.a = deep ? alpha : 0;
  };
  // The surface is only seen at the opening: down in the shaft, and on a restart, it stays out of sight.
  if (art) art->color.a = 0;
  a.addState({.name = "resting"});
  a.addState({.name = "landing", .length = kLanding, .animate = [place, restY, landedY](float t) {
                place(lerp(restY, landedY, easeOut(t / kLanding)), 1, true);
              }});
  a.addState({.name = "landed", .length = kSitting, .animate = [place, landedY](float) { place(landedY, 1, true); }});
  a.addState({.name = "crumbling", .length = kCrumbling, .animate = [place, landedY](float t) {
                float k = t / kCrumbling;
                place(landedY + kCrumbleRise * k, 1 - k, true);
              }});
  // Broken through, it is left behind: back at its place, unseen.
  a.addState({.name = "away", .animate = [place, restY](float) { place(restY, 0); }});
  a.addTransition({.from = "resting", .to = "landing", .trigger = "startGroundFadeTrig"});
  a.addTransition({.from = "landing", .to = "landed", .atEnd = true});
  a.addTransition({.from = "landed", .to = "crumbling", .atEnd = true});
  a.addTransition({.from = "crumbling", .to = "away", .atEnd = true});
}

void animateClouds(df::GameObject& clouds, float startY) {
  df::Transform& at = clouds.transform();
  auto& a = clouds.add<df::Animator>();
  a.addState({.name = "parting", .length = kCloudsPass, .animate = [&at, startY](float t) {
                at.localPosition.y = lerp(startY, kCloudsGone, t / kCloudsPass);
              }});
  a.addState({.name = "passed", .animate = [&at](float) { at.localPosition.y = kCloudsGone; }});
  a.addTransition({.from = "parting", .to = "passed", .atEnd = true});
}

void animateSky(df::GameObject& sky) {
  df::SpriteRenderer* art = sky.get<df::SpriteRenderer>();
  df::Transform& at = sky.transform();
  const float startY = at.localPosition.y;
  auto& a = sky.add<df::Animator>();
  const float length = kClear + kDarkening;
  a.addState({.name = "nearingGround", .length = length, .animate = [&at, art, startY, length](float t) {
                float k = t / length;
                at.localPosition.y = startY + kSkyDrift * k;
                if (art) {
                  float light = lerp(1, kSkyDusk, k);
                  art->color = {light, light, light, 1};
                }
              }});
}

// Wisps of cloud stream up past the character, faster than the cloud bank and for longer. They hang
// under the sky, so they come and go with it; their frame undoes the sky's stretch.
df::GameObject& buildWhisps(df::Scene& s, df::GameObject& sky, float playerY) {
  df::GameObject& whisps = s.create("whisps", "Untagged", &sky);
  const df::Vec3 skyScale = sky.transform().localScale;
  whisps.transform().localScale = {1 / skyScale.x, 1 / skyScale.y, 1};
  struct Wisp {
    df::Vec3 at;
    float size;
    float alpha;
  };
  const Wisp wisps[] = {{{-2.2f, 0, 0}, 1.2f, 0.7f},   {{1.8f, -3, 0}, 1.6f, 0.6f},   {{-0.6f, -7, 0}, 1.0f, 0.8f},
                        {{2.4f, -10, 0}, 1.3f, 0.5f},  {{-2.6f, -13, 0}, 1.8f, 0.6f}, {{0.9f, -16, 0}, 1.1f, 0.7f},
                        {{-1.5f, -20, 0}, 1.4f, 0.5f}, {{2.0f, -23, 0}, 1.0f, 0.6f}};
  for (const Wisp& w : wisps) puff(s, whisps, w.at, w.size, w.alpha);
  // From just under the character to far over the top of the view: the last wisp passes it at 1.4 s.
  const float fromY = playerY - 1;
  const float toY = playerY + 24;
  auto& a = whisps.add<df::Animator>();
  a.addState({.name = "streaming", .length = kWispsPass, .animate = [&whisps, fromY, toY](float t) {
                whisps.transform().setPosition({0, lerp(fromY, toY, t / kWispsPass), 0});
              }});
  a.addState({.name = "streamed"});
  a.addTransition({.from = "streaming", .to = "streamed", .atEnd = true});
  return whisps;
}

// The restart's flash: a pale glow of the character that shrinks onto it.
df::GameObject& buildDummyGrimlet(df::Scene& s, df::Vec3 at, int order) {
  df::GameObject& o = s.create("dummyGrimlet");
  o.transform().localPosition = at;
  auto& glow = o.add<df::SpriteRenderer>(s.engine().resources().sprite("grimletBody"));
  glow.sortingOrder = order + 2;
  const float length = static_cast<float>(GodsStuff::kFlashLength);
  auto& a = o.add<df::Animator>();
  a.addState({.name = "flash", .length = length, .animate = [&o, &glow, length](float t) {
                float k = t / length;
                float size = lerp(1.8f, 1, easeOut(k));
                o.transform().localScale = {size, size, 1};
                glow.color = {1, 1, 1, lerp(0.9f, 0.2f, k)};
              }});
  o.setActive(false);
  return o;
}

}  // namespace

GodsStuff& buildOpening(df::Scene& s, const OpeningParts& p) {
  if (auto* overlay = p.black.get<df::SpriteRenderer>()) animateOverlay(*overlay, p.black.add<df::Animator>());
  animateGround(p.ground, p.groundAnim, buildEarth(s, p.ground),
                p.playerAt.y - kPlayerHalfHeight - halfHeight(p.ground));
  animateClouds(p.clouds, p.playerAt.y - kCloudsBelowPlayer);
  animateSky(p.sky);
  df::GameObject& whisps = buildWhisps(s, p.sky, p.playerAt.y);

  df::GameObject& thump = s.create("sourceThump");
  auto& source = thump.add<df::AudioSource>(s.engine().resources().clip("thump"));
  source.output = &s.engine().mixer("SFX");

  df::GameObject& o = s.create("GodsStuff");
  auto& gods = o.add<GodsStuff>();
  gods.black = &p.black;
  gods.cbg = &p.cave;
  gods.sky = &p.sky;
  gods.clouds = &p.clouds;
  gods.whisps = &whisps;
  gods.dummyGrimlet = &buildDummyGrimlet(s, p.playerAt, p.playerSortingOrder);
  gods.sourceThump = &source;
  return gods;
}

}  // namespace deepfall
