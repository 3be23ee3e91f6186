// What reading the game's state costs: a snapshot (the flat object a trace's `snapshot` and `end`
// lines carry) and the replay's state hash (taken at every checkpoint), in the thick of a run:
// half a minute into the tutorial-free game, the wobbling player keeping the character busy.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/driver/Snapshot.h"
#include "app/replays/Replay.h"
#include "app/simulator/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace {

std::unique_ptr<deepfall::Simulation> runUnderWay() {
  deepfall::SimOptions o;
  o.seed = 7;
  o.seconds = 1e9;
  o.prefs = {{"tutv2", 1}};
  o.bot = "wobble";
  auto sim = std::make_unique<deepfall::Simulation>(o, deepfall::gameRegistry());
  for (int frame = 0; frame < 60 * 30; ++frame) sim->step();
  return sim;
}

void Snapshot(benchmark::State& state) {
  auto sim = runUnderWay();
  std::size_t keys = 0;
  for (auto _ : state) {
    df::Json s = deepfall::snapshotState(sim->engine());
    keys = s.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(Snapshot)->Unit(benchmark::kMicrosecond);

void StateHash(benchmark::State& state) {
  auto sim = runUnderWay();
  for (auto _ : state) benchmark::DoNotOptimize(deepfall::stateHash(sim->engine()));
}
BENCHMARK(StateHash)->Unit(benchmark::kMicrosecond);

}  // namespace
