// Memory of the headless game: the peak of a ten-minute run of the simulator binary, played by
// the surviving automatic player. Frame costs are in FrameBench.cpp.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident memory of `deepfall sim --seconds 600`, in a child process of its own.
void PeakMemoryTenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      execl(DEEPFALL_BINARY, DEEPFALL_BINARY, "sim", "--seconds", "600", "--bot", "survivor", "--pref", "tutv2=1",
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
