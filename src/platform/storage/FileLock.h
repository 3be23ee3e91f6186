#pragma once

#include <memory>
#include <string>

namespace df {

// An advisory lock on a stored file itself, held for as long as the object lives: only one
// running game at a time keeps its values in that file. The lock is on the file, not on a lock file
// beside it, so that no one can delete it from under its holder without deleting the store too.
// A write replaces the file by renaming a new one over it; the new one is locked before it takes
// the name (`newFile`, then `replaced`), so the name is never unguarded, and a game that took the
// old file in between finds that it no longer bears the name and tries again. Locks of one process
// on the same file are shared (a test's second look at a store), another process is turned away.
class FileLock {
 public:
  enum class Outcome { held, busy, unavailable };

  // Locks the regular file `path` (links already followed) without waiting; a missing file is made,
  // empty, in a folder made when missing. `busy`: another process holds it. `unavailable`: it
  // cannot be made or opened (a read-only folder, say); the file is then written unguarded, and its
  // writes report their own failures.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome outcome() const { return outcome_; }
  // The process holding the lock when busy, or 0 when unknown.
  long holder() const { return holder_; }

  // A write's new file `fd`, about to be renamed over the locked one: it is locked now. Then
  // whether the rename happened: the lock moves to the new file, or stays on the old one.
  void newFile(int fd);
  void replaced(bool done);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  int pending_ = -1;
  Outcome outcome_ = Outcome::unavailable;
  long holder_ = 0;
};

}  // namespace df
