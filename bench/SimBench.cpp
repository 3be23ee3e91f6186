// The headless game as a process: the peak memory of a ten-minute run of the simulator binary,
// played by the surviving automatic player, and the time and memory of a start with no frames.
// Frame costs are in FrameBench.cpp.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Runs the game's binary with `args` in a child process of its own; returns its peak resident memory
// in MB and its wall time in seconds, or a negative memory when it failed.
struct ChildRun {
  double peakMegabytes = -1, seconds = 0;
};
ChildRun runChild(std::vector<const char*> args) {
  args.insert(args.begin(), DEEPFALL_BINARY);
  args.push_back(nullptr);
  const auto from = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    execv(DEEPFALL_BINARY, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

// Peak resident memory of a ten-minute run that the survivor keeps alive into the late biomes.
void PeakMemoryTenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    ChildRun run = runChild({"sim", "--seed", "2", "--seconds", "600", "--bot", "survivor", "--pref", "tutv2=1"});
    if (run.peakMegabytes < 0) state.SkipWithError("the simulator failed");
    state.counters["peak_MB"] = run.peakMegabytes;
  }
}
BENCHMARK(PeakMemoryTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

// A headless start and nothing more: the process, the game's scene and the end line (`--seconds 0`).
void StartWithNoFrames(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    ChildRun run = runChild({"sim", "--seconds", "0"});
    if (run.peakMegabytes < 0) state.SkipWithError("the simulator failed");
    peak = std::max(peak, run.peakMegabytes);
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(StartWithNoFrames)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
