// How an operator sets the server up: a configuration file, DEEPFALL_SERVER_* variables over it,
// the command line over both; and an online backup of a SQLite board while it serves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BoardFixture.h"
#include "MadeUpVerifier.h"
#include "server/ServerCommandLine.h"

namespace deepfall::server::test {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder of its own. The process id in the path keeps two runs at the same
// time apart, and clearing the folder first drops whatever an earlier process with the same id
// left there.
fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-settings-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Each setting below is given in a different set of layers, so a wrong order of precedence shows
// up as a wrong value.
TEST(ServerSettings, TheFileTheEnvironmentAndTheCommandLineEachWinOverTheOneBefore) {
  fs::path dir = scratch("layers");
  const std::string file = (dir / "server.conf").string();
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // parser opens the file.
  std::ofstream(file) << "# the board of the test\n"
                         "listen = [::1]:9000\n"
                         "db = /var/lib/deepfall-server/board.sqlite   # the default place\n"
                         "workers = 3\n"
                         "http-threads = 5\n"
                         "trust-proxy = yes\n"
                         "\n"
                         "header-timeout = 4\n";
  ServerCommandLine c;
  // The environment goes in as a map, so the test neither depends on the real variables of its
  // process nor changes them.
  ASSERT_EQ(parseServerCommandLine({"--config", file, "--listen", "0.0.0.0:8081"}, c,
                                   {{"DEEPFALL_SERVER_HTTP_THREADS", "7"}, {"DEEPFALL_SERVER_ACCESS_LOG", "no"}}),
            "");
  EXPECT_EQ(c.config.host, "0.0.0.0");
  EXPECT_EQ(c.config.port, 8081);
  // Only the file sets db, so its value comes through, without the spaces and the remark that
  // follow it on the line.
  EXPECT_EQ(c.db, "/var/lib/deepfall-server/board.sqlite");
  EXPECT_EQ(c.config.workers, 3);
  // The variable's 7 replaces the file's 5.
  EXPECT_EQ(c.config.httpThreads, 7);
  EXPECT_TRUE(c.config.trustProxy);
  EXPECT_FALSE(c.config.accessLog);
  EXPECT_EQ(c.config.headerTimeoutSeconds, 4);

  ServerCommandLine fromEnvironment;
  // Here the file is named by a variable instead of --config. Workers is set in all three layers,
  // 3 in the file, 9 in the environment and 2 on the command line, and 2 must win.
  ASSERT_EQ(parseServerCommandLine({"--workers=2"}, fromEnvironment,
                                   {{"DEEPFALL_SERVER_CONFIG", file}, {"DEEPFALL_SERVER_WORKERS", "9"}}),
            "");
  EXPECT_EQ(fromEnvironment.config.workers, 2);
  EXPECT_EQ(fromEnvironment.config.port, 9000);
  // The brackets in [::1]:9000 only set the address apart from the port; the host is kept without
  // them.
  EXPECT_EQ(fromEnvironment.config.host, "::1");

  struct Case {
    std::string text;
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    // A part of the expected message, not the whole: messages about a file may name its path,
    // which changes with the process id.
    const char* said;
  };
  const std::string bad = (dir / "bad.conf").string();
  std::ofstream(bad) << "workers = 2\nworkres = 3\n";
  const std::string noValue = (dir / "novalue.conf").string();
  std::ofstream(noValue) << "listen\n";
  const Case cases[] = {
      {"a misspelt name in the file", {"--config", bad}, {}, "bad.conf line 2: no setting is called \"workres\""},
      {"a line without a value", {"--config", noValue}, {}, "novalue.conf line 1: give NAME = VALUE"},
      {"a file that is not there", {"--config", (dir / "none").string()}, {}, "cannot read the configuration"},
      {"a bad value in the environment",
       {},
       {{"DEEPFALL_SERVER_WORKERS", "many"}},
       "DEEPFALL_SERVER_WORKERS \"many\": give 1 to 256"},
      {"a variable that is no setting", {}, {{"DEEPFALL_SERVER_WROKERS", "2"}}, "no setting is called \"wroker"},
      {"--config without its file", {"--config"}, {}, "--config needs a file"},
      {"backup without its file", {"backup"}, {}, "backup needs the file"},
  };
  for (const Case& k : cases) {
    // A fresh result for each case, so that nothing parsed for one carries over into the next.
    ServerCommandLine out;
    std::string e = parseServerCommandLine(k.args, out, k.environment);
    EXPECT_NE(e.find(k.said), std::string::npos) << k.text << ": " << e;
  }
}

TEST(ServerSettings, ABoardIsBackedUpWhileItServes) {
  fs::path dir = scratch("backup");
  const std::string db = (dir / "board.sqlite").string(), copy = (dir / "copy.sqlite").string();
  MadeUpVerifier verifier;
  Board board(db, verifier);
  Client c(board.port());
  long long last = 0;
  // Thirty players with one run each, the last played for 30; the copy is checked against both
  // numbers.
  for (int i = 1; i <= 30; ++i) last = newPlayersRun(c, "p" + std::to_string(i), i).body["id"];
  c.settled(last);

  // The backup runs as a process of its own while this one holds the board. Its error output is
  // joined to the pipe, so a failure prints its reason in the assertion below.
  std::string command = std::string(DEEPFALL_SERVER_BINARY) + " backup " + copy + " --db " + db + " 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) said += buffer;
  // The output has been read to its end by now. pclose gives a wait status, not an exit code,
  // hence the two macros.
  int status = ::pclose(out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(c.get("/v1/ready").status, 200) << "the board serves on";

  auto copied = openStore(copy);
  EXPECT_EQ(copied->counts().players, 30);
  EXPECT_EQ(copied->top(1, 0).at(0).score, 30);
  EXPECT_FALSE(fs::exists(copy + ".partial"));
}

}  // namespace
}  // namespace deepfall::server::test
