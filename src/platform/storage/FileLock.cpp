#include "platform/storage/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

namespace df {

// The locked file's descriptor, shared by every lock of this process on it.
struct FileLock::Shared {
  int fd = -1;
  ~Shared() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

// The process's locks by the file they hold, so that a second lock on a file this process holds
// shares it: a lock taken on a file belongs to its open file, and a second open would be turned
// away like another game.
struct Held {
  std::mutex mutex;
  std::vector<std::weak_ptr<FileLock::Shared>> locks;
};
Held& held() {
  static Held table;
  return table;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Who holds the lock on the file `info`, from the system's table of locks; 0 when it does not say.
long holderOf(const struct stat& info) {
  std::ifstream table("/proc/locks");
  std::string line;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string number, kind, mode, access, pid, file;
    if (!(words >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") continue;
    if (file == device) return std::atol(pid.c_str());
  }
  return 0;
}

}  // namespace

FileLock::FileLock(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::lock_guard<std::mutex> guard(held().mutex);
  std::erase_if(held().locks, [](const auto& w) { return w.expired(); });
  // A writer may rename a new file over the one just opened: a few tries find the one that stays.
  for (int attempt = 0; attempt < 16; ++attempt) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
      if (fd < 0 && errno == EEXIST) continue;  // made by another game just now
    }
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return;
    }
    for (const auto& weak : held().locks) {
      std::shared_ptr<Shared> other = weak.lock();
      struct stat theirs;
      if (other && ::fstat(other->fd, &theirs) == 0 && sameFile(theirs, info)) {
        ::close(fd);
        shared_ = std::move(other);
        outcome_ = Outcome::held;
        return;
      }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) {
        outcome_ = Outcome::busy;
        holder_ = holderOf(info);
      }
      return;
    }
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && sameFile(now, info)) {
      shared_ = std::make_shared<Shared>();
      shared_->fd = fd;
      held().locks.push_back(shared_);
      outcome_ = Outcome::held;
      return;
    }
    ::close(fd);  // no longer the file under that name
  }
}

FileLock::~FileLock() {
  if (pending_ >= 0) ::close(pending_);
}

void FileLock::newFile(int fd) {
  if (!shared_) return;
  if (pending_ >= 0) ::close(pending_);
  pending_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // A file of its own that no other game knows yet: the lock is free.
  if (pending_ >= 0 && ::flock(pending_, LOCK_EX | LOCK_NB) != 0) {
    ::close(pending_);
    pending_ = -1;
  }
}

void FileLock::replaced(bool done) {
  if (pending_ < 0) return;
  if (done && shared_) {
    ::close(shared_->fd);
    shared_->fd = pending_;
  } else {
    ::close(pending_);
  }
  pending_ = -1;
}

}  // namespace df
