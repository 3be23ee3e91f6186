/*
 * Each worker loops in work(): it claims a run, verifies it and claims again, and only when
 * nothing could be claimed does it purge and then sleep until a wake, a stop or the next poll. The
 * callback given to the verifier carries both the lease renewal and the stop signal, so both
 * depend on the verifier calling it regularly. Workers share the wake counter under the mutex, and
 * the stop flag and last purge time as atomics.
 */
#include "server/VerificationPool.h"

#include <ctime>
#include <exception>

namespace deepfall::server {

namespace {
// How often an idle worker looks for runs queued by other instances.
constexpr auto kPoll = std::chrono::milliseconds(500);
// How long a worker waits after the database failed before it tries again.
constexpr auto kBackOff = std::chrono::seconds(1);
// How often rejected runs' old replays are looked for.
constexpr std::int64_t kPurgeEverySeconds = 600;

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }
}  // namespace

VerificationPool::VerificationPool(RunStore& store, const RunVerifier& verifier, int workers, std::string instance,
                                   int leaseSeconds, std::int64_t keepRejectedSeconds, Log log, Verdicts verdicts)
    : store_(store),
      verifier_(verifier),
      instance_(std::move(instance)),
      leaseSeconds_(leaseSeconds),
      keepRejectedSeconds_(keepRejectedSeconds),
      log_(std::move(log)),
      verdicts_(std::move(verdicts)) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

VerificationPool::~VerificationPool() { stop(); }

void VerificationPool::wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  cv_.notify_one();
}

void VerificationPool::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so that a worker between testing its condition and falling asleep
    // cannot miss the notification.
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void VerificationPool::verify(Job job) {
  using Clock = std::chrono::steady_clock;
  // A third of the lease in milliseconds: a lease of 30 seconds is renewed every 10000 ms.
  const auto renewEvery = std::chrono::milliseconds(std::max(1, leaseSeconds_) * 1000 / 3);
  Clock::time_point renewed = Clock::now();
  bool lost = false;
  KeepGoing keepGoing = [&] {
    if (stopping_) return false;
    if (Clock::now() - renewed < renewEvery) return true;
    // Moved on before the attempt, so a renewal that throws is tried again a third of the lease
    // later, not at the very next call.
    renewed = Clock::now();
    try {
      lost = !store_.renew(instance_, job.run);
    } catch (const std::exception& e) {
      // The next renewal tries again; the lease has two more thirds to run.
      log_(std::string("verification worker: renewing the lease on run ") + std::to_string(job.run) + ": " + e.what());
    }
    return !lost;
  };
  Verdict verdict;
  const auto started = Clock::now();
  try {
    verdict = verifier_.verify(job.replay, keepGoing);
  } catch (const std::exception& e) {
    verdict.kind = Verdict::Kind::Rejected;
    verdict.reason = std::string("the verifier failed: ") + e.what();
  }
  if (verdict.kind != Verdict::Kind::Interrupted) {
    store_.finish(instance_, job.run, verdict);
    if (verdicts_) verdicts_(job.run, verdict, std::chrono::duration<double>(Clock::now() - started).count());
  } else if (!lost) {
    // Only a run still held is handed back; one whose lease was lost is neither finished nor
    // released here.
    store_.release(instance_, job.run);
    log_("verification of run " + std::to_string(job.run) + " interrupted; it waits in the queue again");
  }
}

void VerificationPool::purgeNowAndThen() {
  std::int64_t now = unixNow(), last = lastPurge_;
  // When several idle workers find the purge due, the exchange lets one through. The time starts
  // at 0, so the first idle worker purges at once.
  if (now - last < kPurgeEverySeconds || !lastPurge_.compare_exchange_strong(last, now)) return;
  if (long long n = store_.purgeRejected(now - keepRejectedSeconds_); n > 0)
    log_("deleted the replays of " + std::to_string(n) + " run(s) rejected more than " +
         std::to_string(keepRejectedSeconds_ / 86400) + " day(s) ago");
}

void VerificationPool::work() {
  long long seen = 0;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Noted before the claim: if seen is 4 and a run is queued just after an empty claim, wakes_
      // becomes 5 and the wait below ends at once.
      seen = wakes_;
    }
    bool busy = false;
    try {
      if (std::optional<Job> job = store_.claim(instance_, leaseSeconds_)) {
        busy = true;
        verify(std::move(*job));
      } else {
        purgeNowAndThen();
      }
    } catch (const std::exception& e) {
      log_(std::string("verification worker: ") + e.what());
      std::unique_lock lock(mutex_);
      // A stop ends this wait early, a wake does not.
      cv_.wait_for(lock, kBackOff, [this] { return stopping_.load(); });
      continue;
    }
    if (busy) continue;
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, kPoll, [&] { return stopping_ || wakes_ != seen; });
  }
}

}  // namespace deepfall::server
