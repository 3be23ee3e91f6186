#include "scenes/HazardTemplates.h"

#include <cmath>
#include <string>
#include <vector>

#include "hazards/DestroyHazard.h"
#include "hazards/DestroyHazardBox.h"
#include "hazards/MoveUpRocks.h"
#include "hazards/MoveUpSpikes.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/BoxCollider2D.h"
#include "platform/EdgeCollider2D.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/PolygonCollider2D.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "scenery/flagpoleScript.h"
#include "scenes/InHazardFrame.h"

namespace deepfall {

namespace {

constexpr int kHazardOrder = 0;
// Where the spike walls' and flagpole's own numbers put their start, in the hazards' frame.
constexpr float kFrameSpawnY = -3.8f;
// A rock of scale 1 is this wide: the recorded sizes (mostly 0.4 to 1.5, at most 4) make rocks from
// a pebble to most of the shaft's width.
constexpr float kRockSpan = 1.2f;
constexpr float kRockRadius = 0.55f;  // a little inside the picture, so that grazes are fair
// A spike wall spans far past both shaft walls; its opening, 1.5 wide, runs from 0.4 left to 1.1
// right of its origin, so that origins from -2.9 to 2.2 put the opening inside the shaft (x -3 to
// 3) and the snap points (-2.8 and 2.2) put it flush against the left or the right shaft wall,
// with room for the character just inside that wall.
constexpr float kWallHalfSpan = 16;
constexpr float kGapLeft = -0.4f;
constexpr float kGapRight = 1.1f;
constexpr float kWallHalfThickness = 0.3f;
// The tutorial rock comes up the middle of the shaft.
constexpr float kShaftMiddle = 0;
constexpr df::Vec3 kTutorialRockAt{0, -3, 0};
constexpr float kTutorialRockLifetime = 15;
// From above the widest view (its top is at y 1.3) and the pursuer's highest reach (about 5.5) far
// up: the ramps have no bound, and a hazard that moves further in one frame than the area is tall
// would pass it unseen.
constexpr float kCleanUpBottom = 8;
constexpr df::Vec2 kCleanUpSize{44, 400};
// An explosion's debris grows and fades over the first second.
constexpr float kBurstLength = 1;

const df::Sprite* sprite(df::Scene& s, const char* name) { return s.engine().resources().sprite(name); }
const df::AudioClip* clip(df::Scene& s, const std::string& name) { return s.engine().resources().clip(name); }

df::SpriteRenderer& picture(df::GameObject& o, const char* name, int order) {
  auto& r = o.add<df::SpriteRenderer>(sprite(o.scene(), name));
  r.sortingOrder = order;
  return r;
}

df::AudioSource& sfx(df::GameObject& o) {
  auto& a = o.add<df::AudioSource>();
  a.output = &o.scene().engine().mixer("SFX");
  return a;
}

std::vector<const df::AudioClip*> explosionClips(df::Scene& s) {
  return {clip(s, "explo0"), clip(s, "explo1"), clip(s, "explo2")};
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
  p.play();
  return p;
}

// The rock's children stand in a fixed order: 0 plain look, 1 cave look and flame, 2 dirt and
// lava look and flame, 3 hell look and flame, 4 debris, 5 sound, 6 the intact rock.
df::GameObject& buildRock(df::Scene& s, const char* name, df::GameObject* parent, df::Vec3 at) {
  df::GameObject& o = s.create(name, "Hazard1", parent);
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
    picture(c, art, kHazardOrder + 1);
    if (!shown) c.setActive(false);
    return c;
  };
  look("plainLook", "rockPlainLook", true);
  auto& fire1 = flame(look("caveLook", "rockCaveLook", false), {1, 0.6f, 0.2f, 0.8f});
  auto& fire2 = flame(look("earthLook", "rockEarthLook", false), {1, 0.45f, 0.1f, 0.8f});
  auto& fire3 = flame(look("hellLook", "rockHellLook", false), {0.9f, 0.15f, 0.2f, 0.8f});
  df::GameObject& debris = s.create("debris", "Untagged", &o);
  debris.transform().localScale = span;
  auto& debrisArt = picture(debris, "rockDebris", kHazardOrder + 2);
  debrisArt.color.a = 0;
  df::GameObject& soundObj = s.create("sound", "Untagged", &o);
  auto& source = sfx(soundObj);
  df::GameObject& body = s.create("body", "Untagged", &o);
  body.transform().localScale = span;
  auto& rend = picture(body, "rock", kHazardOrder);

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
  rock.norm = sprite(s, "rock");
  rock.crack = sprite(s, "rockCrack");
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
    df::GameObject& o = s.create("spikeWall", "Wall Ob");
    o.add<InHazardFrame>();
    o.add<df::Rigidbody2D>(df::BodyType::Kinematic);
    auto& ren = picture(o, "wallOb", kHazardOrder);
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
    wall.source = &sfx(o);
    wall.wallObSprite = sprite(s, "wallOb");
    return o;
  };
}

df::Template sideSpikeTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = s.create("sideSpike", "Hazard");
    o.transform().localScale = {1.2f, 1.2f, 1};
    picture(o, "sideSpike", kHazardOrder);
    o.add<df::Rigidbody2D>(df::BodyType::Kinematic);
    // Points along its own up axis; the spawner turns it sideways.
    o.add<df::PolygonCollider2D>(std::vector<df::Vec2>{{-0.4f, -0.5f}, {0.4f, -0.5f}, {0, 0.5f}});
    o.add<MoveUpSpikes>();
    return o;
  };
}

df::Template flagpoleTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = s.create("flag", "Flagpole");
    o.add<InHazardFrame>();
    o.transform().localScale = {1.5f, 1.5f, 1};
    picture(o, "flag", kHazardOrder);
    o.add<MoveUpSpikes>();
    o.add<flagpoleScript>();
    return o;
  };
}

df::Template tutorialRockTemplate(float spawnY) {
  return [spawnY](df::Scene& s) -> df::GameObject& {
    df::GameObject& holder = s.create("hazard");
    holder.add<DestroyHazard>().lifetime = kTutorialRockLifetime;
    buildRock(s, "tutorialRock", &holder, {kShaftMiddle, spawnY - kTutorialRockAt.y, 0});
    return holder;
  };
}

}  // namespace deepfall
