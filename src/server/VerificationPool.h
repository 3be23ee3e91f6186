#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/RunStore.h"
#include "server/RunVerifier.h"

namespace deepfall::server {

// A fixed number of worker threads that take waiting runs from the store, play them again
// through the verifier and record the verdict. Runs are claimed in the database, not handed
// over in memory, so queued runs survive a restart and several instances share one queue.
class VerificationPool {
 public:
  using Log = std::function<void(const std::string&)>;
  // Told of every verdict recorded, with how long playing the run again took.
  using Verdicts = std::function<void(long long run, const Verdict& verdict, double seconds)>;

  VerificationPool(RunStore& store, const RunVerifier& verifier, int workers, std::string instance, int leaseSeconds,
                   Log log, Verdicts verdicts = {});
  ~VerificationPool();
  VerificationPool(const VerificationPool&) = delete;
  VerificationPool& operator=(const VerificationPool&) = delete;

  // A run was queued: a waiting worker looks at once instead of at its next poll.
  void wake();
  // Lets the runs being verified finish, then stops the workers.
  void stop();

 private:
  void work();

  RunStore& store_;
  const RunVerifier& verifier_;
  std::string instance_;
  int leaseSeconds_;
  Log log_;
  Verdicts verdicts_;
  std::mutex mutex_;
  std::condition_variable cv_;
  long long wakes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace deepfall::server
