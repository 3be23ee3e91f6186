/*
 * Accepts connections, gathers each request whole and hands it to a pool of workers. The thread in
 * `serve` owns the epoll set, `gathering_` and `buffered_`, and uses them without a lock. A
 * complete request moves through `queue_` to a worker, which answers it and either closes the
 * connection or returns it through `backed_`. The mutex guards those two containers, and `wakeFd_`
 * tells the loop that a worker or `stop` has something for it. `bind` must succeed before `serve`
 * is called.
 */
#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "server/RequestFraming.h"

namespace deepfall::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// How often deadlines are looked at: a late connection is closed at most this much late.
constexpr int kSweepMs = 100;

const char* reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    default:
      return "Service Unavailable";
  }
}

// For a family other than IPv4 and IPv6 the result is "" and `port` keeps its value, so callers
// set it beforehand.
std::string peerOf(const sockaddr_storage& a, int& port) {
  char host[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
  }
  return host;
}

}  // namespace

// Exactly one place holds a connection at a time: `gathering_`, `queue_`, a worker or `backed_`.
// Its fields therefore need no lock. Destroying it does not close `fd`; whoever drops it must do
// that.
struct HttpListener::Connection {
  int fd = -1;
  std::string ip;
  int port = 0;
  std::string in;  // what the connection sent and no request has used yet
  RequestFraming framing;
  Clock::time_point deadline;
  bool bodyBegun = false;  // the head is in: the body's own time runs
  bool continued = false;  // "100 Continue" was sent for this request
  int served = 0;

  Connection(int f, const ListenerLimits& l) : fd(f), framing(l.mostHeadBytes, l.mostBodyBytes) {}
};

// One gathered request, read from memory; the answer goes straight to the socket.
class GatheredStream : public httplib::Stream {
 public:
  // The stream keeps a view of the request and a reference to the address, so the connection must
  // outlive it.
  GatheredStream(int fd, std::string_view request, const std::string& ip, int port, bool continued,
                 std::chrono::milliseconds writeTimeout)
      : fd_(fd), request_(request), ip_(ip), port_(port), continued_(continued), writeTimeout_(writeTimeout) {}

  bool is_readable() const override { return at_ < request_.size(); }
  bool is_writable() const override { return true; }
  // Never waits, because the request is already complete in memory. Once it is used up, the result
  // is 0, the end of the input.
  ssize_t read(char* ptr, size_t size) override {
    size_t n = std::min(size, request_.size() - at_);
    std::memcpy(ptr, request_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    // The listener has already told the client to go on; the routes' own interim answer would repeat it.
    if (continued_ && std::string_view(ptr, size) == kContinue) {
      continued_ = false;
      return static_cast<ssize_t>(size);
    }
    // Only the first write can be the interim answer. The same bytes written later are ordinary
    // data and go out.
    continued_ = false;
    // The time runs from the last progress: a large file to a slow phone goes on while it moves.
    Clock::time_point until = Clock::now() + writeTimeout_;
    // The socket does not block, so a full send buffer gives EAGAIN and the loop polls for the
    // time left. MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE
    // that would end the process.
    for (size_t sent = 0; sent < size;) {
      ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        until = Clock::now() + writeTimeout_;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return -1;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd p{fd_, POLLOUT, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return -1;  // a client that reads nothing
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = ip_;
    port = port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    port = 0;
    ip = ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0 ? peerOf(a, port) : "";
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  std::string_view request_;
  size_t at_ = 0;
  const std::string& ip_;
  int port_;
  bool continued_;
  std::chrono::milliseconds writeTimeout_;
};

HttpListener::HttpListener(ListenerLimits limits, Answer answer, Log log)
    : limits_(limits), answer_(std::move(answer)), log_(std::move(log)) {}

HttpListener::~HttpListener() {
  stop();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  // After `serve` has returned, only the epoll and wake descriptors are left to close here. The
  // rest matters for a listener that was bound but never served.
  for (auto& [fd, c] : gathering_) ::close(fd);
  for (int fd : {listenFd_, epollFd_, wakeFd_})
    if (fd >= 0) ::close(fd);
}

std::string HttpListener::bind(const std::string& host, int port) {
  // An IPv6 host gets brackets, so "::1" and 8080 read as "[::1]:8080".
  const std::string where =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found);
      rc != 0)
    return "cannot listen on " + where + ": " + ::gai_strerror(rc);
  std::string problem;
  // The addresses are tried in the resolver's order and the first that binds and listens is kept.
  // If none does, the message gives the last failure noted.
  for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Only SO_REUSEADDR (a restart may bind while old connections linger), never
    // SO_REUSEPORT: a second server on the same port must fail, not split the clients.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, limits_.backlog) != 0) {
      problem = errno == EADDRINUSE ? "the port is in use by another program" : std::strerror(errno);
      ::close(fd);
      continue;
    }
    listenFd_ = fd;
  }
  ::freeaddrinfo(found);
  if (listenFd_ < 0) return "cannot listen on " + where + ": " + (problem.empty() ? "no address" : problem);
  // With port 0 the system picks the port, so the real one is read back for `port()`.
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &size);
  peerOf(bound, port_);

  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epollFd_ < 0 || wakeFd_ < 0) return std::string("cannot watch connections: ") + std::strerror(errno);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = wakeFd_;
  ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &e);
  e.data.fd = listenFd_;
  ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &e);
  return "";
}

