#include "app/Bots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "hazards/shake.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "player/Bird.h"
#include "player/PowerBar.h"

namespace deepfall {

namespace {

// Sways from side to side, a little more or less each way, and taps the screen now and then.
class WobbleBot : public Bot {
 public:
  WobbleBot(std::uint64_t seed, int width, int height)
      // Kept apart from the game's own sequence even when both start from the same seed.
      : random_(seed ^ 0x9e3779b97f4a7c15ull), width_(width), height_(height) {
    amplitude_ = random_.range(0.2f, 0.6f);
    nextTap_ = random_.range(1.0f, 3.0f);
  }

  void act(long, double realTime, df::Engine&, Actions& actions) override {
    constexpr double kSwayPeriod = 3.0;  // seconds for a full left-right-left cycle
    long halfCycle = static_cast<long>(std::floor(realTime / (kSwayPeriod / 2)));
    if (halfCycle != halfCycle_) {
      halfCycle_ = halfCycle;
      amplitude_ = random_.range(0.2f, 0.6f);
    }
    double phase = std::sin(2 * std::numbers::pi * realTime / kSwayPeriod);
    actions.tilt(static_cast<float>(amplitude_ * phase));
    if (realTime >= nextTap_) {
      float x = random_.range(0.2f, 0.8f) * static_cast<float>(width_);
      float y = random_.range(0.3f, 0.7f) * static_cast<float>(height_);
      actions.tap(x, y);
      nextTap_ = realTime + random_.range(1.0f, 3.0f);
    }
  }

 private:
  df::Random random_;
  int width_, height_;
  long halfCycle_ = 0;
  float amplitude_ = 0;
  double nextTap_ = 0;
};

// Stays alive as long as it can, looking at the game as a player looks at the screen: it steers
// into the widest gap among the hazards rising toward the character, holds to send the pursuer
// back up when it comes close, and smashes with a full power meter when a hazard is about to hit.
class SurvivorBot : public Bot {
 public:
  SurvivorBot(int width, int height) : width_(width), height_(height) {}

  void act(long frame, double, df::Engine& engine, Actions& actions) override {
    df::Scene* scene = engine.activeScene();
    if (scene != scene_) {
      scene_ = scene;
      framesInScene_ = 0;
      bird_ = nullptr;
      hazards_.clear();
    }
    if (!scene || ++framesInScene_ < kLookAfterFrames) return;
    if (!bird_) look(*scene);
    if (!bird_ || !bird_->activeInHierarchy() || bird_->destroyed()) return;

    df::Vec3 at = bird_->transform().position();
    // Each lane's threat, and the threat of what is close enough to hit on the way there.
    std::size_t seenCount = 0;
    for (const Hazard& h : hazards_)
      if (seenCount < seen_.size() && see(h, at, seen_[seenCount])) ++seenCount;
    std::array<float, kLanes> threatAt{}, nearAt{};
    for (std::size_t i = 0; i < kLanes; ++i)
      for (std::size_t k = 0; k < seenCount; ++k) {
        threatAt[i] += threat(seen_[k], laneX(i), kLookAhead);
        nearAt[i] += threat(seen_[k], laneX(i), kNear);
      }
    std::size_t here = static_cast<std::size_t>(
        std::clamp(std::lround((at.x - kLeft) / kLaneStep), 0l, static_cast<long>(kLanes) - 1));
    float best = at.x, bestCost = 1e30f, danger = threatAt[here];
    for (std::size_t i = 0; i < kLanes; ++i) {
      float cost = threatAt[i] + kTravelCost * std::fabs(laneX(i) - at.x);
      for (std::size_t k = std::min(i, here); k <= std::max(i, here); ++k) cost += kCrossCost * nearAt[k];
      if (cost < bestCost) {
        bestCost = cost;
        best = laneX(i);
      }
    }
    actions.tilt(std::clamp((best - at.x) * kSteerGain, -1.0f, 1.0f));

    // The pursuer creeps down while the character falls at normal speed; holding sends it back up.
    // A hit lets go of the control, so a press is sent again while the game does not see one.
    if (pursuer_ && player_) {
      float height = pursuer_->transform().localPosition.y;
      holding_ = holding_ ? height < kReleaseAt : height < kHoldAt;
      if (holding_ != player_->pressed && frame >= nextHoldAt_) {
        actions.hold(holding_);
        nextHoldAt_ = frame + kHoldRetryFrames;
      }
    }
    // A smash bursts through everything: two taps in the middle of the screen.
    if (secondTapAt_ == frame) {
      actions.tap(static_cast<float>(width_) / 2, static_cast<float>(height_) / 2);
      secondTapAt_ = -1;
    } else if (secondTapAt_ < 0 && danger > kSmashDanger && meter_ && meter_->activeP) {
      actions.tap(static_cast<float>(width_) / 2, static_cast<float>(height_) / 2);
      secondTapAt_ = frame + kTapGapFrames;
    }
  }

 private:
  struct Hazard {
    df::GameObject* object;
    float left, right, radius;  // of its colliders, in its own units, at a scale of 1
  };

