/*
 * Reads, parses, replaces and sets aside small files through POSIX calls, reporting failures as
 * text or a status instead of throwing for them. Reading gathers the bytes in blocks, and parsing
 * is a separate step, so a caller can tell a missing file from an unreadable one and from one with
 * bad content. Writing goes through a temporary file that takes the real name only once its bytes
 * are flushed. The functions share no state between calls.
 */
#include "platform/StoredFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace df::storedfile {

namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Uses lstat, so a symbolic link whose target is gone still counts as taking the name.
bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, const std::string& content) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write moves the start forward: if 3000 of 5000 bytes went out, the next call offers
    // the remaining 2000.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ReadResult readWhole(const std::string& path) {
  ReadResult result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The result starts out as missing, so an absent file needs no problem text.
    if (errno == ENOENT) return result;
    result.status = ReadResult::Status::unreadable;
    result.problem = "cannot be opened: " + errnoText(errno);
    return result;
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = ReadResult::Status::unreadable;
      result.problem = "cannot be read: " + errnoText(errno);
      // Blocks read before the failure are dropped, so a caller never gets part of a file as its
      // content.
      result.content.clear();
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  result.status = ReadResult::Status::ok;
  return result;
}

std::string parseJson(const std::string& text, nlohmann::json& out) {
  try {
    out = nlohmann::json::parse(text);
    return {};
  } catch (const nlohmann::json::parse_error& error) {
    std::string what = error.what();
    // The library's message starts with a bracketed tag; the text after "] " is kept, or the whole
    // message if there is no such mark.
    std::size_t start = what.find("] ");  // drop the library's error number
    std::string problem = "not JSON: " + (start == std::string::npos ? what : what.substr(start + 2));
    // The message quotes what was read, which may be any bytes.
    for (char& c : problem)
      if (static_cast<unsigned char>(c) >= 0x7f || static_cast<unsigned char>(c) < 0x20) c = '?';
    return problem;
  }
}

std::string writeAtomically(const std::string& path, const std::string& content) {
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();
  }

  const std::string temporary = path + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temporary + ": " + errnoText(errno);
  // The flush must come before the rename, or a crash could leave the real name on a file whose
  // bytes never reached the disk. It is skipped after a failed write, so errno still tells of that
  // write.
  if (!writeAll(fd, content) || ::fsync(fd) != 0) {
    // Saved first, since close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return "cannot write " + temporary + ": " + errnoText(err);
  }
  // Some file systems report a write error only at close, so the rename waits for this too.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    return "cannot write " + temporary + ": " + errnoText(err);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    return "cannot replace " + path + ": " + errnoText(err);
  }
  // Make the rename itself durable; a failure here leaves a valid file either way.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::optional<std::string> moveAside(const std::string& path, std::string& problem) {
  std::string destination = path + ".damaged";
  // With `.damaged` and `.damaged.1` taken, the loop stops at `.damaged.2`. A free name matters
  // because rename silently replaces an existing file.
  for (int n = 1; exists(destination); ++n) destination = path + ".damaged." + std::to_string(n);
  if (std::rename(path.c_str(), destination.c_str()) != 0) {
    problem = "cannot move it to " + destination + ": " + errnoText(errno);
    return std::nullopt;
  }
  return destination;
}

}  // namespace df::storedfile
