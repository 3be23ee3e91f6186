#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/Engine.h"

namespace deepfall {

// Where the window keeps its replays: the folder "replays" next to the preference file.
std::string replayFolder(const std::optional<std::string>& prefsFile);
// The newest finished replay of the folder, or nothing.
std::optional<std::string> lastReplay(const std::string& folder);

// `deepfall sim --replay FILE [--trace FILE] [--level FILE]`. Returns the exit status: 0, or 2 with
// one line on `err` for a file that is not a whole replay of this version or a bad option.
int runSimReplay(const CommandLine& command, df::GameRegistry registry, std::ostream& err);
// `deepfall replays [--prefs FILE]`: one line per stored replay, newest last.
int runReplaysCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `deepfall verify FILE...`: a line per file, and a count of each outcome when there are several.
// Returns the worst status of them: 0 every one reproduces, 1 one does not, 2 one is not a whole
// replay of this version (or cannot be read). `registry` makes the game for each replay.
int runVerifyCommand(const std::vector<std::string>& files, const std::function<df::GameRegistry()>& registry,
                     std::ostream& out, std::ostream& err);

}  // namespace deepfall