  // The shaft's lanes, world x, kept a little off its walls.
  static constexpr float kLeft = -2.6f, kLaneStep = 0.1f;
  static constexpr std::size_t kLanes = 53;       // to x 2.6
  static constexpr float kBirdHalfWidth = 0.75f;  // with a margin
  static constexpr float kLookAhead = 8;          // world units below the character
  static constexpr float kNear = 2.5f;            // close enough to hit while crossing
  static constexpr float kCrossCost = 0.5f;
  static constexpr float kTravelCost = 0.02f;
  static constexpr float kSteerGain = 1.5f;
  static constexpr float kHoldAt = 12.8f, kReleaseAt = 15.8f;  // pursuer heights
  static constexpr float kSmashDanger = 2;
  static constexpr long kTapGapFrames = 6;
  static constexpr long kHoldRetryFrames = 10;
  static constexpr long kLookAfterFrames = 2;  // the pool fills before the first frame ends

  static float laneX(std::size_t i) { return kLeft + kLaneStep * static_cast<float>(i); }

  // Where a hazard is now, as seen from the character: its sideways span and how far below it is.
  struct Seen {
    float left, right, below, reach;
  };

  static bool see(const Hazard& h, df::Vec3 bird, Seen& seen) {
    const df::GameObject& o = *h.object;
    if (!o.activeInHierarchy() || o.destroyed()) return false;
    const df::Transform& t = o.transform();
    df::Vec3 p = t.position();
    float scale = std::fabs(t.lossyScale().x);
    float reach = h.radius * scale;
    float below = bird.y - p.y;
    if (below < -reach || below > kLookAhead + reach) return false;
    seen = {p.x - reach, p.x + reach, below, reach};
    if (std::fabs(std::remainder(t.rotation(), 360.0f)) < 1) {
      seen.left = p.x + h.left * scale;
      seen.right = p.x + h.right * scale;
    }
    return true;
  }

  // How much a hazard threatens the character in `lane`: its overlap with the character's width,
  // the more the closer it has come.
  static float threat(const Seen& h, float lane, float lookAhead) {
    if (h.below > lookAhead + h.reach) return 0;
    float overlap = std::min(h.right, lane + kBirdHalfWidth) - std::max(h.left, lane - kBirdHalfWidth);
    if (overlap <= -kBirdHalfWidth) return 0;
    float closeness = 1 / (0.3f + std::max(0.0f, h.below - h.reach));
    return (overlap > 0 ? 1 + overlap : 0.3f * (1 + overlap / kBirdHalfWidth)) * closeness;
  }

  // Finds the character, the pursuer, the power meter and every pooled hazard once per scene.
  void look(df::Scene& scene) {
    bird_ = scene.findWithTag("Player");
    player_ = bird_ ? bird_->get<deepfall::Bird>() : nullptr;
    for (df::Component* c : scene.components()) {
      if (auto* s = dynamic_cast<deepfall::shake*>(c)) pursuer_ = &s->gameObject();
      if (auto* m = dynamic_cast<deepfall::PowerBar*>(c)) meter_ = m;
    }
    for (df::GameObject* o : scene.objects()) {
      if (!(o->compareTag("Hazard1") || o->compareTag("Wall Ob") || o->compareTag("Hazard") ||
            o->compareTag("Hazard3")))
        continue;
      Hazard h{o, 0, 0, 0};
      const df::Transform& t = o->transform();
      df::Vec3 p = t.position();
      float scale = std::fabs(t.lossyScale().x);
      if (!(scale > 0)) continue;
      bool any = false;
      for (const auto& c : o->components()) {
        auto* collider = dynamic_cast<df::Collider2D*>(c.get());
        if (!collider || collider->isTrigger) continue;
        for (df::Vec2 q : collider->worldOutline()) {
          float dx = (q.x - p.x) / scale, dy = (q.y - p.y) / scale;
          h.left = any ? std::min(h.left, dx) : dx;
          h.right = any ? std::max(h.right, dx) : dx;
          h.radius = std::max(h.radius, std::hypot(dx, dy));
          any = true;
        }
      }
      if (any) hazards_.push_back(h);
    }
  }

  int width_, height_;
  df::Scene* scene_ = nullptr;
  long framesInScene_ = 0;
  df::GameObject* bird_ = nullptr;
  deepfall::Bird* player_ = nullptr;
  df::GameObject* pursuer_ = nullptr;
  deepfall::PowerBar* meter_ = nullptr;
  std::vector<Hazard> hazards_;
  std::array<Seen, 32> seen_{};  // the hazards in sight this frame
  bool holding_ = false;
  long nextHoldAt_ = 0;
  long secondTapAt_ = -1;
};

}  // namespace

const std::vector<std::string>& botNames() {
  static const std::vector<std::string> names{"none", "wobble", "survivor"};
  return names;
}

bool isBotName(const std::string& name) {
  const auto& names = botNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::unique_ptr<Bot> makeBot(const std::string& name, std::uint64_t seed, int screenWidth, int screenHeight) {
  if (name == "wobble") return std::make_unique<WobbleBot>(seed, screenWidth, screenHeight);
  if (name == "survivor") return std::make_unique<SurvivorBot>(screenWidth, screenHeight);
  return nullptr;
}

}  // namespace deepfall
