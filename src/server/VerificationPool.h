#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
//
// One run is verified by one worker at a time: a worker renews its lease on the run every third
// of the lease while it plays it, so a long verification is never taken over by another worker
// of this instance or another; only a run whose instance died (its lease ran out) is. Stopping
// interrupts the verifications under way, within a second or so of play, and hands their runs
// back to the queue. Now and then a worker deletes the replays of runs rejected longer ago than
// the time they are kept.
class VerificationPool {
 public:
  using Log = std::function<void(const std::string&)>;
  // Told of every verdict recorded, with how long playing the run again took.
  using Verdicts = std::function<void(long long run, const Verdict& verdict, double seconds)>;

  VerificationPool(RunStore& store, const RunVerifier& verifier, int workers, std::string instance, int leaseSeconds,
                   std::int64_t keepRejectedSeconds, Log log, Verdicts verdicts = {});
  ~VerificationPool();
  VerificationPool(const VerificationPool&) = delete;
  VerificationPool& operator=(const VerificationPool&) = delete;

  // A run was queued: a waiting worker looks at once instead of at its next poll.
  void wake();
  // Interrupts the runs being verified, hands them back to the queue, then stops the workers.
  void stop();

 private:
  void work();
  void verify(Job job);
  void purgeNowAndThen();

  RunStore& store_;
  const RunVerifier& verifier_;
  std::string instance_;
  int leaseSeconds_;
  std::int64_t keepRejectedSeconds_;
  Log log_;
  Verdicts verdicts_;
  std::mutex mutex_;
  std::condition_variable cv_;
  long long wakes_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::int64_t> lastPurge_{0};
  std::vector<std::thread> threads_;
};

}  // namespace deepfall::server
