// Every picture is painted at start-up, before the first frame: the cost of that, all of it and
// by group, so that a slow group shows.
#include <benchmark/benchmark.h>

#include "art/ArtCanvas.h"
#include "art/ArtMenu.h"
#include "art/ArtSprites.h"
#include "platform/services/Resources.h"

namespace {

void PaintAllSprites(benchmark::State& state) {
  for (auto _ : state) {
    df::Resources resources;
    deepfall::registerSprites(resources);
    deepfall::registerMenuSprites(resources);
    benchmark::DoNotOptimize(resources.sprite("caveBg"));
  }
}
BENCHMARK(PaintAllSprites)->Unit(benchmark::kMillisecond);

template <void (*Group)(df::Resources&)>
void PaintGroup(benchmark::State& state) {
  for (auto _ : state) {
    df::Resources resources;
    Group(resources);
    benchmark::DoNotOptimize(&resources);
  }
}
BENCHMARK(PaintGroup<deepfall::registerCharacterSprites>)->Name("PaintCharacterSprites")->Unit(benchmark::kMillisecond);
BENCHMARK(PaintGroup<deepfall::registerHazardSprites>)->Name("PaintHazardSprites")->Unit(benchmark::kMillisecond);
BENCHMARK(PaintGroup<deepfall::registerScenerySprites>)->Name("PaintScenerySprites")->Unit(benchmark::kMillisecond);
BENCHMARK(PaintGroup<deepfall::registerInterfaceSprites>)->Name("PaintInterfaceSprites")->Unit(benchmark::kMillisecond);
BENCHMARK(PaintGroup<deepfall::registerMenuSprites>)->Name("PaintMenuSprites")->Unit(benchmark::kMillisecond);

}  // namespace
