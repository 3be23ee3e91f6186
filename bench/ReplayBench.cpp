// How fast a replay verifies: a ten-minute run played by the automatic player that survives (seed
// 2 reaches hell alive), recorded by the simulator and verified again and again (re-simulated, its
// state hashes compared). A leaderboard that checks every submitted run pays this per run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AllocationCount.h"
#include "app/Version.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayReader.h"
#include "app/simulator/SimDriver.h"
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

// The reader on the largest replay it takes: near its size limit, every frame a new tilt (the
// longest a frame can be without input beyond a real run's), checked once and then read through
// frame by frame as a player would. Its cost grows with the bytes, and its allocations stay a
// handful whatever the length, since no frame is kept.
void ReadLargestReplay(benchmark::State& state) {
  static const std::string bytes = [] {
    deepfall::ReplayHeader h;
    h.version = deepfall::kVersion;
    h.fps = 60;
    std::string out = deepfall::ReplayEncoder::header(h);
    deepfall::ReplayEncoder encoder(h.fps);
    deepfall::ReplayFrame f;
    long frames = 0;
    while (out.size() < deepfall::ReplayLimits::kMostBytes - (2u << 20)) {
      f.realNow = static_cast<double>(frames) / 60;
      f.acceleration = df::Vec3{static_cast<float>(frames % 200) / 100 - 1, 0, 0};
      encoder.frame(f, frames++, out);
    }
    out += deepfall::ReplayEncoder::endOfFrames();
    deepfall::ReplayResult r;
    r.frames = r.runFrames = frames;
    for (long k = 0; k < frames; k += deepfall::kCheckpointFrames) r.checkpoints.emplace_back(k, 0);
    return out + deepfall::ReplayEncoder::end(r, deepfall::fnv1a(out));
  }();
  long frames = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = alloccount::count();
    deepfall::ReplayReader reader;
    if (reader.openBytes(bytes) != deepfall::ReplayProblem::None) state.SkipWithError(reader.message().c_str());
    deepfall::ReplayFrame f;
    frames = 0;
    while (reader.next(f)) ++frames;
    allocations = alloccount::count() - before;
  }
  state.counters["replay_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["MB_per_second"] =
      benchmark::Counter(static_cast<double>(bytes.size()) / (1 << 20) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(ReadLargestReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
