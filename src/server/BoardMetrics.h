#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace deepfall::server {

// What the board has done since it started, for `/metrics` in Prometheus's text format:
// requests by route and status, verdicts, and how long verification takes.
class BoardMetrics {
 public:
  void request(const std::string& route, int status);
  void verdict(bool verified, double seconds);
  // The whole exposition; `waiting` (runs queued or being verified) and `connections` are read
  // at the moment of asking.
  std::string text(long long waiting, std::size_t connections) const;

  // The route a path belongs to, so that ids in paths do not make a series each.
  static std::string routeOf(const std::string& method, const std::string& path);

 private:
  static constexpr std::array<double, 9> kBuckets = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30};
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, long long> requests_;
  long long verified_ = 0, rejected_ = 0;
  std::array<long long, kBuckets.size()> verifyBuckets_{};
  double verifySeconds_ = 0;
};

}  // namespace deepfall::server
