// The stored files' readers (preferences and the local leaderboard): any content opens without
// fault, a damaged file is moved aside unchanged, every log line is one line of UTF-8 text, and a
// store that opened writes a file that opens again with the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "FuzzCheck.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path& folder() {
  static const fs::path made = [] {
    // In memory where there is such a folder: every write is flushed to disk, which would make the
    // fuzzer crawl.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path p = base / ("deepfall-fuzz-prefs-" + std::to_string(::getpid()));
    return p;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const fs::path file = folder() / "preferences.json";
  // Made afresh for every input and gone after it, so that nothing is left behind when fuzzing ends.
  fs::create_directories(folder());
  std::ofstream(file, std::ios::binary) << content;

  df::Time time;
  df::Trace trace(time);
  trace.setSink([](const std::string& line) { requireOneLine(line, "a trace line"); });
  df::Log log(trace);
  std::map<std::string, int> opened;
  {
    df::PreferenceStore store(log, trace, file.string());
    opened = store.entries();
    if (fs::exists(file.string() + ".damaged"))
      require(slurp(file.string() + ".damaged") == content, "the damaged file was changed");
    store.save();
  }
  {
    df::PreferenceStore again(log, trace, file.string());
    require(again.entries() == opened, "the saved values do not open again");
  }

  fs::remove_all(file);
  fs::remove_all(file.string() + ".damaged");
  std::ofstream(file, std::ios::binary) << content;
  {
    df::Leaderboard board(trace, log, file.string());
    board.initialize();
    board.reportScore(1, "fuzz");
  }
  fs::remove_all(folder());
  return 0;
}
