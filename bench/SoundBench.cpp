// Every sound and both music loops are synthesized at start-up, before the first frame: the cost of that.
#include <benchmark/benchmark.h>

#include "art/SoundClips.h"
#include "platform/services/Resources.h"

namespace {

void SynthesizeAllClips(benchmark::State& state) {
  for (auto _ : state) {
    df::Resources resources;
    deepfall::registerClips(resources);
    benchmark::DoNotOptimize(resources.clip("musicGame"));
  }
}
BENCHMARK(SynthesizeAllClips)->Unit(benchmark::kMillisecond);

}  // namespace
