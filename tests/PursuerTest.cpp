// The pursuer above the character and the camera shake, through the real game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "LiveComponent.h"
#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "art/ArtCanvas.h"
#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/CameraShaker.h"
#include "hazards/shake.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/interface/UIImage.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/Resources.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"
#include "ui/PauseMenu.h"

namespace {

using scenetest::GameSceneRun;

constexpr float kTolerance = 1e-4f;

// Writes down every lethal contact that reaches the character.
class LethalProbe : public df::Component {
 public:
  using Component::Component;
  void onContactBegin(const df::Contact& c) override {
    if (c.other && c.other->compareTag(deepfall::tag::kLethal)) ++lethalContacts;
  }
  int lethalContacts = 0;
};

// The pursuer, the character and the controller of one game scene.
struct Pursuit {
  GameSceneRun run;
  deepfall::shake& pursuer = run.get<deepfall::shake>();
  deepfall::Bird& bird = run.get<deepfall::Bird>();
  deepfall::GameController& gc = run.get<deepfall::GameController>();
  deepfall::PauseMenu& pause = run.get<deepfall::PauseMenu>();

  float& height() { return pursuer.transform().localPosition.y; }
  float spin() { return pursuer.rock->transform().localRotation; }
  // Keeps hazards from hitting the character, so that only the test moves its flags.
  void untouchable() {
    for (const auto& c : bird.gameObject().components())
      if (auto* collider = dynamic_cast<df::Collider2D*>(c.get())) collider->setEnabled(false);
  }
};

enum class Held { No, Pressed, Smash };

struct FreeCase {
  const char* name;
  float start;  // height
  int biome;
  bool tutorial;
  Held held;
  bool holdRock;
  bool paused;
  float timeScale;
  float rockX;  // the rock's offset to the right of the pursuer, which sits at world x 0
  float step;   // expected change of height per frame; speed is added to descents (see below)
  bool creepAddsSpeed;
  bool spins;
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class PursuerFree : public testing::TestWithParam<FreeCase> {};

TEST_P(PursuerFree, MovesByItsPerFrameStep) {
  const FreeCase& c = GetParam();
  Pursuit p;
  p.height() = c.start;
  p.pursuer.rock->transform().localPosition.x = c.rockX;
  const float startSpin = p.spin();
  const int frames = 10;
  p.run.frames(frames, [&] {
    p.gc.scene = c.biome;
    p.gc.tutRunning = c.tutorial;
    p.bird.pressed = c.held == Held::Pressed;
    p.bird.Ppressed = c.held == Held::Smash;
    p.bird.recentStrike = false;
    p.pursuer.holdRock = c.holdRock;
    p.pause.paused = c.paused;
    p.run.engine().time().timeScale = c.timeScale;
  });
  const float step = c.step - (c.creepAddsSpeed ? p.pursuer.speed : 0);
  EXPECT_NEAR(p.height(), c.start + frames * step, kTolerance);
  EXPECT_FLOAT_EQ(p.spin() - startSpin, c.spins ? frames * p.pursuer.rotSpeed : 0);
  EXPECT_FLOAT_EQ(p.pursuer.transform().position().x, 0);
  EXPECT_EQ(p.pursuer.transform().position().z, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pursuer, PursuerFree,
    testing::Values(
        // name, start, biome, tutorial, held, holdRock, paused, timeScale, rockX, step, +speed, spins
        FreeCase{"StaysBeforeTheFirstBiome", 10, 0, false, Held::No, false, false, 1, 0, 0, false, true},
        FreeCase{"CreepsInTheFirstBiome", 10, 1, false, Held::No, false, false, 1, 0, -0.005f, true, true},
        FreeCase{"CreepsFasterLater", 10, 2, false, Held::No, false, false, 1, 0, -0.01f, true, true},
        FreeCase{"CreepsFasterInTheLastBiome", 10, 5, false, Held::No, false, false, 1, 0, -0.01f, true, true},
        FreeCase{"StaysDuringTheTutorial", 10, 2, true, Held::No, false, false, 1, 0, 0, false, true},
        FreeCase{"ClimbsWhileHeldInTheTutorial", 10, 2, true, Held::Pressed, false, false, 1, 0, 0.02f, false, true},
        FreeCase{"ClimbsDuringASmash", 10, 2, false, Held::Smash, false, false, 1, 0, 0.02f, false, true},
        FreeCase{"HeldAboveTheTopStopsRockToo", 17, 2, false, Held::Pressed, false, false, 1, 0, 0, false, false},
        FreeCase{"HeldAtTheTopWhileHoldingStops", 16.2f, 2, false, Held::Pressed, true, false, 1, 0, 0, false, false},
        FreeCase{"HeldAtTheTopStartsTheStayAndSpins", 16.2f, 2, false, Held::Pressed, false, false, 1, 0, 0, false,
                 true},
        FreeCase{"PausedStaysButSpins", 10, 2, false, Held::No, false, true, 1, 0, 0, false, true},
        FreeCase{"PausedAtTimeScaleZeroDoesNotSpin", 10, 2, false, Held::No, false, true, 0, 0, 0, false, false},
        FreeCase{"RockAtXThreeSpins", 10, 1, false, Held::No, false, false, 1, 3, -0.005f, true, true},
        FreeCase{"RockRightOfXThreeDoesNotSpin", 10, 1, false, Held::No, false, false, 1, 3.01f, -0.005f, true, false}),
    [](const testing::TestParamInfo<FreeCase>& i) { return std::string(i.param.name); });

TEST(PursuerHold, HeldAtTheTopForTheOpeningThenStaysUpAfterAStretchOfHolding) {
  Pursuit p;
  p.untouchable();
  auto hold = [&] { p.bird.pressed = true; };
  ASSERT_TRUE(p.pursuer.holdRock);  // from the first frame

  // It climbs just above the top once, then stands still with its rock.
  p.run.frame(hold);
  EXPECT_NEAR(p.height(), 16.02f, kTolerance);
  const float spinAtTop = p.spin();
  p.run.gameSeconds(5, hold);
  EXPECT_NEAR(p.height(), 16.02f, kTolerance);
  EXPECT_EQ(p.spin(), spinAtTop);
  EXPECT_TRUE(p.pursuer.holdRock);

  // The opening's hold ends at 12 s; holding at the top now spins the rock until, 4 s on, the stay begins.
  p.run.gameSeconds(12.05 - p.run.engine().time().time, hold);
  EXPECT_FALSE(p.pursuer.holdRock);
  p.run.frame(hold);
  EXPECT_GT(p.spin(), spinAtTop);
  p.run.gameSeconds(3.8, hold);
  EXPECT_FALSE(p.pursuer.holdRock);
  p.run.gameSeconds(0.4, hold);
  EXPECT_TRUE(p.pursuer.holdRock);
  const float spinWhenHeld = p.spin();
  p.run.frames(5, hold);
  EXPECT_EQ(p.spin(), spinWhenHeld);
  EXPECT_NEAR(p.height(), 16.02f, kTolerance);
}

struct StrikeCase {
  const char* name;
  float start;
  bool paused;
  float after;  // height after one frame
};
void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }

class PursuerStrike : public testing::TestWithParam<StrikeCase> {};

TEST_P(PursuerStrike, DropsCloserAfterAHit) {
  const StrikeCase& c = GetParam();
  Pursuit p;
  p.height() = c.start;
  p.run.frame([&] {
    p.bird.recentStrike = true;
    p.bird.pressed = true;  // a hold does not lift it while it closes in
    p.gc.scene = 2;
    p.gc.tutRunning = false;
    p.pause.paused = c.paused;
  });
  EXPECT_NEAR(p.height(), c.after, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Pursuer, PursuerStrike,
                         testing::Values(StrikeCase{"HighDropsFast", 14, false, 13.97f},
                                         StrikeCase{"ExactlyAtTheMarkTakesBothSteps", 12.4f, false, 12.365f},
                                         StrikeCase{"CrossingTheMarkTakesBothSteps", 12.41f, false, 12.375f},
                                         StrikeCase{"BelowTheMarkCreeps", 12, false, 11.995f},
                                         StrikeCase{"PausedStays", 14, true, 14}),
                         [](const testing::TestParamInfo<StrikeCase>& i) { return std::string(i.param.name); });

TEST(PursuerDeath, ComesDownThroughTheCharacterAndStopsJustBelowTheFloor) {
  Pursuit p;
  auto& probe = p.bird.gameObject().add<LethalProbe>();
  df::GameObject& destroyer = p.pursuer.gameObject().child(2);
  ASSERT_FALSE(destroyer.activeSelf());
  const float start = p.height();

  // Paused, it waits with its destroyer off.
  p.pursuer.deathStrike = true;
  p.run.frames(3, [&] { p.pause.paused = true; });
  EXPECT_EQ(p.height(), start);
  EXPECT_FALSE(destroyer.activeSelf());

  p.pause.paused = false;
  p.run.frame();
  EXPECT_TRUE(destroyer.activeSelf());
  EXPECT_NEAR(p.height(), start - 0.14f, kTolerance);
  p.run.frames(400);
  // 0.14 steps from 16: the first height below -7 is -7.1.
  EXPECT_NEAR(p.height(), -7.1f, 1e-3f);
  EXPECT_GE(probe.lethalContacts, 1);
  EXPECT_TRUE(destroyer.activeSelf());

  p.pursuer.DisableHazardDestoyer();
  EXPECT_FALSE(destroyer.activeSelf());
}

// Nobody dodges: the hazards land two hits, the death strike starts and the pursuer's descent must
// end the run wherever the character is, pressed against either wall included.
class PursuerDeathAtTheWall : public testing::TestWithParam<float> {};

TEST_P(PursuerDeathAtTheWall, TheDeathStrikeEndsTheRun) {
  const float tilt = GetParam();
  deepfall::SimOptions o;
  o.seconds = 300;
  o.prefs = {{"tutv2", 1}};
  deepfall::Script script;
  ASSERT_EQ(deepfall::Script::parse("0 tilt " + std::to_string(tilt) + "\n", deepfall::gameRegistry(), script), "");
  deepfall::Simulation sim(o, deepfall::gameRegistry(), script);
  ASSERT_FALSE(sim.failed()) << sim.error();
  long struckAt = -1;
  float strikeX = 0;
  deepfall::Bird* bird = nullptr;
  while (sim.step()) {
    bird = live<deepfall::Bird>(sim.engine());
    ASSERT_NE(bird, nullptr);
    if (struckAt < 0 && live<deepfall::shake>(sim.engine())->deathStrike) {
      struckAt = sim.framesRun();
      strikeX = bird->transform().position().x;
    }
    if (bird->PlayerDead) break;
  }
  ASSERT_GE(struckAt, 0) << "no death strike in 300 s";
  EXPECT_GT(std::abs(strikeX), 2.5f) << "the character was not at a wall";
  ASSERT_TRUE(bird->PlayerDead) << "still alive " << sim.framesRun() - struckAt << " frames after the death strike";
  // The descent of 0.14 a frame crosses the view in well under three seconds.
  EXPECT_LT(sim.framesRun() - struckAt, 3 * 60);
}

INSTANTIATE_TEST_SUITE_P(Pursuer, PursuerDeathAtTheWall, testing::Values(-1.0f, 1.0f),
                         [](const testing::TestParamInfo<float>& i) { return i.param < 0 ? "Left" : "Right"; });

// --- What kills is drawn ------------------------------------------------------------------------

// Each opaque pixel of the pursuer's pictures, in the world, as the window draws them.
std::vector<df::Vec2> drawnPoints(df::GameObject& root, const df::Resources& art) {
  std::vector<df::Vec2> points;
  std::vector<df::GameObject*> todo{&root};
  while (!todo.empty()) {
    df::GameObject* o = todo.back();
    todo.pop_back();
    if (!o->activeInHierarchy()) continue;
    for (std::size_t i = 0; i < o->childCount(); ++i) todo.push_back(&o->child(i));
    const auto* r = o->get<df::SpriteRenderer>();
    if (!r || !r->sprite()) continue;
    const df::Sprite* sprite = art.sprite(r->sprite()->name);
    if (!sprite) continue;
    const df::Transform& t = o->transform();
    const df::Vec3 at = t.position(), scale = t.lossyScale();
    const float a = t.rotation() * 3.14159265f / 180, c = std::cos(a), sn = std::sin(a);
    for (int y = 0; y < sprite->height; ++y)
      for (int x = 0; x < sprite->width; ++x) {
        if ((sprite->pixels[static_cast<std::size_t>(y * sprite->width + x)] & 0xff) < 128) continue;
        const float lx =
            (static_cast<float>(x) + 0.5f - static_cast<float>(sprite->width) / 2) / sprite->pixelsPerUnit * scale.x;
        const float ly =
            (static_cast<float>(sprite->height) / 2 - static_cast<float>(y) - 0.5f) / sprite->pixelsPerUnit * scale.y;
        points.push_back({at.x + lx * c - ly * sn, at.y + lx * sn + ly * c});
      }
  }
  return points;
}

// How far `p` lies outside the convex outline (0 inside it).
float outside(const std::vector<df::Vec2>& outline, df::Vec2 p) {
  float best = 1e9f;
  bool inside = true;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const df::Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    const float ex = b.x - a.x, ey = b.y - a.y;
    if (ex * (p.y - a.y) - ey * (p.x - a.x) < 0) inside = false;
    const float f = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    best = std::min(best, std::hypot(p.x - a.x - f * ex, p.y - a.y - f * ey));
  }
  return inside ? 0 : best;
}

// The deaths the pursuer deals come where it is drawn: whatever lane the character keeps to (either
// wall, the middle, in between) and however the pursuer comes (its final descent, or creeping down
// in a later biome), at the lethal contact the character's collider is within 0.15 of an opaque
// pixel of the pursuer's pictures.
struct Lane {
  const char* name;
  float tilt;
  bool creeping;  // no death strike: the pursuer creeps down onto the character in biome 2
};

class PursuerDrawnReach : public testing::TestWithParam<Lane> {};

TEST_P(PursuerDrawnReach, KillsOnlyWhereItIsDrawn) {
  static const df::Resources art = [] {
    df::Resources r;
    deepfall::registerHazardSprites(r);  // painted at once, as the window has them
    return r;
  }();
  const Lane& lane = GetParam();
  Pursuit p;
  p.run.prefs().setInt("tutv2", 1);
  p.gc.startWait = 1000;  // no hazards: only the pursuer
  p.gc.tutRunning = false;
  p.run.engine().input().setAcceleration({lane.tilt, 0, 0});
  p.run.gameSeconds(2.5);
  if (lane.creeping)
    p.gc.scene = 2;
  else
    p.pursuer.deathStrike = true;
  std::vector<df::Vec2> drawn;
  for (int i = 0; i < 60 * 120 && !p.bird.PlayerDead; ++i)
    // The contact comes in the frame's physics step, before the pursuer's own move of that frame.
    p.run.frame([&] { drawn = drawnPoints(p.pursuer.gameObject(), art); });
  ASSERT_TRUE(p.bird.PlayerDead) << "the pursuer never reached the character";
  ASSERT_FALSE(drawn.empty());
  const auto* body = p.bird.gameObject().get<df::PolygonCollider2D>();
  ASSERT_NE(body, nullptr);
  const std::vector<df::Vec2> outline = body->worldOutline();
  float nearest = 1e9f;
  for (df::Vec2 d : drawn) nearest = std::min(nearest, outside(outline, d));
  EXPECT_LE(nearest, 0.15f) << "died " << nearest << " from the drawn pursuer, at x "
                            << p.bird.transform().position().x;
}

INSTANTIATE_TEST_SUITE_P(Lanes, PursuerDrawnReach,
                         testing::Values(Lane{"LeftWall", -1, false}, Lane{"RightWall", 1, false},
                                         Lane{"Middle", 0, false}, Lane{"LeftOfMiddle", -0.08f, false},
                                         Lane{"CreepingAtTheLeftWall", -1, true},
                                         Lane{"CreepingAtTheRightWall", 1, true}),
                         [](const testing::TestParamInfo<Lane>& i) { return std::string(i.param.name); });

// The score plate and the strike skull stay clear of the pursuer's way: every pixel of the screen
// above the character's top, where the pursuer's lower edge closes in, is free of them, from the
// camera's first size to its widest.
TEST(PursuerDrawnReach, NothingOfTheInterfaceHidesItsEdge) {
  Pursuit p;
  const df::Camera& camera = p.run.get<df::Camera>();
  const float top = p.bird.transform().position().y + 0.45f;
  for (float size : {camera.orthographicSize, 7.6f}) {
    // The character's top in reference pixels from the screen's centre, y upward.
    const float eye = camera.gameObject().transform().position().y;
    const float characterTop = (top - eye) * 1920 / (2 * size);
    for (const char* name : {"scoreTextObj", "highscoreTextObj", "skullImg"}) {
      df::GameObject& o = p.run.object(name);
      const auto* image = o.get<df::UIImage>();
      const float half = image ? image->size.y / 2 : 40;  // a label: about a line
      EXPECT_LT(o.transform().position().y + half, characterTop) << name << " at camera size " << size;
    }
  }
}

// The main camera and its shaker.
struct Shaking {
  GameSceneRun run;
  deepfall::CameraShaker& shaker = run.get<deepfall::CameraShaker>();
  df::Transform& camera() { return shaker.mainCamera->transform(); }
  df::Vec3 rest = deepfall::CameraShaker::kRestPosition;
};

TEST(PursuerCameraShake, EachStepNudgesByAtMostTheMagnitudeAndStepsAddUp) {
  Shaking s;
  s.camera().localPosition = s.rest;
  const float m = s.shaker.shakeMagnitude;
  const df::Vec3 restInWorld = s.camera().parentToWorld(s.rest);
  float largest = 0;
  for (int i = 0; i < 200; ++i) {
    const df::Vec3 before = s.camera().position();
    const auto draws = s.run.engine().random().draws();
    s.shaker.StartCameraShaking();
    const df::Vec3 after = s.camera().position();
    ASSERT_EQ(s.run.engine().random().draws(), draws + 2);
    ASSERT_LE(std::fabs(after.x - before.x), m * 1.0001f) << "step " << i;
    ASSERT_LE(std::fabs(after.y - before.y), m * 1.0001f) << "step " << i;
    ASSERT_EQ(after.z, before.z);
    largest = std::max({largest, std::fabs(after.x - restInWorld.x), std::fabs(after.y - restInWorld.y)});
  }
  // Offsets add up from step to step rather than starting over from the rest position.
  EXPECT_GT(largest, m);
}

TEST(PursuerCameraShake, ShakesFromTheRestPositionAndReturnsThere) {
  Shaking s;
  s.camera().localPosition = {5, 1, -3};
  const auto draws = s.run.engine().random().draws();
  s.shaker.ShakeIt();
  EXPECT_EQ(s.camera().localPosition, s.rest);
  EXPECT_TRUE(s.shaker.isInvoking("StartCameraShaking"));

  s.run.frame();
  EXPECT_NE(s.camera().localPosition, s.rest);
  EXPECT_GT(s.run.engine().random().draws(), draws);
  s.run.gameSeconds(0.06);
  EXPECT_EQ(s.camera().localPosition, s.rest);
  EXPECT_FALSE(s.shaker.isInvoking("StartCameraShaking"));
  EXPECT_FALSE(s.shaker.isInvoking("stopCameraShaking"));
}

TEST(PursuerCameraShake, TheFirstStopEndsEveryShake) {
  Shaking s;
  s.shaker.shakeTime = 0.1f;
  const double t0 = s.run.engine().time().time;
  s.shaker.ShakeIt();
  s.run.frames(2);
  s.shaker.ShakeIt();  // a second hit during the shake: another schedule, its own stop later
  EXPECT_EQ(s.camera().localPosition, s.rest);

  s.run.gameSeconds(t0 + 0.105 - s.run.engine().time().time);
  EXPECT_FALSE(s.shaker.isInvoking("StartCameraShaking"));
  EXPECT_TRUE(s.shaker.isInvoking("stopCameraShaking"));
  EXPECT_EQ(s.camera().localPosition, s.rest);
  s.run.frame();
  EXPECT_EQ(s.camera().localPosition, s.rest);
  s.run.gameSeconds(0.05);
  EXPECT_FALSE(s.shaker.isInvoking("stopCameraShaking"));
  EXPECT_EQ(s.camera().localPosition, s.rest);
}

}  // namespace
