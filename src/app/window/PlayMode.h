#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/Engine.h"

namespace deepfall {

// `deepfall [play]`: the game in a window, driven by the real clock, the player's input and an
// optional script, until the window closes, the game quits, the script says so or `--quit-after`
// is up. With `--bench-frames N` it times N frames of a busy moment of a run instead: a fixed
// clock, seed and input of its own (a script file and the preference file are not used), and it
// prints the frame times, what was drawn and the start-up time. Returns the exit status: 0, 1 when
// the window or a screenshot failed (or the bench's run went wrong), 2 for bad input (script, files).
int runPlay(const CommandLine& command, df::GameRegistry registry, std::chrono::steady_clock::time_point started);

// `deepfall gallery WxH DIR [NAME]...`: renders the game's screens (galleryRuns; only the runs that
// show the named ones, when names are given) into DIR as PNG files of that window size, each from
// its fixed script on the simulator's clock, and prints their names.
// Returns 0, 1 when a window or picture failed, 2 for bad arguments.
int runGallery(const std::vector<std::string>& args, const std::function<df::GameRegistry()>& registry);

// `deepfall replay [FILE] [--prefs FILE] [--quit-after S] [--screenshot T FILE]`: shows a recorded
// run in a window (the newest in the replay folder when FILE is left out) on its recorded clock,
// drawn as the window drew it (a picture at T is of the same frame the window's --screenshot T took). Space pauses,
// Right and Left double and halve the speed, Escape or Q ends. Returns 0, 1 when the window failed, 2 for a file that
// is not a whole replay of this version.
int runReplayViewer(std::vector<std::string> args, df::GameRegistry registry);

}  // namespace deepfall
