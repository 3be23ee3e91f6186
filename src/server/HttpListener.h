#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Stream;
}

namespace deepfall::server {

// What a connection may cost before it is answered.
struct ListenerLimits {
  // A request's head must arrive whole within this of the connection's opening (or of the
  // previous answer on it); its body within `bodyTimeout` of the head.
  std::chrono::milliseconds headerTimeout{std::chrono::seconds(5)};
  std::chrono::milliseconds bodyTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds writeTimeout{std::chrono::seconds(5)};
  std::size_t mostHeadBytes = 16u << 10;
  std::size_t mostBodyBytes = 2u << 20;
  std::size_t mostConnections = 4096;          // open at once; past it, new ones wait in the backlog
  std::size_t mostBufferedBytes = 256u << 20;  // all requests being gathered, together
  int backlog = 512;
  int workers = 16;  // requests answered at once
  int requestsPerConnection = 100;
};

// The board's listening socket and its connections. One thread watches every connection and
// gathers each request whole (head, then body, within the limits' times and sizes) before a
// worker answers it; a connection that sends slowly or not at all costs a buffer, never a
// worker, and is closed when its time is up. Between requests a kept-alive connection is
// watched again, not held by a worker.
class HttpListener {
 public:
  using Log = std::function<void(const std::string&)>;
  // Answers the one request that `stream` reads; returns whether the connection may carry
  // another. `last`: it may not, whatever the request asks.
  using Answer = std::function<bool(httplib::Stream& stream, bool last)>;

  HttpListener(ListenerLimits limits, Answer answer, Log log);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Listens on `host`:`port` (0: a free port): "" or the one line that says why it cannot.
  // A port another program listens on is refused, never shared.
  std::string bind(const std::string& host, int port);
  int port() const { return port_; }
  // Serves on the calling thread until `stop`.
  void serve();
  void stop();
  bool running() const { return running_; }
  // Connections open now.
  std::size_t connections() const { return open_; }

 private:
  struct Connection;
  void accept();
  void read(Connection& c);
  void dispatch(int fd);
  void refuse(int fd, int status, const std::string& problem);
  void close(int fd);
  void watch(std::unique_ptr<Connection> c);
  void sweep();
  void work();
  void answer(std::unique_ptr<Connection> c);
  void setAccepting(bool on);

  ListenerLimits limits_;
  Answer answer_;
  Log log_;
  int listenFd_ = -1, epollFd_ = -1, wakeFd_ = -1;
  int port_ = 0;
  std::atomic<bool> running_{false}, stopping_{false};
  std::atomic<std::size_t> open_{0};
  bool accepting_ = true;
  std::size_t buffered_ = 0;  // bytes held by the connections being gathered
  std::unordered_map<int, std::unique_ptr<Connection>> gathering_;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::unique_ptr<Connection>> queue_;    // whole requests, for the workers
  std::vector<std::unique_ptr<Connection>> backed_;  // kept alive, back to be watched
  std::vector<std::thread> workers_;
};

}  // namespace deepfall::server
