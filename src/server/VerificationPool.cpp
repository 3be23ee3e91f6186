#include "server/VerificationPool.h"

#include <chrono>
#include <exception>

namespace deepfall::server {

namespace {
// How often an idle worker looks for runs queued by other instances.
constexpr auto kPoll = std::chrono::milliseconds(500);
// How long a worker waits after the database failed before it tries again.
constexpr auto kBackOff = std::chrono::seconds(1);
}  // namespace

VerificationPool::VerificationPool(RunStore& store, const RunVerifier& verifier, int workers, std::string instance,
                                   int leaseSeconds, Log log, Verdicts verdicts)
    : store_(store),
      verifier_(verifier),
      instance_(std::move(instance)),
      leaseSeconds_(leaseSeconds),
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
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void VerificationPool::work() {
  long long seen = 0;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      seen = wakes_;
    }
    bool busy = false;
    try {
      if (std::optional<Job> job = store_.claim(instance_, leaseSeconds_)) {
        busy = true;
        Verdict verdict;
        const auto started = std::chrono::steady_clock::now();
        try {
          verdict = verifier_.verify(job->replay);
        } catch (const std::exception& e) {
          verdict.kind = Verdict::Kind::Rejected;
          verdict.reason = std::string("the verifier failed: ") + e.what();
        }
        store_.finish(instance_, job->run, verdict);
        if (verdicts_)
          verdicts_(job->run, verdict,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      }
    } catch (const std::exception& e) {
      log_(std::string("verification worker: ") + e.what());
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, kBackOff, [this] { return stopping_; });
      continue;
    }
    if (busy) continue;
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, kPoll, [&] { return stopping_ || wakes_ != seen; });
  }
}

}  // namespace deepfall::server