void HttpListener::serve() {
  if (listenFd_ < 0) return;
  for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
  running_ = true;
  std::vector<epoll_event> events(256);
  while (!stopping_) {
    // The timeout makes `sweep` run even when no event arrives; without it an idle server would
    // never close late connections.
    int n = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), kSweepMs);
    for (int i = 0; i < n; ++i) {
      int fd = events[static_cast<std::size_t>(i)].data.fd;
      if (fd == listenFd_) {
        accept();
      } else if (fd == wakeFd_) {
        std::uint64_t count = 0;
        // Reading resets the event counter; left unread, it would make every later wait return at
        // once. Several wakes may merge into one, which is why all of `backed_` is taken.
        [[maybe_unused]] ssize_t got = ::read(wakeFd_, &count, sizeof count);
        std::vector<std::unique_ptr<Connection>> back;
        {
          std::lock_guard lock(mutex_);
          back.swap(backed_);
        }
        // Done outside the lock: `watch` may find a whole request already buffered and reach
        // `dispatch`, which locks the same mutex.
        for (auto& c : back) watch(std::move(c));
      } else if (auto it = gathering_.find(fd); it != gathering_.end()) {
        read(*it->second);
      }
    }
    sweep();
  }
  {
    // `stop` sets the flag without the mutex. Setting it again under the lock ensures that no
    // worker is between testing its condition and falling asleep when the notification comes.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // Workers finish what is queued before they return, and may still add to `backed_`. Only after
  // the join can both be handled without the lock.
  for (auto& w : workers_) w.join();
  workers_.clear();
  for (auto& c : backed_) ::close(c->fd);
  backed_.clear();
  for (auto& [fd, c] : gathering_) ::close(fd);
  gathering_.clear();
  open_ = 0;
  ::close(listenFd_);
  listenFd_ = -1;
  running_ = false;
}

// Only asks for the end: `serve` may still be finishing when this returns. The flag is never
// cleared, so a stopped listener does not serve again.
void HttpListener::stop() {
  stopping_ = true;
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t put = ::write(wakeFd_, &one, sizeof one);
  }
  ready_.notify_all();
}

// With no events set, the listening socket stays registered but silent. Otherwise connections
// waiting in the backlog would wake the loop again and again while none can be taken.
void HttpListener::setAccepting(bool on) {
  if (on == accepting_) return;
  accepting_ = on;
  epoll_event e{};
  e.events = on ? static_cast<std::uint32_t>(EPOLLIN) : 0u;
  e.data.fd = listenFd_;
  ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &e);
}

// Takes connections until none is pending or the limit is reached, since one event may stand for
// many.
void HttpListener::accept() {
  while (open_ < limits_.mostConnections) {
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&a), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) setAccepting(false);  // until a connection closes
      return;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // answers are small: send them at once
    auto c = std::make_unique<Connection>(fd, limits_);
    c->ip = peerOf(a, c->port);
    ++open_;
    watch(std::move(c));
  }
  setAccepting(false);  // the rest wait in the backlog
}

// Starts a new request on a new or a returned connection, with fresh framing and a fresh deadline.
// The last step may dispatch or close the connection, so nothing may use `conn` after it.
void HttpListener::watch(std::unique_ptr<Connection> c) {
  Connection& conn = *c;
  conn.deadline = Clock::now() + limits_.headerTimeout;
  conn.framing = RequestFraming(limits_.mostHeadBytes, limits_.mostBodyBytes);
  conn.continued = conn.bodyBegun = false;
  // Bytes left over from the previous request count again; `dispatch` had taken them out of the
  // total.
  buffered_ += conn.in.size();
  gathering_[conn.fd] = std::move(c);
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP;
  e.data.fd = conn.fd;
  ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, conn.fd, &e);
  // A kept-alive connection may already hold its next request.
  if (!conn.in.empty()) read(conn);
}

// Reads until the request is whole or the socket has no more for now. `refuse`, `dispatch` and
// `close` take `c` out of `gathering_`, so each of those calls ends the method at once.
void HttpListener::read(Connection& c) {
  using State = RequestFraming::State;
  bool ended = false;
  // Bytes already held come first: a request sent right behind the previous one may be complete
  // without any receive.
  State state = c.framing.feed(c.in);
  char chunk[64 * 1024];
  while (state == State::Head || state == State::Body) {
    ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero means the client has finished sending; EAGAIN only means nothing more has arrived
      // yet.
      ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    c.in.append(chunk, static_cast<std::size_t>(n));
    buffered_ += static_cast<std::size_t>(n);
    state = c.framing.feed(c.in);
    // The limit covers all gathering connections together. A request that has just become complete
    // is let through, because dispatching it takes its bytes out of the total.
    if (buffered_ > limits_.mostBufferedBytes && state != State::Complete)
      return refuse(c.fd, 503, "the board is busy; try again in a minute");
  }
  if (state == State::Refused) return refuse(c.fd, c.framing.status(), c.framing.problem());
  // Checked before `ended`, so a client that sends a whole request and then shuts its sending side
  // still gets an answer.
  if (state == State::Complete) return dispatch(c.fd);
  if (ended) return close(c.fd);
  // Part of a request is in: acknowledge it now, so that a client holding its next small write
  // until then (Nagle's rule) sends it at once rather than after the delayed acknowledgement.
  int on = 1;
  ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  // Happens once per request. Without the flag each later piece of the body would push the
  // deadline back, and a slow sender could go on without end.
  if (state == State::Body && !c.bodyBegun) {
    c.deadline = Clock::now() + limits_.bodyTimeout;
    c.bodyBegun = true;
    if (c.framing.expectsContinue()) {
      ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
      c.continued = true;
    }
  }
}

