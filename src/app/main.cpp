// deepfall: the game. `deepfall sim ...` runs it headless; `deepfall [play] ...` opens the window.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LevelsCommand.h"
#include "app/ReplayCommands.h"
#include "app/SimDriver.h"
#include "scenes/GameRegistry.h"
#ifdef DEEPFALL_HAS_SDL
#include "app/PlayMode.h"
#endif

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "levels")
    return deepfall::runLevelsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "gallery") {
#ifdef DEEPFALL_HAS_SDL
    return deepfall::runGallery({args.begin() + 1, args.end()}, deepfall::gameRegistry);
#else
    std::cerr << "deepfall: this build has no window (configured with DEEPFALL_SDL=OFF); the gallery needs one\n";
    return 2;
#endif
  }
  if (!args.empty() && args[0] == "replays")
    return deepfall::runReplaysCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "verify")
    return deepfall::runVerifyCommand({args.begin() + 1, args.end()}, deepfall::gameRegistry(), std::cout, std::cerr);
  if (!args.empty() && args[0] == "replay") {
#ifdef DEEPFALL_HAS_SDL
    return deepfall::runReplayViewer({args.begin() + 1, args.end()}, deepfall::gameRegistry());
#else
    std::cerr << "deepfall: this build has no window (configured with DEEPFALL_SDL=OFF); use deepfall sim --replay\n";
    return 2;
#endif
  }
  deepfall::CommandLine command;
  if (std::string error = deepfall::parseCommandLine(args, command); !error.empty()) {
    std::cerr << "deepfall: " << error << '\n';
    return 2;
  }
  if (command.help) {
    std::cout << (command.mode == deepfall::CommandLine::Mode::Sim ? deepfall::simHelpText() : deepfall::helpText());
    return 0;
  }
  if (command.version) {
    std::cout << "deepfall " << deepfall::kVersion << '\n';
    return 0;
  }
  df::GameRegistry registry = deepfall::gameRegistry();
  if (command.listCalls) {
    for (const auto& [name, call] : registry.calls) std::cout << name << '\n';
    return 0;
  }
  if (command.mode == deepfall::CommandLine::Mode::Play) {
#ifdef DEEPFALL_HAS_SDL
    return deepfall::runPlay(command, std::move(registry), started);
#else
    (void)started;
    std::cerr << "deepfall: this build has no window (configured with DEEPFALL_SDL=OFF); use deepfall sim\n";
    return 2;
#endif
  }
  if (command.options.replayFile) return deepfall::runSimReplay(command, std::move(registry), std::cerr);
  deepfall::Simulation simulation(command.options, std::move(registry));
  int status = simulation.failed() ? 2 : simulation.run();
  if (status != 0) std::cerr << "deepfall: " << simulation.error() << '\n';
  return status;
}
