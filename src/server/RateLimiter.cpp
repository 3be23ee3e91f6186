/*
 * Keeps one token bucket per client under one mutex and refills it lazily, from the time passed
 * since its last call, so no timer is needed.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace deepfall::server {

namespace {
// Past this many clients, those whose buckets have filled up again are forgotten.
constexpr std::size_t kMostRemembered = 50000;
}  // namespace

bool RateLimiter::allow(const std::string& client, Clock::time_point now, int& retryAfter) {
  if (limit_.perMinute <= 0) return true;
  const double perSecond = limit_.perMinute / 60.0;
  auto refill = [&](Bucket& b) {
    double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(limit_.burst, b.tokens + std::max(0.0, seconds) * perSecond);
    b.at = now;
  };
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kMostRemembered) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second);
      // A full bucket is what a new client would get, so forgetting it changes no answer.
      it = it->second.tokens >= limit_.burst ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(client, Bucket{limit_.burst, now});
  Bucket& b = it->second;
  if (!fresh) refill(b);
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return true;
  }
  // At 30 a minute with 0.2 tokens left, 0.8 / 0.5 is 1.6, so the client is told 2 seconds.
  retryAfter = std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond)));
  return false;
}

}  // namespace deepfall::server
