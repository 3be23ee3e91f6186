/*
 * Counts the board's requests and verdicts in memory and writes them out as Prometheus text. One
 * mutex guards all the counters, so a scrape sees each verdict whole or not at all. `routeOf`
 * reduces paths to a short list of labels, which suit the route that `request` counts under.
 */
#include "server/BoardMetrics.h"

#include <regex>
#include <sstream>

namespace deepfall::server {

// A pair's entry starts at zero on first use, so a series appears only after its first request.
// Each distinct route adds entries that stay for the life of the object.
void BoardMetrics::request(const std::string& route, int status) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
}

void BoardMetrics::verdict(bool verified, double seconds) {
  std::lock_guard lock(mutex_);
  ++(verified ? verified_ : rejected_);
  verifySeconds_ += seconds;
  // Buckets are cumulative, as Prometheus expects: 0.3 s raises the 0.5 bucket and all the larger
  // ones. A time of 45 s raises none and shows only in +Inf.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++verifyBuckets_[i];
}

std::string BoardMetrics::routeOf(const std::string& method, const std::string& path) {
  // The lookahead leaves the next slash in place, so "/v1/players/7/runs" becomes
  // "/v1/players/ID/runs". The digits must fill the segment: "/7a" stays as it is.
  static const std::regex kId("/[0-9]+(?=/|$)");
  static const char* kKnown[] = {
      "/v1/runs",   "/v1/runs/ID", "/v1/leaderboard", "/v1/players/ID", "/v1/players/ID/runs", "/v1/players/ID/token",
      "/v1/health", "/v1/ready",   "/v1/stats",       "/metrics"};
  std::string route = std::regex_replace(path, kId, "/ID");
  for (const char* known : kKnown)
    if (route == known) return method + " " + route;
  // Unlisted paths share four labels at most, whatever a client asks for.
  return method == "GET" || method == "POST" || method == "PUT" ? method + " other" : "other";
}

std::string BoardMetrics::text(long long waiting, std::size_t connections) const {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  out << "# HELP deepfall_http_requests_total Requests answered, by route and status.\n"
         "# TYPE deepfall_http_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    out << "deepfall_http_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} " << n << "\n";
  out << "# HELP deepfall_http_connections Connections open.\n"
         "# TYPE deepfall_http_connections gauge\n"
         "deepfall_http_connections "
      << connections
      << "\n"
         "# HELP deepfall_runs_waiting Runs queued or being verified.\n"
         "# TYPE deepfall_runs_waiting gauge\n"
         "deepfall_runs_waiting "
      << waiting
      << "\n"
         "# HELP deepfall_runs_verified_total Runs this server verified.\n"
         "# TYPE deepfall_runs_verified_total counter\n"
         "deepfall_runs_verified_total "
      << verified_
      << "\n"
         "# HELP deepfall_runs_rejected_total Runs this server rejected.\n"
         "# TYPE deepfall_runs_rejected_total counter\n"
         "deepfall_runs_rejected_total "
      << rejected_
      << "\n"
         "# HELP deepfall_verification_seconds Time to play a run again.\n"
         "# TYPE deepfall_verification_seconds histogram\n";
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    out << "deepfall_verification_seconds_bucket{le=\"" << kBuckets[i] << "\"} " << verifyBuckets_[i] << "\n";
  // +Inf and the count must be equal in a histogram. Both are the sum of the two verdict counters,
  // because each verdict raises exactly one of them.
  out << "deepfall_verification_seconds_bucket{le=\"+Inf\"} " << verified_ + rejected_ << "\n"
      << "deepfall_verification_seconds_sum " << verifySeconds_ << "\n"
      << "deepfall_verification_seconds_count " << verified_ + rejected_ << "\n";
  return out.str();
}

}  // namespace deepfall::server
