// The pool's lookup with hundreds of instances in play: the cost of asking for a free hazard
// when most instances of its tag are busy, and when none of another tag is free.
#include <benchmark/benchmark.h>

#include "hazards/ObjectPooler.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

df::Template tagged(const char* tag) {
  return [tag](df::Scene& s) -> df::GameObject& { return s.create(tag, tag); };
}

// A scene holding only a pool: 400 rocks, 200 walls, 100 side spikes, none allowed to grow.
struct BusyPool {
  df::Engine engine;
  deepfall::ObjectPooler* pool = nullptr;

  BusyPool() : engine({}, registry()) {
    engine.loadScene(0);
    engine.loadPendingScene();
    engine.frame(0);
    pool = deepfall::ObjectPooler::SharedInstance;
  }
  df::GameRegistry registry() {
    df::GameRegistry r;
    r.scenes.push_back({0, "Pool", [](df::Scene& s) {
                          auto& p = s.create("Pooler").add<deepfall::ObjectPooler>();
                          p.itemsToPool = {{tagged("Hazard1"), 400, false, "Hazard1"},
                                           {tagged("Wall Ob"), 200, false, "Wall Ob"},
                                           {tagged("Hazard"), 100, false, "Hazard"}};
                        }});
    return r;
  }
};

void PoolLookupMostlyBusy(benchmark::State& state) {
  BusyPool busy;
  // All but the last rock are in play, so each request walks the whole tag.
  for (int i = 0; i < 399; ++i) busy.pool->GetPooledObject("Hazard1")->setActive(true);
  for (auto _ : state) benchmark::DoNotOptimize(busy.pool->GetPooledObject("Hazard1"));
}
BENCHMARK(PoolLookupMostlyBusy);

void PoolLookupExhausted(benchmark::State& state) {
  BusyPool busy;
  for (int i = 0; i < 100; ++i) busy.pool->GetPooledObject("Hazard")->setActive(true);
  for (auto _ : state) benchmark::DoNotOptimize(busy.pool->GetPooledObject("Hazard"));
}
BENCHMARK(PoolLookupExhausted);

void PoolLookupFirstFree(benchmark::State& state) {
  BusyPool busy;
  for (auto _ : state) benchmark::DoNotOptimize(busy.pool->GetPooledObject("Wall Ob"));
}
BENCHMARK(PoolLookupFirstFree);

}  // namespace
