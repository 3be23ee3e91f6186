#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/bots/Bots.h"

namespace df {
class Collider2D;
class GameObject;
class Rigidbody2D;
class Scene;
}  // namespace df

namespace deepfall {

class Bird;
class Coin;
class MoveUpRocks;
class MoveUpSpikes;
class PowerBar;
class shake;

// Stays alive as long as it can, looking at the game as a player looks at the screen. It sees
// every hazard that has come into view, with its shape and its rising speed, and plans a path
// across the shaft over the next second and a half that keeps clear of all of them at the speed
// the tilt steers at; among the safe paths it takes the one towards a coin, else towards the
// middle. It holds to send the pursuer back up while the way ahead leaves time for the slower
// steering; when no path is clear it dashes aside, or lets a fast hazard pass through in a dash's
// grace, or smashes with a full power meter; and it takes the revive offer by tapping its button.
class SurvivorBot : public Bot {
 public:
  SurvivorBot(int width, int height) : width_(width), height_(height) {}
  void act(long frame, double realTime, df::Engine& engine, Actions& actions) override;

  // The shaft as the planner sees it: lanes across it, a tenth of a unit apart.
  static constexpr float kLeft = -3, kLaneStep = 0.1f;
  static constexpr int kLanes = 61;  // to x 3
  // A set of lanes, one bit each from the left.
  using Lanes = std::uint64_t;
  static constexpr Lanes kAllLanes = (Lanes{1} << kLanes) - 1;
  // Game seconds per planning step, and steps ahead.
  static constexpr float kStep = 0.05f;
  static constexpr int kSteps = 30;

 private:
  // A collider part of a pooled hazard: a circle (rocks) or a box, in the hazard's own units.
  struct Part {
    const df::Collider2D* collider = nullptr;
    bool circle = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box, at scale 1 and no rotation
    float radius = 0;                      // circle
  };
  struct Hazard {
    df::GameObject* object = nullptr;
    const MoveUpRocks* rock = nullptr;
    const MoveUpSpikes* riser = nullptr;
    std::array<Part, 2> parts{};
    std::size_t partCount = 0;
  };
  // A part in view this frame, in world units: its box now (a circle's centre and radius) and its
  // rising speed.
  struct Seen {
    bool circle;
    float x0, y0, x1, y1;
    float cx, cy, radius;
    float rise;
  };
  // How the character moves now, for playing a dash ahead.
  struct Motion {
    float x0;         // where the character is
    float lastSpeed;  // sideways, over the next frame's physics
    float speed;      // what a full tilt gives
    float frameTime;  // game seconds a frame takes
    double time, physicsTime;
  };
  struct CoinSeen {
    const Coin* coin = nullptr;
    double seenAt = 0;  // game time
  };

  void look(df::Scene& scene);
  void measure(df::GameObject& object, const MoveUpRocks* rock, const MoveUpSpikes* riser);
  void meet(df::Scene& scene, std::size_t from, double now);
  // Forgets coins that may be gone and meets what the scene has made since the last frame.
  void lookForNew(df::Scene& scene, double now);
  void see(float birdY, float viewBottom);
  // Marks the lanes each step leaves the character no room in, with `margin` to spare.
  void block(float birdY, float margin);
  // Works out, step by step from the last, where the character can be at each step and still get
  // through to the end; false when it cannot get through from where it is.
  bool plan(int from, float lanesPerStep);
  // The lane to make for in the first step: reachable, safe onward, nearest `target`.
  int firstMove(int from, float lanesPerStep, float target) const;
  // Whether a dash to `side` (-1 left, 1 right) swiped now meets nothing that hurts and ends where
  // the character can get through onward.
  bool dashClear(const Motion& motion, int side, float birdY) const;

  int width_, height_;
  df::Scene* scene_ = nullptr;
  long framesInScene_ = 0;
  df::GameObject* birdObject_ = nullptr;
  Bird* bird_ = nullptr;
  df::Rigidbody2D* body_ = nullptr;
  shake* pursuer_ = nullptr;
  PowerBar* meter_ = nullptr;
  std::array<Hazard, 64> hazards_{};
  std::size_t hazardCount_ = 0;
  std::array<Seen, 48> seen_{};
  std::size_t seenCount_ = 0;
  std::array<CoinSeen, 16> coins_{};
  std::size_t madeSeen_ = 0, componentsSeen_ = 0;
  // Per step, the lanes a hazard leaves no room in, and the lanes from which the character can get
  // through to the end of the plan.
  std::array<Lanes, kSteps> blocked_{};
  std::array<Lanes, kSteps + 1> through_{};
  double lastRealTime_ = 0;
  float lastTilt_ = 0;
  bool holding_ = false;
  bool sending_ = false;  // sending the pursuer back up: from kHoldAt until kReleaseAt
  long nextHoldAt_ = 0;
  long secondTapAt_ = -1;
  long nextPressAt_ = 0;
  long nextDashAt_ = 0;
  long lastSwipeAt_ = -10;
};

}  // namespace deepfall
