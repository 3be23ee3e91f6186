// Speed and memory of the headless game: simulated frames per second of the game scene in a
// busy moment, and the peak memory of a ten-minute run of the simulator binary.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace {

// A run with the tutorial done, so the waves come, played by the automatic player; warmed up
// past the opening so that the shaft is busy when the clock starts.
deepfall::SimOptions busyRun() {
  deepfall::SimOptions options;
  options.seconds = 1e9;
  options.bot = "wobble";
  options.prefs = {{"tutv2", 1}, {"playedOnce", 1}, {"Highscore", 100}};
  return options;
}

void GameSceneFrame(benchmark::State& state) {
  deepfall::Simulation sim(busyRun(), deepfall::gameRegistry());
  for (int i = 0; i < 60 * 30; ++i) sim.step();
  for (auto _ : state) {
    if (!sim.step()) state.SkipWithError("the run ended");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GameSceneFrame)->Unit(benchmark::kMicrosecond);

// Peak resident memory of `deepfall sim --seconds 600`, in a child process of its own.
void PeakMemoryTenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      execl(DEEPFALL_BINARY, DEEPFALL_BINARY, "sim", "--seconds", "600", "--bot", "wobble", "--pref", "tutv2=1",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the simulator failed");
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
}
BENCHMARK(PeakMemoryTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
