// deepfall-window: the game's window, with the window's libraries. `deepfall` runs it in its own
// place, with its own arguments, for play, the gallery and the replay viewer.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/window/PlayMode.h"
#include "scenes/GameRegistry.h"

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "gallery")
    return deepfall::runGallery({args.begin() + 1, args.end()}, deepfall::gameRegistry);
  if (!args.empty() && args[0] == "replay")
    return deepfall::runReplayViewer({args.begin() + 1, args.end()}, deepfall::gameRegistry());
  deepfall::CommandLine command;
  if (std::string error = deepfall::parseCommandLine(args, command); !error.empty()) {
    std::cerr << "deepfall: " << error << '\n';
    return 2;
  }
  if (command.mode != deepfall::CommandLine::Mode::Play || command.help || command.version) {
    std::cerr << "deepfall-window: only the window's commands (play, gallery, replay) run here; use deepfall\n";
    return 2;
  }
  return deepfall::runPlay(command, deepfall::gameRegistry(), started);
}
