// The global board's server: board reads per second over the loopback (a SQLite board of 1,000
// players), and, with the game's replays, verified runs per second on one core.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "TrustingVerifier.h"
#include "app/replays/Replay.h"
#include "server/GameRunVerifier.h"
#include "server/LeaderboardServer.h"
#include "server/RunStore.h"

namespace {

namespace fs = std::filesystem;
using namespace deepfall::server;

void BoardReads(benchmark::State& state) {
  fs::path db = fs::temp_directory_path() / ("deepfall-boardbench-" + std::to_string(::getpid()) + ".sqlite");
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
  TrustingVerifier verifier;
  auto store = openStore(db.string());
  ServerConfig config;
  config.port = 0;
  config.reads = {0, 1};
  config.submits = {0, 1};
  LeaderboardServer server(*store, verifier, config, [](const std::string&) {});
  server.bind();
  std::thread serving([&] { server.serve(); });
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (int i = 0; i < 1000; ++i) {
    auto t = client.Post(("/v1/tickets?name=p" + std::to_string(i)).c_str(), "", "application/octet-stream");
    nlohmann::json ticket = nlohmann::json::parse(t ? t->body : "", nullptr, false);
    if (!ticket.is_object() || !ticket.contains("token")) {
      state.SkipWithError("the board gave no ticket");
      break;
    }
    client.Post(
        ("/v1/runs?player=" + std::to_string(ticket["player"].get<long long>())).c_str(),
        {{"Authorization", "Bearer " + ticket["token"].get<std::string>()}},
        "run " + ticket["ticket"].get<std::string>() + " " + std::to_string(ticket["seed"].get<std::uint64_t>()),
        "application/octet-stream");
  }
  while (store->counts().queued + store->counts().verifying > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  for (auto _ : state) {
    auto r = client.Get("/v1/leaderboard?top=10");
    if (!r || r->status != 200) state.SkipWithError("the board did not answer");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  server.stop();
  serving.join();
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
}
BENCHMARK(BoardReads)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A minute of play by the simulator's surviving player (the swaying one dies and goes to the menu); `asTheWindow`:
// recorded as the window records a run for the board (its services' screens come up, and the player's taps answer
// them).
std::string recordedMinute(bool asTheWindow) {
  fs::path file = fs::temp_directory_path() / ("deepfall-boardbench-" + std::to_string(::getpid()) + ".dfreplay");
  std::string command = std::string(DEEPFALL_BINARY) +
                        " sim --seconds 60 --bot survivor --pref tutv2=1 --ticket bench --record " + file.string() +
                        (asTheWindow ? " --paced-clock --dialogs" : "") + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  std::ifstream in(file, std::ios::binary);
  std::string replay((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return replay;
}

// One minute of play, verified as the server does it, on one thread.
void VerifiedRunsPerCore(benchmark::State& state) {
  const std::string replay = recordedMinute(false);
  if (replay.empty()) {
    state.SkipWithError("could not record a run");
    return;
  }
  GameRunVerifier verifier;
  for (auto _ : state) {
    Verdict v = verifier.verify(replay, [] { return true; });
    if (v.kind != Verdict::Kind::Verified) state.SkipWithError(v.reason.c_str());
  }
  state.counters["runs/s/core"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(VerifiedRunsPerCore)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long the server's admission takes to refuse a hostile replay: 74,800 restarts asked for by a
// script's calls (2 MB, not play), and a million frames of a byte each (more than four hours).
void HostileReplayRefused(benchmark::State& state) {
  deepfall::Replay genuine;
  std::string message;
  if (deepfall::readReplay(recordedMinute(true), genuine, message) != deepfall::ReplayProblem::None) {
    state.SkipWithError(("could not record a run: " + message).c_str());
    return;
  }
  const bool restarts = state.range(0) == 0;
  deepfall::ReplayHeader h = genuine.header;
  h.runStart = 0;
  std::string bytes = deepfall::ReplayEncoder::header(h);
  deepfall::ReplayEncoder encoder(0, h.pace);
  const long frames = restarts ? 2 * 74800 : 1000000;
  deepfall::ReplayFrame f;
  for (long i = 0; i < frames; ++i) {
    f.realNow = static_cast<double>(i) * (1.0 / h.pace);
    f.events = i == 0 ? genuine.frames[0].events : std::vector<deepfall::ReplayEvent>{};
    f.actions.clear();
    if (restarts && i % 2 == 1) f.actions.push_back(df::InputAction::call("DeathMenu.Restart"));
    encoder.frame(f, i, bytes);
  }
  bytes += deepfall::ReplayEncoder::endOfFrames();
  deepfall::ReplayResult r;
  r.frames = r.runFrames = frames;
  r.hasScore = true;
  for (long k = 0; k < frames; k += deepfall::kCheckpointFrames) r.checkpoints.emplace_back(k, 0);
  bytes += deepfall::ReplayEncoder::end(r, deepfall::fnv1a(bytes));
  GameRunVerifier verifier;
  for (auto _ : state) {
    Admission a = verifier.admit(bytes);
    if (a.kind != Admission::Kind::Refused) state.SkipWithError("the hostile replay was not refused");
  }
  state.SetLabel(std::string(restarts ? "74,800 restarts by calls" : "a million one-byte frames") + ", " +
                 std::to_string(bytes.size() / 1024) + " kB");
}
BENCHMARK(HostileReplayRefused)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
