#include "scenes/HazardTemplates.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "gameflow/Tags.h"
#include "hazards/Coin.h"
#include "hazards/DestroyHazard.h"
#include "hazards/DestroyHazardBox.h"
#include "hazards/MoveUpRocks.h"
#include "hazards/MoveUpSpikes.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Resources.h"
#include "scenery/ScriptPART.h"
#include "scenery/flagpoleScript.h"
#include "scenery/heartManScript.h"
#include "scenes/GameTuning.h"
#include "scenes/InHazardFrame.h"
#include "scenes/SceneKit.h"

namespace deepfall {

using namespace tuning;
using kit::clipNamed;
using kit::drawn;
using kit::spriteNamed;

namespace {

std::vector<const df::AudioClip*> explosionClips(df::Scene& s) {
  return {clipNamed(s, "explo0"), clipNamed(s, "explo1"), clipNamed(s, "explo2")};
}

df::ParticleSystem& flame(df::GameObject& o, df::Color colour) {
  auto& p = o.add<df::ParticleSystem>();
  p.main.startColor = colour;
  // The rock picks the size (1.2 or 2) and a lifetime of seconds; slow embers trail under it as it rises.
  p.main.startSizeMultiplier = 0.2f;
  p.main.startSpeed = 1.6f;
  p.shape.direction = -90;
  p.shape.arc = 36;
  p.emissionRate = 18;
  p.sortingOrder = kHazardOrder - 1;  // behind the rock, trailing out from under it
  // Embers glow, and shrink as they cool.
  p.glow = true;
  p.endSize = 0.15f;
  p.play();
  return p;
}

// The rock's children stand in a fixed order: 0 plain look, 1 cave look and flame, 2 dirt and
// lava look and flame, 3 hell look and flame, 4 debris, 5 sound, 6 the intact rock.
df::GameObject& buildRock(df::Scene& s, const char* name, df::GameObject* parent, df::Vec3 at) {
  df::GameObject& o = s.create(name, tag::kRock, parent);
  o.transform().localPosition = at;
  o.add<df::Rigidbody2D>(df::BodyType::Kinematic);
  std::vector<df::Vec2> outline;
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * 3.14159265f / 4;
    outline.push_back({kRockRadius * std::cos(a), kRockRadius * std::sin(a)});
  }
  o.add<df::PolygonCollider2D>(outline);

  const df::Vec3 span{kRockSpan, kRockSpan, 1};
  auto look = [&](const char* child, const char* art, bool shown) -> df::GameObject& {
    df::GameObject& c = s.create(child, "Untagged", &o);
    c.transform().localScale = span;
    drawn(c, art, kHazardOrder + 1);
    if (!shown) c.setActive(false);
    return c;
  };
  look("plainLook", "rockPlainLook", true);
  auto& fire1 = flame(look("caveLook", "rockCaveLook", false), {1, 0.6f, 0.2f, 0.8f});
  auto& fire2 = flame(look("earthLook", "rockEarthLook", false), {1, 0.45f, 0.1f, 0.8f});
  auto& fire3 = flame(look("hellLook", "rockHellLook", false), {0.9f, 0.15f, 0.2f, 0.8f});
  df::GameObject& debris = s.create("debris", "Untagged", &o);
  debris.transform().localScale = span;
  auto& debrisArt = drawn(debris, "rockDebris", kHazardOrder + 2);
  debrisArt.color.a = 0;
  df::GameObject& soundObj = s.create("sound", "Untagged", &o);
  auto& source = kit::sound(soundObj, nullptr);
  df::GameObject& body = s.create("body", "Untagged", &o);
  body.transform().localScale = span;
  auto& rend = drawn(body, "rock", kHazardOrder);

