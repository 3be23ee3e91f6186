// deepfall: the game. `deepfall sim ...` runs it headless; `deepfall [play] ...` will open the window.
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SimDriver.h"
#include "scenes/GameRegistry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  deepfall::CommandLine command;
  if (std::string error = deepfall::parseCommandLine(args, command); !error.empty()) {
    std::cerr << "deepfall: " << error << '\n';
    return 2;
  }
  df::GameRegistry registry = deepfall::gameRegistry();
  if (command.listCalls) {
    for (const auto& [name, call] : registry.calls) std::cout << name << '\n';
    return 0;
  }
  if (command.mode == deepfall::CommandLine::Mode::Play) {
    // Standard output carries the trace, so the notice goes to standard error.
    std::cerr << "deepfall: the desktop build is not there yet; running the simulator instead, trace on stdout\n";
    command.options.traceFile = "-";
  }
  deepfall::Simulation simulation(command.options, std::move(registry));
  int status = simulation.failed() ? 2 : simulation.run();
  if (status != 0) std::cerr << "deepfall: " << simulation.error() << '\n';
  return status;
}
