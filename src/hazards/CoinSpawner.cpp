#include "hazards/CoinSpawner.h"

#include "gameflow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"

namespace deepfall {

namespace {
// Where coins enter the shaft; the tutorial's a little higher.
constexpr float kSpawnHalfWidth = 1.4f;
constexpr float kSpawnY = -3.5f;
constexpr float kTutSpawnY = -3;
// Whole game seconds to the next coin; a running smash puts it much further off.
constexpr int kWaitMin = 3, kWaitMax = 50;
constexpr int kSmashWaitMin = 47, kSmashWaitMax = 70;
// The tutorial's bursts: 2 to 4 s apart, one to three coins 0.2 to 0.4 s apart.
constexpr float kBurstGapMin = 2, kBurstGapMax = 4;
constexpr int kBurstCountMin = 1, kBurstCountMax = 4;
constexpr float kBurstStepMin = 0.2f, kBurstStepMax = 0.4f;
}  // namespace

// Only runs that are past the tutorial get coins on their own; the tutorial asks for its coins.
void CoinSpawner::onStart() {
  if (engine().prefs().getInt("tutv2") != 0) start(SpawnCoins());
}

df::Sequence CoinSpawner::SpawnCoins() {
  df::Random& random = engine().random();
  while (!bd->PlayerDead) {
    // The point is drawn every round, also when a tutorial step holds the coins back.
    const float x = random.range(-kSpawnHalfWidth, kSpawnHalfWidth);
    if (gm->stepTwo || gm->stepThree || gm->stepFour) {
      co_await df::nextFrame();
      continue;
    }
    // Decided as the wait starts: a smash that ends meanwhile does not bring the coin sooner.
    const bool smashing = bd->Ppressed;
    const int wait = smashing ? random.range(kSmashWaitMin, kSmashWaitMax) : random.range(kWaitMin, kWaitMax);
    co_await df::waitSeconds(wait);
    // A death during the wait ends the coins: none comes out behind the end-of-run menu.
    if (bd->PlayerDead) break;
    scene().instantiate(coinB, {x, kSpawnY, 0}, transform().rotation());
  }
}

void CoinSpawner::Tut() {
  if (tuting) return;
  start(TutCoins());
  tuting = true;
}

// Bursts for as long as the tutorial's collecting step lasts; each burst checks the step again.
df::Sequence CoinSpawner::TutCoins() {
  if (!gm->stepFour) co_return;
  df::Random& random = engine().random();
  co_await df::waitSeconds(random.range(kBurstGapMin, kBurstGapMax));
  // The bound is drawn afresh at every test: a second coin comes with chance 2/3, a third with 2/9.
  for (int count = 0; count < random.range(kBurstCountMin, kBurstCountMax); ++count) {
    const float x = random.range(-kSpawnHalfWidth, kSpawnHalfWidth);
    scene().instantiate(coinB, {x, kTutSpawnY, 0}, transform().rotation());
    co_await df::waitSeconds(random.range(kBurstStepMin, kBurstStepMax));
  }
  start(TutCoins());
}

const df::FieldTable& CoinSpawner::fields() const {
  static const df::FieldTable table{
      {"tuting", &CoinSpawner::tuting},
      {"gm", &CoinSpawner::gm},
      {"bd", &CoinSpawner::bd},
      {"coinB", &CoinSpawner::coinB},
  };
  return table;
}

}  // namespace deepfall
