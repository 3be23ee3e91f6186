#pragma once

#include <string>

namespace df {

// An advisory lock, held for as long as the object lives, on a lock file next to a stored file:
// only one running game at a time keeps its values in that file. The lock is the process's, so
// closing any other descriptor of the lock file in the same process lets it go.
class FileLock {
 public:
  enum class Outcome { held, busy, unavailable };

  // Takes the lock on `path.lock` (the folder is created when missing) without waiting.
  // `busy`: another process holds it. `unavailable`: the lock file cannot be made (a read-only
  // folder, say); the file is then written unguarded, and its writes report their own failures.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome outcome() const { return outcome_; }
  // The process holding the lock when busy, or 0 when unknown.
  long holder() const { return holder_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::unavailable;
  long holder_ = 0;
};

}  // namespace df
