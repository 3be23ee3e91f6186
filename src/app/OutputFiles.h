#pragma once

#include <optional>
#include <string>
#include <vector>

namespace deepfall {

// The files a command is asked to write (a trace, a replay, screenshots), checked before it runs:
// each must be a regular file or not there yet, and none may be a file the command reads (its
// preference file, script, level or replay) or another of its outputs. A device, a folder or a
// named pipe is never written over, and no run destroys its own input.
class OutputFiles {
 public:
  // A file the command reads, under its option ("--prefs"); "-" (standard input) and none are skipped.
  void reads(const char* option, const std::optional<std::string>& path);
  // A file the command writes; "-" (standard output) and none are skipped.
  void writes(const char* option, const std::optional<std::string>& path);

  // Empty when every output may be written, otherwise one line naming the option and the file:
  // `--record "FILE": is a device, not a file`.
  std::string problem() const;

 private:
  struct Named {
    std::string option, path;
  };
  std::vector<Named> inputs_, outputs_;
};

}  // namespace deepfall
