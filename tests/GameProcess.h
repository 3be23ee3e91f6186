#pragma once

// The game run as a separate program, the way hostile input arrives: exactly these arguments (no
// shell in between, so any byte gets through), with what it printed and how it ended, and the
// files under a folder to compare before and after.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/core/SafeText.h"

namespace gameprocess {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

struct Outcome {
  int status = -1;  // -1: killed (a hang ends by the alarm)
  std::string out, err;
};

inline Outcome runGame(const std::vector<std::string>& args, const fs::path& scratch) {
  const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // a hang fails the test instead of stalling the run
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(DEEPFALL_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DEEPFALL_BINARY, argv.data());
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(out);
  o.err = slurp(err);
  fs::remove(out);
  fs::remove(err);
  return o;
}

// Everything under a folder, links not followed: kind, content, link target.
inline std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status s = entry.symlink_status();
    std::string what;
    if (fs::is_symlink(s))
      what = "link to " + fs::read_symlink(entry.path()).string();
    else if (fs::is_regular_file(s))
      what = "file " + slurp(entry.path());
    else if (fs::is_directory(s))
      what = "folder";
    else if (fs::is_fifo(s))
      what = "pipe";
    else
      what = "other";
    seen[fs::relative(entry.path(), root).string()] = what;
  }
  return seen;
}

// One line of text on stderr, nothing on stdout.
inline void expectOneLineMessage(const Outcome& o, const std::string& says) {
  EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_TRUE(df::safetext::isUtf8(o.err)) << o.err;
  EXPECT_EQ(o.out, "");
}

}  // namespace gameprocess
