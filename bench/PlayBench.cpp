// What a player feels and what a long run costs the machine, as counters.
//
// InputLatency: frames from the frame that receives an input to the frame whose end shows its
// effect, through the simulator (InputEffect.h): the dash of a swipe and of a dash key, the first
// move after a dash key and after a tilt. Nothing is timed; one iteration.
// AllocationsInPlay: heap allocations over a twenty-minute run kept alive by the surviving automatic
// player, every frame after the scene's first second counted, those that make objects included;
// counters: allocations per frame, frames that allocate, and frames played alive.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCount.h"
#include "InputEffect.h"
#include "LiveComponent.h"
#include "app/simulator/SimDriver.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"

namespace {

void InputLatency(benchmark::State& state) {
  deepfall::InputEffect swipe, key, tilt;
  for (auto _ : state) {
    swipe = deepfall::inputEffect("swipe 400");
    key = deepfall::inputEffect("key x down");
    tilt = deepfall::inputEffect("tilt 1");
  }
  for (const auto* e : {&swipe, &key, &tilt})
    if (!e->error.empty()) state.SkipWithError(e->error.c_str());
  state.counters["swipe_dash_frames"] = swipe.dash;
  state.counters["key_dash_frames"] = key.dash;
  state.counters["key_move_frames"] = key.move;
  state.counters["tilt_move_frames"] = tilt.move;
}
BENCHMARK(InputLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

void AllocationsInPlay(benchmark::State& state) {
  constexpr long kFrames = 60L * 60 * 20, kWarm = 60;
  long allocating = 0, alive = 0;
  std::uint64_t total = 0;
  for (auto _ : state) {
    deepfall::SimOptions o;
    o.seed = 8;
    o.seconds = 1e9;
    o.bot = "survivor";
    o.prefs = {{"tutv2", 1}, {"firstStart", 1}};
    deepfall::Simulation sim(o, deepfall::gameRegistry());
    for (long f = 0; f < kFrames; ++f) {
      std::uint64_t before = alloccount::count();
      if (!sim.step()) {
        state.SkipWithError("the run ended");
        break;
      }
      if (f < kWarm) continue;
      std::uint64_t made = alloccount::count() - before;
      allocating += made > 0;
      total += made;
      auto* bird = live<deepfall::Bird>(sim.engine());
      alive += bird && !bird->PlayerDead;
    }
  }
  const auto counted = static_cast<double>(kFrames - kWarm);
  state.counters["allocs_per_frame"] = static_cast<double>(total) / counted;
  state.counters["allocating_frames"] = static_cast<double>(allocating);
  state.counters["alive_frames"] = static_cast<double>(alive);
}
BENCHMARK(AllocationsInPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
