/*
 * Refuses output paths that would overwrite something they must not. Callers first register paths
 * with `reads` and `writes`; `problem` then resolves each output to an identity and compares it
 * with the inputs and with the outputs before it. Registering touches no file, so the answer
 * reflects the file system at the moment `problem` runs.
 */
#include "app/OutputFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/SafeText.h"

namespace deepfall {

namespace {

// What a path names, links followed: a file by its device and number, one not there yet by the
// absolute path it would take.
struct Identity {
  bool exists = false;
  mode_t mode = 0;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
  bool operator==(const Identity& o) const {
    // `mode` stays out of the comparison. Names of one existing file match by device and inode,
    // hard links included; paths not there yet match by their text.
    return exists == o.exists && (exists ? device == o.device && inode == o.inode : path == o.path);
  }
};

Identity identify(const std::string& path) {
  Identity id;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    id.exists = true;
    id.mode = info.st_mode;
    id.device = info.st_dev;
    id.inode = info.st_ino;
  } else {
    // The error code keeps file system errors from throwing. For a missing file, `a.txt` and
    // `./a.txt` come out as the same path.
    std::error_code ec;
    id.path = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec).string();
  }
  return id;
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

}  // namespace

void OutputFiles::reads(const char* option, const std::optional<std::string>& path) {
  if (path && *path != "-") inputs_.push_back({option, *path});
}

void OutputFiles::writes(const char* option, const std::optional<std::string>& path) {
  if (path && *path != "-") outputs_.push_back({option, *path});
}

std::string OutputFiles::problem() const {
  std::vector<Identity> written;
  for (const Named& out : outputs_) {
    const std::string named = out.option + " \"" + df::safetext::printable(out.path) + "\": ";
    const Identity id = identify(out.path);
    if (id.exists && !S_ISREG(id.mode)) return named + kindOf(id.mode);
    for (const Named& in : inputs_)
      if (identify(in.path) == id) return named + "is the " + in.option + " file this command reads";
    // Each output that passes adds one identity, so `written[i]` belongs to `outputs_[i]`.
    for (std::size_t i = 0; i < written.size(); ++i)
      if (written[i] == id) return named + "is written by " + outputs_[i].option + " too";
    written.push_back(id);
  }
  return {};
}

}  // namespace deepfall
