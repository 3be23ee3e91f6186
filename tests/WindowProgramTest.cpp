// `deepfall` and its window program: the headless commands load none of the window's libraries,
// and the window's commands reach the window program, found where a build or an installed game
// keeps it, with the arguments the player gave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

// Runs `command` in a shell with its output kept apart.
Outcome run(const std::string& command) {
  fs::path dir = fs::temp_directory_path() / ("deepfall-window-program-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "out", err = dir / "err";
  int raw = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// The dynamic loader names every library it maps; the simulator's start must map none of SDL's
// (nor the sound and font libraries they bring), while it does map the physics library.
TEST(WindowProgram, TheSimulatorLoadsNoneOfTheWindowsLibraries) {
  for (const char* args : {"sim --seconds 0", "sim --seconds 0.5 --bot wobble", "--version", "levels rules"}) {
    Outcome o = run("LD_DEBUG=files " + std::string(DEEPFALL_BINARY) + " " + args);
    ASSERT_EQ(o.status, 0) << args << "\n" << o.err;
    EXPECT_NE(o.err.find("file=libbox2d"), std::string::npos) << args << ": the loader's report is not there";
    for (const char* library : {"libSDL2", "libfontconfig", "libfluidsynth", "libfreetype", "libpulse"})
      EXPECT_EQ(o.err.find(std::string("file=") + library), std::string::npos) << args << " loads " << library;
  }
}

#ifdef DEEPFALL_HAS_SDL

// A game laid out in a scratch folder: `deepfall` copied in, and in place of the window program a
// script that prints the arguments it was started with.
struct Layout {
  fs::path root, game;
  explicit Layout(const std::string& name) {
    root = fs::temp_directory_path() / ("deepfall-layout-" + std::to_string(::getpid())) / name;
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    game = root / "bin" / "deepfall";
    fs::copy_file(DEEPFALL_BINARY, game);
  }
  // The script prints where it runs from and each argument in brackets, then exits 7.
  void fakeWindow(const fs::path& relative, const std::string& says) {
    fs::path program = root / relative;
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\nprintf '" << says << " %s' \"$0\"\nprintf ' [%s]' \"$@\"\necho\nexit 7\n";
    fs::permissions(program, fs::perms::owner_all);
  }
};

TEST(WindowProgram, TheWindowsCommandsReachItWithTheirArgumentsUnchanged) {
  Layout installed("installed");
  installed.fakeWindow("libexec/deepfall/deepfall-window", "installed");
  const std::vector<std::string> cases[] = {
      {},
      {"play", "--seed", "3", "--window", "300x500", "--screenshot", "1", "a b.png"},
      {"--scene", "1", "--quit-after", "2"},
      {"gallery", "90x160", "/tmp/nowhere", "menu"},
      {"replay", "--quit-after", "1"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string command = installed.game.string(), shown;
    for (const std::string& a : args) {
      command += " '" + a + "'";
      shown += " [" + a + "]";
    }
    Outcome o = run(command);
    EXPECT_EQ(o.status, 7) << command << "\n" << o.err;
    EXPECT_EQ(o.out, "installed " + (installed.root / "libexec/deepfall/deepfall-window").string() +
                         (args.empty() ? " []" : shown) + "\n");
  }
  // A build folder's program, next to `deepfall`, comes first.
  installed.fakeWindow("bin/deepfall-window", "beside");
  EXPECT_EQ(run(installed.game.string() + " play").out,
            "beside " + (installed.root / "bin/deepfall-window").string() + " [play]\n");
}

TEST(WindowProgram, AMissingOneIsOneLineAndTheRestStillWorks) {
  Layout alone("alone");
  for (const char* args : {"play --quit-after 1", "", "gallery 90x160 /tmp/nowhere", "replay"}) {
    Outcome o = run(alone.game.string() + " " + args);
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_EQ(o.err, "deepfall: the window program is missing (looked for " +
                         (alone.root / "bin/deepfall-window").string() + " and " +
                         (alone.root / "libexec/deepfall/deepfall-window").string() + ")\n")
        << args;
  }
  // Bad arguments and help are still answered without it.
  Outcome bad = run(alone.game.string() + " play --fps 2");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown option \"--fps\" for deepfall play"), std::string::npos) << bad.err;
  Outcome help = run(alone.game.string() + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Options of play:"), std::string::npos);
  EXPECT_EQ(run(alone.game.string() + " sim --seconds 0.5").status, 0);
}

#endif

}  // namespace
