// What the recorded rock groups cost with the shipped level data: reading the text once per game
// scene, and the frame in which the group handler takes a request (two walks of the whole list,
// then the first rock), next to a frame in which it only waits.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gameflow/GameController.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/LevelText.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/Resources.h"
#include "scenes/LevelAsset.h"

namespace {

void LevelDataRead(benchmark::State& state) {
  const std::string text(deepfall::levelAssetText());
  for (auto _ : state) {
    deepfall::LevelText::Result read = deepfall::LevelText::read(text);
    benchmark::DoNotOptimize(read.data.groups.rocks.data());
  }
  state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}
BENCHMARK(LevelDataRead)->Unit(benchmark::kMillisecond);

// The handler with the placing of its entries left out, so that a frame's cost is the handler's own.
class PlacingNothing : public deepfall::JsonData {
 public:
  using JsonData::JsonData;

 protected:
  void placeEntry(bool) override {}
};

// A scene holding only the handler and a run controller that is never switched on, whose ramps
// the handler reads.
class HandlerOnly {
 public:
  HandlerOnly() {
    df::GameRegistry registry;
    registry.scenes.push_back({0, "bench", [this](df::Scene& s) {
                                 df::GameObject& run = s.create("GameController", "GameController", nullptr);
                                 run.setActive(false);
                                 jd_ = &s.create("Recorder", "Recorder", nullptr).add<PlacingNothing>();
                                 jd_->gm = &run.add<deepfall::GameController>();
                               }});
    engine_ = std::make_unique<df::Engine>(df::EngineConfig{}, std::move(registry));
    engine_->resources().addText("lvl1", std::string(deepfall::levelAssetText()));
    engine_->loadScene(0);
    frame();
  }
  // Frames of a third of a second, the longest the clock takes, so that groups play out quickly.
  void frame() { engine_->frame(static_cast<double>(frames_++) / 3.0); }
  void finishGroup() {
    while (!jd_->groupSpawning || jd_->spawning) {
      jd_->spawning = jd_->spawning || !jd_->groupSpawning;
      frame();
    }
  }
  deepfall::JsonData& jd() { return *jd_; }

 private:
  std::unique_ptr<df::Engine> engine_;
  deepfall::JsonData* jd_ = nullptr;
  long frames_ = 0;
};

void LevelDataGroupStartFrame(benchmark::State& state) {
  HandlerOnly scene;
  scene.jd().spawning = true;
  scene.finishGroup();
  for (auto _ : state) {
    scene.jd().spawning = true;
    scene.frame();
    state.PauseTiming();
    scene.finishGroup();
    state.ResumeTiming();
  }
}
BENCHMARK(LevelDataGroupStartFrame)->Unit(benchmark::kMicrosecond);

void LevelDataIdleFrame(benchmark::State& state) {
  HandlerOnly scene;
  for (auto _ : state) {
    scene.frame();
    state.PauseTiming();
    state.ResumeTiming();
  }
}
BENCHMARK(LevelDataIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
