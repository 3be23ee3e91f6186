#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace deepfall::server {

// How often one client may ask: `perMinute` on average, up to `burst` at once. 0 per minute: no limit.
struct RateLimit {
  double perMinute = 0;
  double burst = 1;
};

// A token bucket per client, so that one client cannot crowd the others out.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}

  // Whether `client` may ask now; when not, `retryAfter` says in how many whole seconds it may.
  bool allow(const std::string& client, Clock::time_point now, int& retryAfter);

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  RateLimit limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace deepfall::server
