// deepfall: the game. `deepfall sim ...` runs it headless; `deepfall [play] ...` opens the window,
// which is the program deepfall-window: this one links none of the window's libraries.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/replays/ReplayCommands.h"
#include "app/simulator/LevelsCommand.h"
#include "app/simulator/SimDriver.h"
#include "app/window/WindowProgram.h"
#include "scenes/GameRegistry.h"

namespace {

// Play, the gallery and the replay viewer: the window program takes over with the same arguments.
// `instead` is what a build without a window suggests.
int inTheWindow(char** argv, const char* instead) {
#ifdef DEEPFALL_WINDOW_PROGRAM
  (void)instead;
  return deepfall::runWindowProgram(argv, DEEPFALL_WINDOW_PROGRAM, DEEPFALL_WINDOW_INSTALLED, std::cerr);
#else
  (void)argv;
  std::cerr << "deepfall: this build has no window (configured with DEEPFALL_SDL=OFF); " << instead << '\n';
  return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Asking for help needs no window, no file and no display.
  if (std::optional<std::string> help = deepfall::askedHelp(args)) {
    std::cout << *help;
    return 0;
  }
  if (!args.empty() && args[0] == "levels")
    return deepfall::runLevelsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "gallery") return inTheWindow(argv, "the gallery needs one");
  if (!args.empty() && args[0] == "replays")
    return deepfall::runReplaysCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "verify")
    return deepfall::runVerifyCommand({args.begin() + 1, args.end()}, deepfall::gameRegistry, std::cout, std::cerr);
  if (!args.empty() && args[0] == "replay") return inTheWindow(argv, "use deepfall sim --replay");
  deepfall::CommandLine command;
  if (std::string error = deepfall::parseCommandLine(args, command); !error.empty()) {
    std::cerr << "deepfall: " << error << '\n';
    return 2;
  }
  if (command.version) {
    std::cout << "deepfall " << deepfall::kVersion << '\n';
    return 0;
  }
  if (command.mode == deepfall::CommandLine::Mode::Play) return inTheWindow(argv, "use deepfall sim");
  df::GameRegistry registry = deepfall::gameRegistry();
  if (command.listCalls) {
    for (const auto& [name, call] : registry.calls) std::cout << name << '\n';
    return 0;
  }
  if (command.options.replayFile) return deepfall::runSimReplay(command, std::move(registry), std::cerr);
  deepfall::Simulation simulation(command.options, std::move(registry));
  int status = simulation.failed() ? 2 : simulation.run();
  if (status != 0) std::cerr << "deepfall: " << simulation.error() << '\n';
  return status;
}
