/*
 * Turns the replay commands into exit statuses and lines of text. Each command checks its
 * arguments first and returns 2 with a message when they do not fit. The listing and the search
 * for the last replay share one folder scan, whose sorted order puts the newest run last. Playing
 * a replay hands the parsed file to a `ReplayPlayer`, with an optional trace sink that writes to
 * an open file, so the player has to be gone before that file is closed.
 */
#include "app/ReplayCommands.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/InputFile.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "platform/PreferenceStore.h"

namespace deepfall {

namespace fs = std::filesystem;

namespace {

bool readBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Names ending in the extension plus `.part` count too, so a run under way or cut off is found as
// well. A folder that cannot be opened gives an empty list, not an exception.
std::vector<fs::path> replayFiles(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("run-", 0) == 0 &&
        (name.ends_with(kReplayExtension) || name.ends_with(std::string(kReplayExtension) + ".part")))
      files.push_back(entry.path());
  }
  // All paths share one folder, so this sorts by file name, and the recorder puts the start time
  // right after `run-`.
  std::sort(files.begin(), files.end());
  return files;
}

// Reads `--prefs FILE` (the only option of `replays` and `replay`) and at most one other argument.
std::string readFolderArgs(const std::vector<std::string>& args, const char* command, std::string& folder,
                           std::optional<std::string>* file) {
  std::optional<std::string> prefs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prefs") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return "--prefs needs a file name";
      prefs = args[++i];
    } else if (file && !*file && args[i].rfind("--", 0) != 0) {
      *file = args[i];
    } else {
      // Reached for an option other than `--prefs`, for a plain argument when `file` is null, and
      // for a second one when `file` is already filled.
      return (args[i].rfind("--", 0) == 0 ? "unknown option \"" : "unexpected argument \"") + args[i] +
             "\" for deepfall " + command;
    }
  }
  // `folder` is set only here, so it is meaningful only when the returned message is empty.
  folder = replayFolder(prefs);
  return "";
}

}  // namespace

std::string replayFolder(const std::optional<std::string>& prefsFile) {
  // Only the folder of the file counts: `/a/b/prefs` gives `/a/b/replays`, and a bare `prefs`
  // gives the relative `replays`.
  fs::path prefs = prefsFile.value_or(df::PreferenceStore::defaultPreferencesFile());
  return (prefs.parent_path() / "replays").string();
}

std::optional<std::string> lastReplay(const std::string& folder) {
  std::vector<fs::path> files = replayFiles(folder);
  // From the newest back. `extension()` looks only at what follows the last dot, so a `.part` file
  // is passed over.
  for (auto it = files.rbegin(); it != files.rend(); ++it)
    if (it->extension() == kReplayExtension) return it->string();
  return std::nullopt;
}

int runSimReplay(const CommandLine& command, df::GameRegistry registry, std::ostream& err) {
  const SimOptions& o = command.options;
  for (const std::string& given : command.given)
    if (given != "--replay" && given != "--trace" && given != "--level") {
      err << "deepfall: " << given << ": a replay brings its own set-up; only --trace and --level go with --replay\n";
      return 2;
    }
  // The player keeps a reference to this object, so it has to outlive the block below.
  Replay replay;
  std::string message;
  if (readReplayFile(*o.replayFile, replay, message) != ReplayProblem::None) {
    err << "deepfall: --replay " << message << '\n';
    return 2;
  }
  std::optional<std::string> level;
  if (o.levelFile) {
    level.emplace();
    if (std::string why = readInputFile(*o.levelFile, *level); !why.empty()) {
      err << "deepfall: --level \"" << *o.levelFile << "\": " << why << '\n';
      return 2;
    }
  }
  std::FILE* file = nullptr;
  ReplayPlayer::Sink sink;
  if (o.traceFile) {
    file = *o.traceFile == "-" ? stdout : std::fopen(o.traceFile->c_str(), "w");
    if (!file) {
      err << "deepfall: --trace \"" << *o.traceFile << "\": cannot open the file for writing\n";
      return 2;
    }
    // Whole blocks of 64 KB instead of a write per line; this has to come before the trace's first
    // output.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    sink = [file](const std::string& line) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fputc('\n', file);
    };
  }
  // The block below ends the player's life before the file is closed, since tearing down the scene
  // may still write trace lines.
  int status = 0;
  {
    ReplayPlayer player(replay, std::move(registry), sink, level);
    if (!player.error().empty()) {
      err << "deepfall: --replay \"" << *o.replayFile << "\": " << player.error() << '\n';
      // No early return here: the trace file still has to be closed.
      status = 2;
    } else {
      // A run that parts from its recording still gives status 0 here; `verify` is the command
      // that judges it.
      player.finish();
    }
  }
  if (file && file != stdout) std::fclose(file);
  if (file == stdout) std::fflush(stdout);
  return status;
}

int runReplaysCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string folder;
  if (std::string e = readFolderArgs(args, "replays", folder, nullptr); !e.empty()) {
    err << "deepfall: " << e << '\n';
    return 2;
  }
  std::vector<fs::path> files = replayFiles(folder);
  fs::path best = fs::path(folder) / ReplayRecorder::kBestFile;
  std::error_code ec;
  // The best run goes after the dated ones, whatever its age.
  if (fs::exists(best, ec)) files.push_back(best);
  if (files.empty()) {
    out << "no replays in " << folder << '\n';
    return 0;
  }
  char line[256];
  std::snprintf(line, sizeof line, "%-19s  %7s  %8s  %s\n", "date", "score", "length", "file");
  out << line;
  for (const fs::path& p : files) {
    Replay r;
    std::string message;
    ReplayProblem problem = readReplayFile(p.string(), r, message);
    char date[32] = "?";
    std::time_t when = static_cast<std::time_t>(r.header.recordedAt);
    std::tm local{};
    if (r.header.recordedAt > 0 && localtime_r(&when, &local))
      std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::string score = "-", length = "-", note;
    if (problem == ReplayProblem::None) {
      if (r.result.hasScore) score = std::to_string(r.result.score) + " m";
      double first = 0, last = 0;
      long n = 0;
      for (const ReplayFrame& f : r.frames) {
        // The record after the last frame holds only events and has no place in the count.
        if (!f.runs) continue;
        // `n` counts frames that ran, so the time before the run is left out: clocks of 12.0 at
        // `runStart` and 75.5 at the end give 63.5 s.
        if (n == r.header.runStart) first = f.realNow;
        last = f.realNow;
        ++n;
      }
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f s", last - first);
      length = seconds;
    } else {
      note = problem == ReplayProblem::Unfinished ? "  (unfinished)"
                                                  : "  (" + message.substr(message.find(": ") + 2) + ")";
    }
    // Name and note stay out of the fixed buffer, so a long one is not cut.
    std::snprintf(line, sizeof line, "%-19s  %7s  %8s  ", date, score.c_str(), length.c_str());
    out << line << p.filename().string() << note << '\n';
  }
  return 0;
}

int runVerifyCommand(const std::vector<std::string>& args, df::GameRegistry registry, std::ostream& out,
                     std::ostream& err) {
  if (args.size() != 1 || args[0].empty() || args[0].rfind("--", 0) == 0) {
    err << "deepfall: verify needs one replay file: deepfall verify FILE\n";
    return 2;
  }
  std::string bytes;
  if (!readBytes(args[0], bytes)) {
    err << "deepfall: verify \"" << args[0] << "\": cannot read the file\n";
    return 2;
  }
  // The verification's status is also the exit status; 0 goes to `out`, the others to `err`.
  Verification v = verifyReplay(bytes, std::move(registry));
  (v.status == 0 ? out : err) << (v.status == 0 ? "" : "deepfall: ") << "verify \"" << args[0] << "\": " << v.message
                              << '\n';
  return v.status;
}

}  // namespace deepfall
