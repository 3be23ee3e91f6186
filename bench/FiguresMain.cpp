// The benchmarks' main. `deepfall_bench --figures` runs the benchmarks behind the figures that a
// change to the frame, the allocations, verification or input is judged by, and prints them in
// one table after the usual report, so that two builds can be compared side by side. Any other
// arguments are Google Benchmark's own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// The console report, and besides it each benchmark's figures: the median of repeated runs, or
// the one run.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && !median)) continue;
      if (median || !kept_.count(name)) kept_[name] = r;
    }
  }

  // The figure's counter, or a negative number when its benchmark did not run.
  double counter(const std::string& bench, const std::string& name) const {
    auto run = kept_.find(bench);
    if (run == kept_.end()) return -1;
    auto c = run->second.counters.find(name);
    return c == run->second.counters.end() ? -1 : c->second.value;
  }
  double milliseconds(const std::string& bench) const {
    auto run = kept_.find(bench);
    return run == kept_.end() ? -1 : run->second.GetAdjustedRealTime();
  }

 private:
  std::map<std::string, Run> kept_;
};

constexpr const char* kFigureBenchmarks =
    "^(BusyFrameOverFloor/tether:1|BusyFrame/|IdleFrame|AllocationsInPlay|VerifyTenMinutes|InputLatency)";

void row(const char* what, double value, const char* unit, const char* how) {
  if (value < 0)
    std::printf("| %-44s | %12s | %-8s | %s\n", what, "not run", "", how);
  else
    std::printf("| %-44s | %12.4g | %-8s | %s\n", what, value, unit, how);
}

void printFigures(const FigureReporter& r) {
  const double verifyMs = r.milliseconds("VerifyTenMinutes");
  std::printf("\n| figure                                       |        value | unit     | from\n");
  std::printf("|----------------------------------------------|--------------|----------|-----\n");
  row("busy frame over a bare Box2D step", r.counter("BusyFrameOverFloor/tether:1", "frame_over_step"), "ratio",
      "BusyFrameOverFloor/tether:1, the tether in the floor");
  row("busy frame (hell, character alive)", r.counter("BusyFrame", "us_per_frame"), "us", "BusyFrame, median");
  row("idle frame (end menu)", r.counter("IdleFrame", "us_per_frame"), "us", "IdleFrame");
  row("allocations per frame, busy stretch", r.counter("BusyFrame", "allocs_per_frame"), "/frame", "BusyFrame");
  row("allocations per frame, 20 minutes of play", r.counter("AllocationsInPlay", "allocs_per_frame"), "/frame",
      "AllocationsInPlay, every frame after the first second");
  row("frames that allocate, 20 minutes of play", r.counter("AllocationsInPlay", "allocating_frames"), "frames",
      "AllocationsInPlay");
  row("frames of those 20 minutes the character lives", r.counter("AllocationsInPlay", "alive_frames"), "frames",
      "AllocationsInPlay");
  row("verification of a ten-minute run", verifyMs, "ms", "VerifyTenMinutes");
  row("verifications per second per core", verifyMs > 0 ? 1000 / verifyMs : -1, "runs/s", "VerifyTenMinutes");
  row("swipe to dash", r.counter("InputLatency", "swipe_dash_frames"), "frames", "InputLatency");
  row("dash key to dash", r.counter("InputLatency", "key_dash_frames"), "frames", "InputLatency");
  row("dash key to the character's move", r.counter("InputLatency", "key_move_frames"), "frames", "InputLatency");
  row("tilt to the character's move", r.counter("InputLatency", "tilt_move_frames"), "frames", "InputLatency");
}

}  // namespace

int main(int argc, char** argv) {
  bool figures = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--figures") == 0)
      figures = true;
    else
      argv[kept++] = argv[i];
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!figures) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, kFigureBenchmarks);
    printFigures(reporter);
  }
  benchmark::Shutdown();
  return 0;
}
