// Speed and memory of the headless game: simulated frames per second of the game scene in a
// busy moment, and the peak memory of a ten-minute run of the simulator binary.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/SimDriver.h"
#include "gameflow/GameController.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PolygonCollider2D.h"
#include "platform/Scene.h"
#include "player/Bird.h"
#include "scenes/GameRegistry.h"
#include "ui/Score.h"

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

template <class T>
T* live(df::Engine& engine) {
  for (df::Component* c : engine.activeScene()->components())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

// A late-biome moment in a run that nothing can end: half a minute in, the run is put into hell
// with red light past the internal score of 250, as the simulator's `set` would (biome, level
// choice, score), and the waves then come for a while before the clock starts. The ramps start
// from those of the first minute, so rocks and walls stay on screen long enough to fill it.
// Counts the hazards on their way up per frame.
void LateBiomeFrame(benchmark::State& state) {
  deepfall::Simulation sim(busyRun(), deepfall::gameRegistry());
  sim.step();
  df::Engine& engine = sim.engine();
  live<deepfall::Bird>(engine)->gameObject().get<df::PolygonCollider2D>()->setEnabled(false);
  for (int i = 0; i < 60 * 30; ++i) sim.step();
  auto* gc = live<deepfall::GameController>(engine);
  auto* jd = live<deepfall::JsonData>(engine);
  auto* score = live<deepfall::Score>(engine);
  gc->scene = gc->chosenScene = 4;
  gc->sceneInterval = 100000;
  score->score = 300;
  jd->levelDupe = 4;
  jd->SetSpeedOverall();
  jd->SpecifyLevelDupe();
  for (int i = 0; i < 60 * 20; ++i) sim.step();
  long hazards = 0, walls = 0, frame = 0;
  for (auto _ : state) {
    // Walls come in one wave in ten in hell; every 15 s the biome changes between hell and lava,
    // and for 8 s after entering the lava they come in most waves.
    if (frame++ % 900 == 0) {
      gc->chosenScene = gc->scene == 4 ? 3 : 4;
      gc->start(gc->recentSceneChange());
    }
    if (!sim.step()) state.SkipWithError("the run ended");
    for (const char* tag : {"Hazard1", "Wall Ob", "Hazard"})
      hazards += static_cast<long>(engine.activeScene()->findAllWithTag(tag).size());
    walls += static_cast<long>(engine.activeScene()->findAllWithTag("Wall Ob").size());
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["hazards_per_frame"] = static_cast<double>(hazards) / frames;
  state.counters["walls_per_frame"] = static_cast<double>(walls) / frames;
  state.counters["biome"] = gc->scene;
}
// One minute of that moment, before the ramps have made the hazards fly past.
BENCHMARK(LateBiomeFrame)->Iterations(60 * 60)->Unit(benchmark::kMicrosecond);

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
