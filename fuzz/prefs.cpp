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

#include "FuzzCheck.h"
#include "platform/Leaderboard.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path& folder() {
  static const fs::path made = [] {
    fs::path p = fs::temp_directory_path() / ("deepfall-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const fs::path file = folder() / "preferences.json";
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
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
  df::PreferenceStore again(log, trace, file.string());
  require(again.entries() == opened, "the saved values do not open again");

  fs::remove_all(file);
  fs::remove_all(file.string() + ".damaged");
  std::ofstream(file, std::ios::binary) << content;
  df::Leaderboard board(trace, log, file.string());
  board.initialize();
  board.reportScore(1, "fuzz");
  return 0;
}
