// The command line: any arguments (the input split at NUL bytes) are taken or refused in one line
// of UTF-8 text, a taken `--pref` key is text and a taken length is not negative.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  deepfall::CommandLine command;
  std::string error = deepfall::parseCommandLine(args, command);
  requireOneLine(error, "a command-line error");
  if (error.empty()) {
    for (const auto& [key, value] : command.options.prefs) require(df::safetext::isUtf8(key), "a key that is not text");
    require(command.options.fps >= 1 && command.options.fps <= 1000, "frames per second out of range");
    require(command.options.seconds >= 0, "a run of negative time");  // 0 runs no frame
  }
  return 0;
}