  // The burst: debris flies apart and fades; it stays gone until the next smash.
  auto& anim = o.add<df::Animator>();
  anim.addState({.name = "whole", .animate = [&debrisArt](float) { debrisArt.color.a = 0; }});
  anim.addState({.name = "burst", .length = kBurstLength, .animate = [&debrisArt, &debris](float t) {
                   float k = t / kBurstLength;
                   debrisArt.color.a = 1 - k;
                   float grow = kRockSpan * (1 + k);
                   debris.transform().localScale = {grow, grow, 1};
                 }});
  anim.addState({.name = "settled", .animate = [&debrisArt](float) { debrisArt.color.a = 0; }});
  anim.addTransition({.from = "burst", .to = "settled", .trigger = "rockBackTrig"});
  anim.addTransition({.to = "burst", .trigger = "rockEploTrig"});

  auto& rock = o.add<MoveUpRocks>();
  rock.explo = explosionClips(s);
  rock.source = &source;
  rock.rend = &rend;
  rock.fire1 = &fire1;
  rock.fire2 = &fire2;
  rock.fire3 = &fire3;
  rock.norm = spriteNamed(s, "rock");
  rock.crack = spriteNamed(s, "rockCrack");
  return o;
}

// A coin or a heart: a trigger area on a weightless body, so that a coin's push carries it up the
// shaft at 2 to 4 units a second; it fades once collected.
df::GameObject& pickup(df::Scene& s, const char* name, const char* tagName, const char* sprite, df::GameObject* parent,
                       df::Vec3 at) {
  df::GameObject& o = kit::object(s, name, parent, at, true, tagName);
  auto& art = drawn(o, sprite, tuning::kHazardOrder, {0.6f, 0.6f, 1});
  auto& body = o.add<df::Rigidbody2D>(df::BodyType::Dynamic);
  body.setGravityScale(0);
  body.setFreezeRotation(true);
  o.add<df::CircleCollider2D>(0.4f).isTrigger = true;
  auto& fade = o.add<df::Animator>();
  fade.addState({.name = "shown"});
  fade.addState({.name = "fading", .length = tuning::kCoinFade, .animate = [&art](float t) {
                   art.color.a = 1 - t / tuning::kCoinFade;
                 }});
  fade.addTransition({.from = "shown", .to = "fading", .trigger = "FadeTrig"});
  auto& coin = o.add<Coin>();
  coin.FadeAnim = &fade;
  coin.rb = &body;
  return o;
}

}  // namespace

void buildHazardFrame(df::Scene& scene, float spawnY) {
  df::GameObject& frame = scene.create(InHazardFrame::kFrameName);
  // At x 0 the frame's x is world x, so a wall placed at a world x snaps to points of the same
  // axis; the flagpole, at x 3.5, stands just past the right shaft wall.
  frame.transform().localPosition = {0, spawnY - kFrameSpawnY, 0};
}

void buildCleanUpArea(df::Scene& scene) {
  df::GameObject& area = scene.create("hazardCleanUp");
  area.transform().localPosition = {kShaftMiddle, kCleanUpBottom + kCleanUpSize.y / 2, 0};
  area.add<df::BoxCollider2D>(kCleanUpSize).isTrigger = true;
  area.add<DestroyHazardBox>();
}

df::Template risingRockTemplate() {
  return [](df::Scene& s) -> df::GameObject& { return buildRock(s, "rock", nullptr, {}); };
}