void HttpListener::sweep() {
  const Clock::time_point now = Clock::now();
  // Collected first, because `refuse` and `close` erase from the map that the loop above them
  // walks.
  std::vector<std::pair<int, bool>> late;
  for (const auto& [fd, c] : gathering_)
    if (now >= c->deadline) late.emplace_back(fd, !c->in.empty());
  for (auto [fd, begun] : late) {
    if (begun)
      refuse(fd, 408, "the request did not arrive in time");
    else
      close(fd);  // an idle connection: nothing to answer
  }
  if (!accepting_ && open_ < limits_.mostConnections) setAccepting(true);
}

void HttpListener::refuse(int fd, int status, const std::string& problem) {
  // Several statuses share a code: 413 and 431 are both "too-large", while 400 and 501 fall to
  // "bad-request".
  static constexpr const char* kCodes[] = {"bad-request", "timeout", "too-large", "busy"};
  const char* code = status == 408                    ? kCodes[1]
                     : status == 413 || status == 431 ? kCodes[2]
                     : status == 503                  ? kCodes[3]
                                                      : kCodes[0];
  std::string body = nlohmann::json({{"error", code}, {"message", problem}}).dump();
  std::string out =
      "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
      "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);  // a best effort: the connection goes anyway
  ::shutdown(fd, SHUT_WR);
  // Logged before `close`, which destroys the connection that holds the address.
  if (auto it = gathering_.find(fd); it != gathering_.end() && log_)
    log_("refused " + it->second->ip + ": " + std::to_string(status) + " " + problem);
  close(fd);
}

// Only for connections in `gathering_`, on the loop's thread; one that a worker holds is closed in
// `answer`. An unknown descriptor is ignored.
void HttpListener::close(int fd) {
  auto it = gathering_.find(fd);
  if (it == gathering_.end()) return;
  buffered_ -= it->second->in.size();
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  gathering_.erase(it);
  --open_;
}

// The descriptor must be in `gathering_`. It leaves the epoll set too, so the loop does not read
// from it while a worker answers. `open_` stays as it is, since the connection is still open.
void HttpListener::dispatch(int fd) {
  auto it = gathering_.find(fd);
  std::unique_ptr<Connection> c = std::move(it->second);
  gathering_.erase(it);
  buffered_ -= c->in.size();
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(c));
  }
  ready_.notify_one();
}

void HttpListener::work() {
  for (;;) {
    std::unique_ptr<Connection> c;
    {
      std::unique_lock lock(mutex_);
      // The condition is also true when stopping, but a worker leaves only once the queue is
      // empty, so requests already gathered are still answered.
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      c = std::move(queue_.front());
      queue_.pop_front();
    }
    answer(std::move(c));
  }
}

void HttpListener::answer(std::unique_ptr<Connection> c) {
  const std::size_t length = c->framing.length();
  // With a limit of 100 the hundredth request is the last. Stopping makes the current one the last
  // as well.
  bool last = ++c->served >= limits_.requestsPerConnection || stopping_;
  bool again = false;
  {
    // The view ends with this request, so bytes of a following one are not read as part of it.
    GatheredStream stream(c->fd, std::string_view(c->in).substr(0, length), c->ip, c->port, c->continued,
                          limits_.writeTimeout);
    try {
      // If the answer throws, `again` stays false: the connection is closed and the worker carries
      // on.
      again = answer_(stream, last) && !last;
    } catch (const std::exception& e) {
      if (log_) log_(std::string("answering ") + c->ip + ": " + e.what());
    }
  }
  if (!again) {
    ::close(c->fd);
    --open_;
    std::uint64_t one = 1;  // the loop may accept again
    [[maybe_unused]] ssize_t put = ::write(wakeFd_, &one, sizeof one);
    return;
  }
  // Drops only the answered request. Of 700 bytes held with a length of 500, the last 200 stay and
  // begin the next one.
  c->in.erase(0, length);
  {
    std::lock_guard lock(mutex_);
    backed_.push_back(std::move(c));
  }
  // The wake has to follow the push. The loop empties `backed_` only on this event, so a
  // connection added after it could wait unwatched until the next wake.
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t put = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace deepfall::server
