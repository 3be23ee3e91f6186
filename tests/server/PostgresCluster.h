#pragma once

#include <optional>
#include <string>

namespace deepfall::server::test {

// A throwaway PostgreSQL cluster in a scratch folder, reached through a unix socket there, for
// as long as the object lives. `available()` is false (with `why()`) when PostgreSQL is not
// installed or the cluster does not start.
class PostgresCluster {
 public:
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool available() const { return started_; }
  const std::string& why() const { return why_; }
  // The URI of a new empty database of the cluster.
  std::string freshDatabase();

 private:
  std::string run(const std::string& command);
  std::string dir_, why_, asUser_;
  bool started_ = false;
  int databases_ = 0;
};

}  // namespace deepfall::server::test
