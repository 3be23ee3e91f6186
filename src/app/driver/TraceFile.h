#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace deepfall {

// The file a run's trace goes to (`--trace FILE`, "-" for standard output), for the simulator
// and the window alike: one line a call of its sink, and a write that did not reach the file
// reported when the run ends.
class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Returns "" or, for a file that cannot be opened, `--trace "FILE": why`.
  std::string open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  // Writes a line to the file; valid while the file is open.
  std::function<void(const std::string& line)> sink() const;
  // Hands what is written so far to the file, so that it can be followed while the run goes on.
  void flush();
  // Hands everything to the file. Returns "" or `--trace "FILE": cannot write the trace (why)`.
  std::string finish();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace deepfall
