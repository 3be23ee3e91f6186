/*
 * Splits a server URL into host, port and prefix, and sends single HTTP requests there over a
 * non-blocking socket. get and post both end in request, which looks the host up, connects, sends,
 * reads until the server closes and cuts the answer into status and body. One deadline, fixed at
 * the start, is handed to each wait on the socket. Failures come back as status 0 with a text in
 * error.
 */
#include "app/HttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace deepfall {

namespace {

using Clock = std::chrono::steady_clock;

// The answer of a board is small; anything larger is not one.
constexpr std::size_t kMostAnswerBytes = 1u << 20;

// Closes the descriptor on each way out of request; a copy would close it twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Not below 0, because poll takes a negative timeout as waiting for ever.
int msLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Also true when poll reports an error or hang-up; the next call on the socket then tells which.
// After a signal (EINTR) it waits again, but only for the time left.
bool wait(int fd, short events, Clock::time_point until) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, msLeft(until));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

}  // namespace

// Fills `out` as it goes, so `out` counts only when "" is returned. After the scheme,
// [::1]:8080/board/ gives host ::1, port 8080 and prefix /board.
std::string ServerAddress::parse(const std::string& url, ServerAddress& out) {
  static constexpr std::string_view kScheme = "http://";
  if (url.rfind("https://", 0) == 0)
    return "\"" + url + "\": the game speaks plain http to its board server; reach an https one through a local proxy";
  if (url.rfind(kScheme, 0) != 0) return "\"" + url + "\" is not an http:// URL";
  std::string rest = url.substr(kScheme.size());
  std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.prefix = slash == std::string::npos ? "" : rest.substr(slash);
  while (!out.prefix.empty() && out.prefix.back() == '/') out.prefix.pop_back();
  out.port = 80;
  std::size_t colon = authority.rfind(':');
  // A colon with a ] behind it belongs to an IPv6 address in brackets, as in [::1], and starts no
  // port.
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    std::string port = authority.substr(colon + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // from_chars stops at the first character that is no digit, so the end is checked too: 80x is
    // refused.
    if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
      return "\"" + url + "\": the port is not a number from 1 to 65535";
    out.port = n;
    authority = authority.substr(0, colon);
  }
  // getaddrinfo wants an IPv6 address bare; text() puts the brackets back.
  if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
    authority = authority.substr(1, authority.size() - 2);
  if (authority.empty()) return "\"" + url + "\" names no host";
  out.host = authority;
  return "";
}

// With or without :80 the text is the same, which matters because the account file uses it as a
// key.
std::string ServerAddress::text() const {
  bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + (port == 80 ? "" : ":" + std::to_string(port)) + prefix;
}

std::string HttpClient::escape(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes above 127 give valid indexes. A space (32) becomes %20: 32 >> 4 is 2
  // and 32 & 15 is 0.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

HttpAnswer HttpClient::get(const std::string& path) const { return request("GET", path, "", {}); }

HttpAnswer HttpClient::post(const std::string& path, const std::string& body,
                            const std::vector<std::string>& headers) const {
  return request("POST", path, body, headers);
}

HttpAnswer HttpClient::request(const std::string& method, const std::string& path, const std::string& body,
                               const std::vector<std::string>& headers) const {
  const Clock::time_point until = Clock::now() + timeout_;
  HttpAnswer answer;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(address_.host.c_str(), std::to_string(address_.port).c_str(), &hints, &found); rc != 0) {
    answer.error = "cannot find " + address_.host + ": " + ::gai_strerror(rc);
    return answer;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (s < 0) continue;
    int rc = ::connect(s, a->ai_addr, a->ai_addrlen);
    // A non-blocking connect usually returns EINPROGRESS. The socket turns writable once the
    // attempt has ended, well or badly, and SO_ERROR tells which.
    if (rc != 0 && errno == EINPROGRESS && wait(s, POLLOUT, until)) {
      int problem = 0;
      socklen_t size = sizeof problem;
      ::getsockopt(s, SOL_SOCKET, SO_ERROR, &problem, &size);
      rc = problem == 0 ? 0 : -1;
    }
    if (rc == 0)
      fd = s;
    else
      ::close(s);
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    answer.error = "cannot connect to " + address_.text();
    return answer;
  }
  Socket socket(fd);
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  // "Connection: close" asks the server to close after its answer, which is the end the read loop
  // below waits for.
  std::string out = method + " " + address_.prefix + path + " HTTP/1.1\r\nHost: " + address_.host + ":" +
                    std::to_string(address_.port) + "\r\nConnection: close\r\nAccept: application/json\r\n";
  for (const std::string& h : headers) out += h + "\r\n";
  if (method == "POST")
    out += "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  out += "\r\n";
  out += body;
  for (std::size_t sent = 0; sent < out.size();) {
    if (!wait(fd, POLLOUT, until)) {
      answer.error = "timed out sending to " + address_.text();
      return answer;
    }
    // May take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed connection an
    // error instead of a SIGPIPE, which would by default end the game.
    ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      answer.error = std::string("lost the connection to ") + address_.text() + ": " + std::strerror(errno);
      return answer;
    }
    sent += static_cast<std::size_t>(n);
  }

  std::string in;
  char buffer[16384];
  for (;;) {
    if (!wait(fd, POLLIN, until)) {
      answer.error = "timed out waiting for " + address_.text();
      return answer;
    }
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) {
      answer.error = std::string("lost the connection to ") + address_.text() + ": " + std::strerror(errno);
      return answer;
    }
    if (n == 0) break;
    in.append(buffer, static_cast<std::size_t>(n));
    if (in.size() > kMostAnswerBytes) {
      answer.error = address_.text() + " answers too much";
      return answer;
    }
  }
  std::size_t headEnd = in.find("\r\n\r\n");
  int status = 0;
  // In "HTTP/1.1 200 OK" the status stands at indexes 9 to 11, so 12 bytes are the least that will
  // do.
  if (in.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos || in.size() < 12 ||
      std::from_chars(in.data() + 9, in.data() + 12, status).ec != std::errc()) {
    answer.error = address_.text() + " does not answer in HTTP";
    return answer;
  }
  // Any status counts as an answer, 404 and 500 too; judging it is left to the caller.
  answer.status = status;
  answer.body = in.substr(headEnd + 4);
  return answer;
}

}  // namespace deepfall
