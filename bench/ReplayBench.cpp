// How fast a replay verifies: a ten-minute run played by the automatic player that survives (seed
// 2 reaches hell alive), recorded by the simulator and verified again and again (re-simulated, its
// state hashes compared). A leaderboard that checks every submitted run pays this per run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ReplayPlayer.h"
#include "app/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace {

const std::string& tenMinuteReplay() {
  static const std::string bytes = [] {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("deepfall-bench-" + std::to_string(::getpid()) + ".dfreplay");
    deepfall::SimOptions options;
    options.seconds = 600;
    options.seed = 2;
    options.bot = "survivor";
    options.prefs = {{"tutv2", 1}};
    options.recordFile = file.string();
    {
      deepfall::Simulation sim(options, deepfall::gameRegistry());
      sim.run();
    }
    std::ifstream in(file, std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return read;
  }();
  return bytes;
}

void VerifyTenMinutes(benchmark::State& state) {
  const std::string& bytes = tenMinuteReplay();
  long frames = 0;
  int score = 0;
  for (auto _ : state) {
    deepfall::Verification v = deepfall::verifyReplay(bytes, deepfall::gameRegistry());
    if (v.status != 0) state.SkipWithError(("the replay does not verify: " + v.message).c_str());
    frames = v.found.frames;
    score = v.found.score;
  }
  state.counters["score_m"] = score;
  state.counters["replay_kB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(VerifyTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
