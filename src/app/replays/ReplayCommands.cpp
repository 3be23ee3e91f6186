/*
 * Carries out the command-line side of replays: playing one with an optional trace, listing the
 * stored ones, and checking several at once. Each command tests its arguments before it starts
 * work, reports trouble on the error stream and returns an exit status. Playing and listing open
 * files through ReplayReader, while checking lets worker threads fill a shared table of outcomes
 * under one lock as the calling thread prints them in argument order.
 */
#include "app/replays/ReplayCommands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/OutputFiles.h"
#include "app/driver/InputFile.h"
#include "app/replays/Replay.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayReader.h"
#include "app/replays/ReplayRecorder.h"
#include "platform/core/SafeText.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

namespace fs = std::filesystem;

namespace {

// Reads `--prefs FILE` (the only option of `replays` and `replay`) and at most one other argument.
std::string readFolderArgs(std::vector<std::string> args, const char* command, std::string& folder,
                           std::optional<std::string>* file) {
  if (std::string e = splitOptionValues(args, {}); !e.empty()) return e;
  std::optional<std::string> prefs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prefs") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return "--prefs needs a file name";
      // Skips the value so that it is not taken for another argument; if the option is repeated,
      // the last one counts.
      prefs = args[++i];
    } else if (file && !*file && args[i].rfind("--", 0) != 0) {
      *file = args[i];
    } else {
      // Reached by an unknown option, a second plain argument, or the first one when `file` is
      // null, as it is for `replays`.
      return (args[i].rfind("--", 0) == 0 ? "unknown option \"" : "unexpected argument \"") + args[i] +
             "\" for deepfall " + command;
    }
  }
  // Set only once every argument is accepted, so after an error text the caller must not use
  // `folder`.
  folder = replayFolder(prefs);
  return "";
}

}  // namespace

std::string replayFolder(const std::optional<std::string>& prefsFile) {
  // "saves/p.txt" gives "saves/replays"; a bare file name has no parent, which gives "replays" in
  // the current directory.
  fs::path prefs = prefsFile.value_or(df::PreferenceStore::defaultPreferencesFile());
  return (prefs.parent_path() / "replays").string();
}

std::optional<std::string> lastReplay(const std::string& folder) {
  std::vector<ReplayRecorder::StoredRun> runs = ReplayRecorder::storedRuns(folder);
  // Walks back from the end, which relies on storedRuns listing the newest run last, and passes
  // over unfinished ones.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (it->finished) return it->path;
  return std::nullopt;
}

int runSimReplay(const CommandLine& command, df::GameRegistry registry, std::ostream& err) {
  const SimOptions& o = command.options;
  for (const std::string& given : command.given)
    if (given != "--replay" && given != "--trace" && given != "--level") {
      err << "deepfall: " << given << ": a replay brings its own set-up; only --trace and --level go with --replay\n";
      return 2;
    }
  // The files' roles are checked before the trace is opened, since opening with "w" empties a file
  // at once.
  OutputFiles files;
  files.reads("--replay", o.replayFile);
  files.reads("--level", o.levelFile);
  files.writes("--trace", o.traceFile);
  if (std::string e = files.problem(); !e.empty()) {
    err << "deepfall: " << e << '\n';
    return 2;
  }
  ReplayReader replay;
  // Needs `replayFile` to be set: it is dereferenced here without a test.
  if (replay.openFile(*o.replayFile) != ReplayProblem::None) {
    err << "deepfall: --replay " << replay.message() << '\n';
    return 2;
  }
  // Left empty without --level, so that the player keeps the game's own level data.
  std::optional<std::string> level;
  if (o.levelFile) {
    level.emplace();
    if (std::string why = readInputFile(*o.levelFile, *level); !why.empty()) {
      err << "deepfall: --level \"" << df::safetext::printable(*o.levelFile) << "\": " << why << '\n';
      return 2;
    }
  }
  std::FILE* file = nullptr;
  ReplayPlayer::Sink sink;
  if (o.traceFile) {
    file = *o.traceFile == "-" ? stdout : std::fopen(o.traceFile->c_str(), "w");
    if (!file) {
      err << "deepfall: --trace \"" << df::safetext::printable(*o.traceFile)
          << "\": cannot open the file for writing\n";
      return 2;
    }
    // Buffers 64 KiB at a time, so that a long trace is not written out line by line.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    sink = [file](const std::string& line) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fputc('\n', file);
    };
  }
  int status = 0;
  {
    // The player lives in a block of its own because its teardown may still write trace lines; the
    // file must stay open until it is gone.
    ReplayPlayer player(replay, std::move(registry), sink, level);
    if (!player.error().empty()) {
      err << "deepfall: --replay \"" << *o.replayFile << "\": " << player.error() << '\n';
      status = 2;
    } else {
      // Plays to the end. A divergence does not alter the status here; only a failed set-up does.
      player.finish();
    }
  }
  if (file && file != stdout) std::fclose(file);
  // Standard output belongs to the process, so it is flushed and left open.
  if (file == stdout) std::fflush(stdout);
  return status;
}

int runReplaysCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string folder;
  if (std::string e = readFolderArgs(args, "replays", folder, nullptr); !e.empty()) {
    err << "deepfall: " << e << '\n';
    return 2;
  }
  std::vector<fs::path> files;
  for (const ReplayRecorder::StoredRun& run : ReplayRecorder::storedRuns(folder)) files.emplace_back(run.path);
  fs::path best = fs::path(folder) / ReplayRecorder::kBestFile;
  // With an error code, a folder that cannot be looked at counts as having no best file instead of
  // throwing.
  std::error_code ec;
  if (fs::exists(best, ec)) files.push_back(best);
  if (files.empty()) {
    out << "no replays in " << folder << '\n';
    return 0;
  }
  char line[256];
  std::snprintf(line, sizeof line, "%-19s  %7s  %8s  %s\n", "date", "score", "length", "file");
  out << line;
  for (const fs::path& p : files) {
    ReplayReader r;
    ReplayProblem problem = r.openFile(p.string());
    char date[32] = "?";
    // The header can be read even from an unfinished file, so such a run still shows its date;
    // without a recorded time the "?" stays.
    std::time_t when = static_cast<std::time_t>(r.header().recordedAt);
    std::tm local{};
    if (r.header().recordedAt > 0 && localtime_r(&when, &local))
      std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::string score = "-", length = "-", note;
    if (problem == ReplayProblem::None) {
      if (r.result().hasScore) score = std::to_string(r.result().score) + " m";
      char seconds[32];
      // The length is the run's, not the session's: a run starting at 240 s whose last frame is at
      // 300 s shows 60.0 s.
      std::snprintf(seconds, sizeof seconds, "%.1f s", r.lastFrameTime() - r.runStartTime());
      length = seconds;
    } else {
      note = problem == ReplayProblem::Unfinished ? "  (unfinished)" : "  (" + r.reason() + ")";
    }
    // Only the fixed columns go through the buffer; the file name is streamed after them, since it
    // may be longer than the buffer.
    std::snprintf(line, sizeof line, "%-19s  %7s  %8s  ", date, score.c_str(), length.c_str());
    out << line << df::safetext::printable(p.filename().string()) << note << '\n';
  }
  return 0;
}

int runVerifyCommand(const std::vector<std::string>& files, const std::function<df::GameRegistry()>& registry,
                     std::ostream& out, std::ostream& err) {
  if (files.empty()) {
    err << "deepfall: verify needs replay files: deepfall verify FILE...\n";
    return 2;
  }
  // All names are tested before any replay starts, so a mistyped option costs no playing time.
  for (const std::string& file : files)
    if (file.empty() || file.rfind("--", 0) == 0) {
      err << "deepfall: verify: unknown option \"" << file << "\" (deepfall verify --help)\n";
      return 2;
    }
  // Each replay plays on a core of its own; the lines come out in the order of the files.
  struct Outcome {
    Verification v;
    bool done = false;
  };
  // Sized once, before the workers start, so that no element moves while threads write to them.
  std::vector<Outcome> outcomes(files.size());
  std::mutex lock;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic increment hands each index to one worker; a worker stops when it draws one past
    // the end.
    for (std::size_t i; (i = next++) < files.size();) {
      // Runs outside the lock, so replays play side by side; `registry` is therefore called from
      // several threads at once.
      Verification v = verifyReplayFile(files[i], registry());
      // The reader's problems name the file already; the verdicts do not.
      const std::string named = "\"" + df::safetext::printable(files[i]) + "\": ";
      if (v.message.rfind(named, 0) == 0) v.message.erase(0, named.size());
      std::lock_guard held(lock);
      outcomes[i] = {std::move(v), true};
      finished.notify_all();
    }
  };
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: its replays are played one after another, here.
  work();
#else
  // hardware_concurrency may answer 0, hence at least one thread. Three files on eight cores start
  // three.
  const std::size_t threads = std::min<std::size_t>(files.size(), std::max(1u, std::thread::hardware_concurrency()));
  // Declared after the table, lock and counter that the workers use, so the joining at destruction
  // happens while those still exist.
  std::vector<std::jthread> workers;
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
#endif
  int worst = 0;
  std::size_t counted[3] = {0, 0, 0};
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::unique_lock held(lock);
    // Any finished file wakes this wait, so the test looks at this file's own flag; a later file
    // that is done early waits its turn.
    finished.wait(held, [&] { return outcomes[i].done; });
    const Verification& v = outcomes[i].v;
    (v.status == 0 ? out : err) << (v.status == 0 ? "" : "deepfall: ") << "verify \""
                                << df::safetext::printable(files[i]) << "\": " << v.message << '\n';
    worst = std::max(worst, v.status);
    // The clamp keeps a status outside 0 to 2 from indexing past the counters.
    ++counted[std::clamp(v.status, 0, 2)];
  }
  if (files.size() > 1) {
    out << "verify: " << files.size() << " replays: " << counted[0] << " reproduce, " << counted[1] << " diverge, "
        << counted[2] << " not whole replays of this version\n";
  }
  return worst;
}

}  // namespace deepfall
