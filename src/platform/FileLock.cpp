#include "platform/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace df {

FileLock::FileLock(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const std::string lockFile = path + ".lock";
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd_ < 0) return;
  // A record lock belongs to the process: stores of one game (a test's second look at the file)
  // share it, another process is turned away.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd_, F_SETLK, &whole) == 0) {
    outcome_ = Outcome::held;
    return;
  }
  outcome_ = errno == EACCES || errno == EAGAIN ? Outcome::busy : Outcome::unavailable;
  if (outcome_ == Outcome::busy && ::fcntl(fd_, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK)
    holder_ = static_cast<long>(whole.l_pid);
  ::close(fd_);
  fd_ = -1;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace df
