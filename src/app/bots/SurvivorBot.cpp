#include "app/bots/SurvivorBot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <tuple>

#include "gameflow/Tags.h"
#include "hazards/Coin.h"
#include "hazards/MoveUpRocks.h"
#include "hazards/MoveUpSpikes.h"
#include "hazards/shake.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/presentation/Camera.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "ui/PauseMenu.h"

namespace deepfall {

namespace {

// The character's half width and half height, as a box around its six-sided outline.
constexpr float kBirdHalf = 0.45f;
// Room kept from every hazard: first a comfortable one, then the least that still passes.
constexpr float kWideMargin = 0.15f, kNarrowMargin = 0.03f;
// The steering speed the planner counts on: a little under what the tilt gives, and while the
// control is held no more than the held blend settles at (the relaxed pull keeps it near 10.8).
constexpr float kSpeedTrust = 0.9f;
constexpr float kHeldSpeed = 10.8f;
// Pursuer heights: hold below the first, let go above the second; below the last, hold whatever
// comes (its lethal edge reaches the character at about 9.75).
constexpr float kHoldAt = 12.8f, kReleaseAt = 15.8f, kMustHoldAt = 10.6f;
// A dash: 30 units a second for 0.13 game seconds, of which the first 0.07 nothing hurts.
constexpr float kDashSpeed = 30, kDashLength = 0.13f, kDashGrace = 0.07f;
// Screen pixels a dash swipe travels (more than the 20 that count as a swipe).
constexpr float kSwipePixels = 200;
// A lane that stays free this many steps is as good as any; past that the target decides, at
// this many steps per unit of distance from it.
constexpr int kFreeEnough = 16;
constexpr float kTargetPull = 0.5f;
constexpr long kTapGapFrames = 2;
constexpr long kHoldRetryFrames = 10;
constexpr long kPressRetryFrames = 6;
constexpr long kDashRetryFrames = 20;
constexpr long kLookAfterFrames = 2;  // the pool fills before the first frame ends
// A coin is forgotten before it can be removed (7 game seconds after it came).
constexpr double kCoinKept = 6.5;
// Components looked at for new objects: the growth of the scene's list and this many more, at most the last.
constexpr std::size_t kNewLook = 12, kMostNewLook = 96;
constexpr float kDegrees = std::numbers::pi_v<float> / 180;

int laneOf(float x) {
  long i = std::lround((x - SurvivorBot::kLeft) / SurvivorBot::kLaneStep);
  return static_cast<int>(std::clamp(i, 0l, static_cast<long>(SurvivorBot::kLanes - 1)));
}

float laneX(int i) { return SurvivorBot::kLeft + SurvivorBot::kLaneStep * static_cast<float>(i); }

// The lanes whose centres lie strictly between `left` and `right`.
SurvivorBot::Lanes lanesBetween(float left, float right) {
  int i0 = static_cast<int>(std::floor((left - SurvivorBot::kLeft) / SurvivorBot::kLaneStep)) + 1;
  int i1 = static_cast<int>(std::ceil((right - SurvivorBot::kLeft) / SurvivorBot::kLaneStep)) - 1;
  i0 = std::max(i0, 0);
  i1 = std::min(i1, SurvivorBot::kLanes - 1);
  if (i0 > i1) return 0;
  return (SurvivorBot::kAllLanes >> (SurvivorBot::kLanes - 1 - i1)) & ~((SurvivorBot::Lanes{1} << i0) - 1);
}

// The lanes reachable from `lanes` by moving at most `reach` lanes through `free` ones.
SurvivorBot::Lanes spread(SurvivorBot::Lanes lanes, SurvivorBot::Lanes free, int reach) {
  for (int d = 0; d < reach; ++d) {
    SurvivorBot::Lanes wider = (lanes | (lanes << 1) | (lanes >> 1)) & free;
    if (wider == lanes) break;
    lanes = wider;
  }
  return lanes;
}

}  // namespace

void SurvivorBot::look(df::Scene& scene) {
  birdObject_ = scene.findWithTag(tag::kPlayer);
  bird_ = birdObject_ ? birdObject_->get<Bird>() : nullptr;
  body_ = birdObject_ ? birdObject_->get<df::Rigidbody2D>() : nullptr;
  pursuer_ = bird_ ? bird_->sk : nullptr;
  meter_ = bird_ ? bird_->p : nullptr;
  hazardCount_ = 0;
  meet(scene, 0, 0);
}

void SurvivorBot::measure(df::GameObject& o, const MoveUpRocks* rock, const MoveUpSpikes* riser) {
  if (!tag::isHurtingHazard(o) || hazardCount_ == hazards_.size()) return;
  for (std::size_t i = 0; i < hazardCount_; ++i)
    if (hazards_[i].object == &o) return;
  Hazard h;
  h.object = &o;
  h.rock = rock;
  h.riser = riser;
  const df::Transform& t = o.transform();
  df::Vec3 p = t.position();
  float scale = std::fabs(t.lossyScale().x);
  if (!(scale > 0)) return;
  float c = std::cos(-t.rotation() * kDegrees), s = std::sin(-t.rotation() * kDegrees);
  for (const auto& component : o.components()) {
    auto* collider = dynamic_cast<const df::Collider2D*>(component.get());
    if (!collider || collider->isTrigger || h.partCount == h.parts.size()) continue;
    Part part;
    part.collider = collider;
    part.circle = rock != nullptr;
    bool any = false;
    for (df::Vec2 q : collider->worldOutline()) {
      float dx = (q.x - p.x) / scale, dy = (q.y - p.y) / scale;
      float lx = c * dx - s * dy, ly = s * dx + c * dy;
      part.x0 = any ? std::min(part.x0, lx) : lx;
      part.x1 = any ? std::max(part.x1, lx) : lx;
      part.y0 = any ? std::min(part.y0, ly) : ly;
      part.y1 = any ? std::max(part.y1, ly) : ly;
      part.radius = std::max(part.radius, std::hypot(lx, ly));
      any = true;
    }
    if (any) h.parts[h.partCount++] = part;
  }
  if (h.partCount > 0) hazards_[hazardCount_++] = h;
}

// Rising hazards and coins among the scene's components from `from` on: pools grow and coins
// come by making new objects, whose components join the end of the scene's list.
void SurvivorBot::meet(df::Scene& scene, std::size_t from, double now) {
  const auto& all = scene.components();
  for (std::size_t i = from; i < all.size(); ++i) {
    df::Component* c = all[i];
    if (!c) continue;
    if (auto* rock = dynamic_cast<const MoveUpRocks*>(c)) {
      measure(c->gameObject(), rock, nullptr);
    } else if (auto* riser = dynamic_cast<const MoveUpSpikes*>(c)) {
      measure(c->gameObject(), nullptr, riser);
    } else if (auto* coin = dynamic_cast<const Coin*>(c); coin && coin->gameObject().compareTag(tag::kCoin)) {
      bool known = false;
      std::size_t free = coins_.size();
      for (std::size_t k = 0; k < coins_.size(); ++k) {
        known = known || coins_[k].coin == coin;
        if (!coins_[k].coin && free == coins_.size()) free = k;
      }
      if (!known && free < coins_.size()) coins_[free] = {coin, now};
    }
  }
  madeSeen_ = scene.madeCount();
  componentsSeen_ = all.size();
}

void SurvivorBot::lookForNew(df::Scene& scene, double now) {
  for (CoinSeen& c : coins_)
    if (c.coin && now - c.seenAt >= kCoinKept) c = {};
  if (scene.madeCount() == madeSeen_) return;
  // The new objects' components, and a few before them in case others were taken out meanwhile.
  const std::size_t size = scene.components().size();
  std::size_t grown = size > componentsSeen_ ? size - componentsSeen_ : 0;
  std::size_t look = std::min(size, std::min(grown + kNewLook, kMostNewLook));
  meet(scene, size - look, now);
}

// The parts of every hazard in view (its top above the bottom of the camera's view), as they are now.
void SurvivorBot::see(float birdY, float viewBottom) {
  seenCount_ = 0;
  for (std::size_t i = 0; i < hazardCount_; ++i) {
    const Hazard& h = hazards_[i];
    const df::GameObject& o = *h.object;
    if (!o.activeInHierarchy() || o.destroyed()) continue;
    const df::Transform& t = o.transform();
    df::Vec3 p = t.position();
    if (p.y > birdY + 4) continue;  // risen past the character
    float scale = std::fabs(t.lossyScale().x);
    float rise = h.rock ? h.rock->speed2 : h.riser->speed;
    // A rock's parts are circles; only boxes turn with their object.
    float c = 1, s = 0;
    if (!h.rock) {
      c = std::cos(t.rotation() * kDegrees);
      s = std::sin(t.rotation() * kDegrees);
    }
    for (std::size_t k = 0; k < h.partCount && seenCount_ < seen_.size(); ++k) {
      const Part& part = h.parts[k];
      if (!part.collider->isActiveAndEnabled()) continue;
      Seen v{};
      v.rise = std::max(0.0f, rise);
      if (part.circle) {
        v.circle = true;
        v.cx = p.x;
        v.cy = p.y;
        v.radius = part.radius * scale;
        v.x0 = p.x - v.radius;
        v.x1 = p.x + v.radius;
        v.y0 = p.y - v.radius;
        v.y1 = p.y + v.radius;
      } else {
        bool any = false;
        for (float lx : {part.x0, part.x1})
          for (float ly : {part.y0, part.y1}) {
            float wx = p.x + scale * (c * lx - s * ly), wy = p.y + scale * (s * lx + c * ly);
            v.x0 = any ? std::min(v.x0, wx) : wx;
            v.x1 = any ? std::max(v.x1, wx) : wx;
            v.y0 = any ? std::min(v.y0, wy) : wy;
            v.y1 = any ? std::max(v.y1, wy) : wy;
            any = true;
          }
      }
      if (v.y1 < viewBottom) continue;  // not on the screen yet
      if (!v.circle) {
        v.cx = (v.x0 + v.x1) / 2;
        v.cy = (v.y0 + v.y1) / 2;
      }
      seen_[seenCount_++] = v;
    }
  }
}

void SurvivorBot::block(float birdY, float margin) {
  blocked_.fill(0);
  const float bandLo = birdY - kBirdHalf - margin, bandHi = birdY + kBirdHalf + margin;
  for (std::size_t n = 0; n < seenCount_; ++n) {
    const Seen& v = seen_[n];
    // The steps in which the part's height, swept over the step, meets the character's.
    int first = 0, last = kSteps - 1;
    if (v.rise > 0) {
      first = std::max(0, static_cast<int>(std::floor((bandLo - v.y1) / v.rise / kStep)));
      last = std::min(kSteps - 1, static_cast<int>(std::floor((bandHi - v.y0) / v.rise / kStep)));
    } else if (v.y0 >= bandHi || v.y1 <= bandLo) {
      continue;
    }
    for (int k = first; k <= last; ++k) {
      float ta = kStep * static_cast<float>(k), tb = ta + kStep;
      float left = v.x0 - margin, right = v.x1 + margin;
      if (v.circle) {
        // Nearest the centre comes to the character's band during the step.
        float cLo = v.cy + v.rise * ta, cHi = v.cy + v.rise * tb;
        float gap = std::max({0.0f, bandLo + margin - cHi, cLo - (bandHi - margin)});
        float r = v.radius + margin;
        if (gap >= r) continue;
        float half = std::sqrt(r * r - gap * gap);
        left = v.cx - half;
        right = v.cx + half;
      }
      blocked_[static_cast<std::size_t>(k)] |= lanesBetween(left - kBirdHalf, right + kBirdHalf);
    }
  }
}

bool SurvivorBot::plan(int from, float lanesPerStep) {
  const int reach = static_cast<int>(lanesPerStep);
  through_[kSteps] = kAllLanes;
  for (int k = kSteps - 1; k >= 0; --k) {
    const Lanes free = ~blocked_[static_cast<std::size_t>(k)] & kAllLanes;
    through_[static_cast<std::size_t>(k)] = spread(through_[static_cast<std::size_t>(k + 1)] & free, free, reach);
  }
  return (through_[0] >> from) & 1;
}

int SurvivorBot::firstMove(int from, float lanesPerStep, float target) const {
  const Lanes free0 = ~blocked_[0] & kAllLanes;
  // The lanes a step's move can reach along free lanes, or any in reach when the character is
  // caught already.
  const Lanes start = Lanes{1} << from;
  const int reach = static_cast<int>(lanesPerStep);
  Lanes reachable = (free0 & start) ? spread(start, free0, reach) : spread(start, kAllLanes, reach);
  Lanes candidates = reachable & through_[1];
  // How many steps each lane stays free.
  std::array<int, kLanes> freeFor;
  freeFor.fill(kSteps);
  Lanes open = kAllLanes;
  for (int k = 0; k < kSteps && open; ++k) {
    Lanes closing = open & blocked_[static_cast<std::size_t>(k)];
    open &= ~closing;
    for (; closing; closing &= closing - 1) freeFor[static_cast<std::size_t>(std::countr_zero(closing))] = k;
  }
  // Free for longer first, up to the time a dodge needs; then nearer the target.
  int best = -1;
  float bestCost = 0;
  for (; candidates; candidates &= candidates - 1) {
    int i = std::countr_zero(candidates);
    float cost = -static_cast<float>(std::min(freeFor[static_cast<std::size_t>(i)], kFreeEnough)) +
                 kTargetPull * std::fabs(laneX(i) - target) + 0.01f * static_cast<float>(std::abs(i - from));
    if (best < 0 || cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  return best;
}

// Plays a dash swiped now, frame by frame and physics step by physics step, as the game will: the
// swipe ends on the next frame, whose update starts the dash and its grace; the steps of the
// frames after move the character at the dash's speed. Hazards move once a frame, in the update.
// A contact that begins in the grace does not hurt, nor later while it lasts, so a fast hazard
// may pass through; any other that begins does. Whether a frame has a physics step, and so can
// begin a contact, hangs on rounding, so a frame counts as touching when the character's way and
// the hazard's way since the last frame cross, and a touch must either be over within the grace
// or start two frames before its end.
bool SurvivorBot::dashClear(const Motion& m, int side, float birdY) const {
  const auto framesFor = [&](float seconds) { return static_cast<int>(std::ceil(seconds / m.frameTime - 1e-4f)); };
  const int graceTo = 1 + framesFor(kDashGrace), dashTo = 1 + framesFor(kDashLength);
  // Played until the plan's step after the dash, from which the plan knows the way on.
  const int landStep =
      std::min(kSteps, static_cast<int>(std::ceil(m.frameTime * static_cast<float>(dashTo + 2) / kStep)));
  const int frames = static_cast<int>(std::ceil(kStep * static_cast<float>(landStep) / m.frameTime)) + 1;
  auto harmless = [&](int first, int last) {
    return first == 0 || (first >= 2 && (last <= graceTo || first < graceTo));
  };
  constexpr int kNone = -1;
  std::array<int, std::tuple_size_v<decltype(seen_)>> since;  // the frame a touch began, or kNone
  since.fill(kNone);
  float x = m.x0;
  double physics = m.physicsTime;
  for (int j = 0; j <= frames; ++j) {
    const double frameEnd = m.time + m.frameTime * static_cast<double>(j + 1);
    const float speed = j == 0        ? m.lastSpeed
                        : j == 1      ? static_cast<float>(side) * m.speed
                        : j <= dashTo ? static_cast<float>(side) * kDashSpeed
                                      : 0.0f;
    float from = x;
    for (; physics + df::Time::kPhysicsStep <= frameEnd + 1e-9; physics += df::Time::kPhysicsStep)
      x = std::clamp(x + speed * df::Time::kPhysicsStep, kLeft, -kLeft);
    const float lo = std::min(from, x), hi = std::max(from, x);
    const float t0 = m.frameTime * static_cast<float>(std::max(0, j - 1)), t1 = m.frameTime * static_cast<float>(j);
    for (std::size_t n = 0; n < seenCount_; ++n) {
      const Seen& v = seen_[n];
      bool touches = v.x0 - kNarrowMargin < hi + kBirdHalf && v.x1 + kNarrowMargin > lo - kBirdHalf &&
                     v.y0 + v.rise * t0 - kNarrowMargin < birdY + kBirdHalf &&
                     v.y1 + v.rise * t1 + kNarrowMargin > birdY - kBirdHalf;
      if (touches && since[n] == kNone) since[n] = j;
      if (!touches && since[n] != kNone) {
        if (!harmless(since[n], j - 1)) return false;
        since[n] = kNone;
      }
    }
  }
  for (std::size_t n = 0; n < seenCount_; ++n)
    if (since[n] != kNone && !harmless(since[n], frames)) return false;
  return (through_[static_cast<std::size_t>(landStep)] >> laneOf(x)) & 1;
}

void SurvivorBot::act(long frame, double realTime, df::Engine& engine, Actions& actions) {
  df::Scene* scene = engine.activeScene();
  if (scene != scene_) {
    scene_ = scene;
    framesInScene_ = 0;
    bird_ = nullptr;
    birdObject_ = nullptr;
    hazardCount_ = 0;
    coins_ = {};
    madeSeen_ = 0;
    holding_ = false;
    sending_ = false;
    secondTapAt_ = -1;
  }
  // Frames come at the pace of the driver's clock; the next is taken to last as long as the last.
  const double realFrame = std::clamp(realTime - lastRealTime_, 1e-3, static_cast<double>(df::Time::kMaxFrameTime));
  lastRealTime_ = realTime;
  if (!scene || ++framesInScene_ < kLookAfterFrames) return;
  if (!birdObject_) look(*scene);
  if (!bird_ || !birdObject_->activeInHierarchy() || birdObject_->destroyed() || bird_->PlayerDead) return;

  // The revive offer freezes the game: its button is what a player taps (it is covered for the
  // first half second; a tap then does nothing and is made again).
  if (bird_->reviveOfferOpen()) {
    if (frame >= nextPressAt_) {
      actions.press("reviveButton");
      nextPressAt_ = frame + kPressRetryFrames;
    }
    return;
  }
  if (bird_->pause && bird_->pause->paused) return;

  const df::Time& time = engine.time();
  const double now = time.time;
  lookForNew(*scene, now);
  df::Vec3 at = birdObject_->transform().position();
  float viewBottom = -1e9f;
  if (bird_->mainCamera && bird_->mainCam)
    viewBottom = bird_->mainCamera->transform().position().y - bird_->mainCam->orthographicSize;
  see(at.y, viewBottom);

  // Where the character will be when this frame's tilt takes hold: the frame's physics steps run
  // before its update reads the tilt, so they still move it at the last frame's.
  const float frameTime = time.timeScale * static_cast<float>(realFrame);
  auto stepsBy = [&](double t) {
    return std::max(0.0, std::floor((t - time.physicsTime) / df::Time::kPhysicsStep + 1e-6));
  };
  const double stepsNow = stepsBy(time.time + frameTime);
  const double stepsNext = std::max(1.0, stepsBy(time.time + 2 * frameTime) - stepsNow);
  float lastSpeed = lastTilt_ * bird_->movespeed;
  if (bird_->dashedLP || bird_->dashedRP || bird_->intro) lastSpeed = body_ ? body_->velocity().x : 0;
  float x = std::clamp(at.x + lastSpeed * df::Time::kPhysicsStep * static_cast<float>(stepsNow), kLeft, -kLeft);
  const Motion motion{at.x, lastSpeed, bird_->movespeed, frameTime, time.time, time.physicsTime};
  const int from = laneOf(x);

  const bool smashing = (meter_ && meter_->smash) || bird_->Ppressed;
  const bool shielded = smashing || bird_->coolDown;
  const float height = pursuer_ ? pursuer_->transform().localPosition.y : 100;
  sending_ = sending_ ? height < kReleaseAt : height < kHoldAt;
  const bool wantHold = sending_ && !smashing && pursuer_ && !pursuer_->deathStrike;
  const float speed = std::max(0.0f, bird_->movespeed) * kSpeedTrust;
  const float heldSpeed = std::min(speed, kHeldSpeed * kSpeedTrust);
  auto lanes = [](float s) { return s * kStep / kLaneStep; };

  // The target: the next coin that reaches the character's height in time, else the middle.
  float target = 0;
  float soonest = kStep * kSteps;
  for (const CoinSeen& c : coins_) {
    if (!c.coin) continue;
    const df::GameObject& o = c.coin->gameObject();
    auto* trigger = o.get<df::CircleCollider2D>();
    if (!o.activeInHierarchy() || o.destroyed() || !trigger || !trigger->isActiveAndEnabled() || !c.coin->rb) continue;
    df::Vec3 p = o.transform().position();
    df::Vec2 v = c.coin->rb->velocity();
    if (v.y <= 0 || p.y > at.y) continue;
    float t = (at.y - p.y) / v.y;
    if (t < soonest && std::fabs(p.x + v.x * t - x) <= speed * t + 0.5f) {
      soonest = t;
      target = p.x + v.x * t;
    }
  }

  // A plan at the held speed first when the pursuer wants sending back; else, or when that is
  // not safe, at the free speed; with the wide margin first, then the narrow one.
  bool hold = false;
  bool clear = false;
  float usedSpeed = speed;
  block(at.y, kWideMargin);
  if (wantHold && plan(from, lanes(heldSpeed))) {
    hold = true;
    clear = true;
    usedSpeed = heldSpeed;
  } else if (plan(from, lanes(speed))) {
    clear = true;
  } else {
    block(at.y, kNarrowMargin);
    clear = plan(from, lanes(speed));
  }
  if (wantHold && height < kMustHoldAt) hold = true;

  int move = firstMove(from, lanes(usedSpeed), target);
  int dashSide = 0;
  if (!clear && !shielded) {
    // Cornered: a dash that meets nothing outside its grace and lands somewhere safe; else a
    // smash with a full meter, which bursts through everything.
    bool ready = meter_ && meter_->activeP && !bird_->preventDoublePower && !bird_->revivePowerTime;
    bool dashed = false;
    if (frame >= nextDashAt_ && !bird_->intro && secondTapAt_ < 0) {
      for (int side : {move >= from ? 1 : -1, move >= from ? -1 : 1}) {
        if (!dashClear(motion, side, at.y)) continue;
        actions.swipe(static_cast<float>(side) * kSwipePixels);
        dashSide = side;
        nextDashAt_ = frame + kDashRetryFrames;
        lastSwipeAt_ = frame;
        hold = false;
        dashed = true;
        break;
      }
    }
    if (!dashed && ready && secondTapAt_ < 0 && frame > lastSwipeAt_ + 1) {
      actions.tap(static_cast<float>(width_) / 2, static_cast<float>(height_) / 2);
      secondTapAt_ = frame + kTapGapFrames;
    }
  }
  if (secondTapAt_ == frame) {
    actions.tap(static_cast<float>(width_) / 2, static_cast<float>(height_) / 2);
    secondTapAt_ = -1;
  }

  float goal = move >= 0 ? laneX(move) : x;
  // Full tilt until the goal is within the next frame's travel.
  float travel = std::max(bird_->movespeed, 1.0f) * df::Time::kPhysicsStep * static_cast<float>(stepsNext);
  // A dash is played ahead with the tilt full its way until it starts.
  lastTilt_ = dashSide != 0 ? static_cast<float>(dashSide) : std::clamp((goal - x) / travel, -1.0f, 1.0f);
  actions.tilt(lastTilt_);

  // A hit or a dash lets go of the control, so a press is sent again while the game does not see one.
  holding_ = hold;
  if (holding_ != bird_->pressed && frame >= nextHoldAt_) {
    actions.hold(holding_);
    nextHoldAt_ = frame + kHoldRetryFrames;
  }
}

}  // namespace deepfall
