#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/OptionValues.h"
#include "app/Version.h"
#include "app/simulator/SimOptions.h"

namespace deepfall {

// What only the window takes.
struct PlayOptions {
  int windowWidth = 540, windowHeight = 960;
  bool fullscreen = false;
  std::vector<std::pair<double, std::string>> screenshots;  // real seconds, PNG file
  std::optional<double> quitAfter;                          // real seconds
  std::optional<long> benchFrames;                          // frames timed by `--bench-frames`
  // Set by `deepfall gallery` for each of its screens: its own script, a store in memory, and a
  // fixed frame clock that ends once the last screenshot is taken.
  std::optional<std::string> scriptText;
  bool memoryPrefs = false;
  bool fixedClock = false;
  std::optional<std::string> leaderboard;  // a board server's URL, or "off"
  std::optional<std::string> playerName;   // the player's name on that board
  std::optional<std::string> boardCa;      // a PEM file of an authority trusted besides the system's, or "off"
  bool allowPlainHttp = false;             // the board's URL may be http:// off this machine
  bool renewBoardToken = false;            // ask the board for a new token, retiring the kept one
};

// What `deepfall ...` was asked to do.
struct CommandLine {
  enum class Mode { Sim, Play };
  Mode mode = Mode::Play;
  bool listCalls = false;  // `deepfall sim --list-calls`
  bool help = false;       // `deepfall --help`, `deepfall sim --help`
  bool version = false;    // `deepfall --version`
  SimOptions options;      // play starts at scene 0, the main menu
  PlayOptions play;
  std::vector<std::string> given;  // the options on the command line, in order
};

// What `deepfall --help` prints: every command and option.
std::string helpText();
// What `deepfall sim --help` prints: the simulator's options and its script's commands.
std::string simHelpText();

// What `deepfall COMMAND --help` prints for each command (play, sim, levels, gallery, replays,
// replay, verify), or "" for a name that is none of them.
std::string commandHelpText(const std::string& command);

// The help that the arguments ask for: `deepfall COMMAND ... --help` (or `-h`) asks for that command's,
// `deepfall --help` (or `help`, or `--help` among play's options) for the whole of it. Nothing when
// they ask for none.
std::optional<std::string> askedHelp(const std::vector<std::string>& args);

// Reads the arguments after the program name into `out`. Returns an empty text when they are
// good, or one line naming the option and the value that is wrong.
std::string parseCommandLine(const std::vector<std::string>& args, CommandLine& out);

}  // namespace deepfall