df::Template spikeWallTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = s.create("spikeWall", tag::kSpikeWall);
    o.add<InHazardFrame>();
    o.add<df::Rigidbody2D>(df::BodyType::Kinematic);
    auto& ren = drawn(o, "wallOb", kHazardOrder);
    // Left of the opening a solid bar, right of it a closed outline of the same bar.
    float leftWidth = kGapLeft + kWallHalfSpan;
    o.add<df::BoxCollider2D>(df::Vec2{leftWidth, 2 * kWallHalfThickness}).offset = {kGapLeft - leftWidth / 2, 0};
    o.add<df::EdgeCollider2D>(std::vector<df::Vec2>{{kGapRight, -kWallHalfThickness},
                                                    {kGapRight, kWallHalfThickness},
                                                    {kWallHalfSpan, kWallHalfThickness},
                                                    {kWallHalfSpan, -kWallHalfThickness}});
    // Breaking fades the wall out; it comes back whole from the pool.
    auto& anim = o.add<df::Animator>();
    anim.addState({.name = "whole"});
    anim.addState({.name = "breaking", .length = kBurstLength, .animate = [&ren](float t) {
                     ren.color.a = 1 - t / kBurstLength;
                   }});
    anim.addState({.name = "broken", .animate = [&ren](float) { ren.color.a = 0; }});
    anim.addTransition({.from = "breaking", .to = "broken", .trigger = "WallObBackTrig"});
    anim.addTransition({.to = "breaking", .trigger = "WallObExploTrig"});
    auto& wall = o.add<MoveUpSpikes>();
    wall.explo = explosionClips(s);
    wall.source = &kit::sound(o, nullptr);
    wall.wallObSprite = spriteNamed(s, "wallOb");
    return o;
  };
}

df::Template sideSpikeTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = s.create("sideSpike", tag::kSideSpike);
    o.transform().localScale = {kSideSpikeScale, kSideSpikeScale, 1};
    drawn(o, "sideSpike", kHazardOrder);
    o.add<df::Rigidbody2D>(df::BodyType::Kinematic);
    // Points along its own up axis; the spawner turns it sideways.
    o.add<df::PolygonCollider2D>(std::vector<df::Vec2>{{-kSideSpikeHalfBase, -kSideSpikeHalfLength},
                                                       {kSideSpikeHalfBase, -kSideSpikeHalfLength},
                                                       {0, kSideSpikeHalfLength}});
    o.add<MoveUpSpikes>();
    return o;
  };
}

df::Template flagpoleTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = s.create("flag", tag::kFlagpole);
    o.add<InHazardFrame>();
    o.transform().localScale = {1.5f, 1.5f, 1};
    drawn(o, "flag", kHazardOrder);
    o.add<MoveUpSpikes>();
    o.add<flagpoleScript>();
    return o;
  };
}

df::Template tutorialRockTemplate(float spawnY) {
  return [spawnY](df::Scene& s) -> df::GameObject& {
    df::GameObject& holder = s.create("hazard");
    holder.add<DestroyHazard>().lifetime = kTutorialRockLifetime;
    // Rocks before the first biome take a small size of their own; the tutorial's holder scales
    // its rock up, so that the first thing to dodge is plainly a rock.
    holder.transform().localScale = {kTutorialRockGrowth, kTutorialRockGrowth, 1};
    buildRock(s, "tutorialRock", &holder, {kShaftMiddle, (spawnY - kTutorialRockAt.y) / kTutorialRockGrowth, 0});
    return holder;
  };
}

df::Template orbsTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& root = kit::object(s, "freeOrbs");
    // Three orbs across the shaft, a little apart in height; the group is made at x 0, the middle.
    pickup(s, "orb", tag::kCoin, "orb", &root, {-1.5f, 0, 0});
    pickup(s, "orb", tag::kCoin, "orb", &root, {0, -0.8f, 0});
    pickup(s, "orb", tag::kCoin, "orb", &root, {1.5f, 0, 0});
    return root;
  };
}

df::Template coinTemplate(const char* name, const char* tagName, const char* sprite) {
  return [=](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = pickup(s, name, tagName, sprite, nullptr, {});
    // A heart left uncollected goes away by itself.
    if (std::string_view(tagName) == tag::kHeart) o.add<heartManScript>();
    return o;
  };
}

// The burst shown where the character gained a soul; it switches itself off.
df::Template soulTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = kit::object(s, "soulEffect", nullptr, {}, true, tag::kSoulEffect);
    auto& burst = o.add<df::ParticleSystem>();
    burst.main.startColor = {0.6f, 0.9f, 1, 1};
    burst.main.startSize = 0.3f;
    burst.emissionRate = 30;
    o.add<ScriptPART>();
    return o;
  };
}

}  // namespace deepfall
