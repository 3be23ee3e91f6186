/*
 * Replaces the running process with another executable through execv, trying two paths in order
 * and reporting on a stream when neither starts.
 */
#include "app/window/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace deepfall {

int runWindowProgram(char** argv, std::string_view name, std::string_view installedFolder, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code failed;
  // The kernel's link names the real executable however it was invoked, so argv[0] plays no part.
  const fs::path self = fs::read_symlink("/proc/self/exe", failed);
  if (failed) {
    err << "deepfall: cannot find the window program: /proc/self/exe does not name this program (" << failed.message()
        << ")\n";
    return 2;
  }
  const fs::path folder = self.parent_path();
  // From /opt/bin with ../libexec, the second path becomes /opt/libexec plus the name; the .. is
  // folded as text, without reading the disk.
  const fs::path places[] = {folder / name, (folder / installedFolder / name).lexically_normal()};
  std::string lookedAt;
  // A successful execv never returns, so the rest of the body handles only failure.
  for (const fs::path& place : places) {
    ::execv(place.c_str(), argv);
    // Only a missing program sends the search on; anything else is this program's fault.
    if (errno != ENOENT) {
      err << "deepfall: cannot start the window program " << place.string() << ": " << std::strerror(errno) << '\n';
      return 2;
    }
    lookedAt += (lookedAt.empty() ? "" : " and ") + place.string();
  }
  err << "deepfall: the window program is missing (looked for " << lookedAt << ")\n";
  return 2;
}

}  // namespace deepfall
