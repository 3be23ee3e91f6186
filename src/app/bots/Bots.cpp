#include "app/bots/Bots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/bots/SurvivorBot.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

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
