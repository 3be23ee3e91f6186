#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace deepfall {

// Where a board server is: an http:// URL ("http://host[:port][/prefix]"). The game speaks plain
// HTTP/1.1 over a socket of its own, so that it links no web library; a server meant for the
// internet sits behind a proxy that the game reaches on a trusted network or through a tunnel.
struct ServerAddress {
  std::string host;
  int port = 80;
  std::string prefix;  // without the trailing slash

  // "" when `url` is one, otherwise what is wrong with it.
  static std::string parse(const std::string& url, ServerAddress& out);
  std::string text() const;
};

struct HttpAnswer {
  int status = 0;     // 0: no answer (could not connect, timed out, garbled)
  std::string error;  // why there was no answer
  std::string body;
};

// One request at a time, each on its own connection, never longer than `timeout` in all.
class HttpClient {
 public:
  explicit HttpClient(ServerAddress address, std::chrono::milliseconds timeout = std::chrono::seconds(10))
      : address_(std::move(address)), timeout_(timeout) {}

  HttpAnswer get(const std::string& path) const;
  HttpAnswer post(const std::string& path, const std::string& body, const std::vector<std::string>& headers) const;

  // `text` made safe for a query string.
  static std::string escape(const std::string& text);

 private:
  HttpAnswer request(const std::string& method, const std::string& path, const std::string& body,
                     const std::vector<std::string>& headers) const;
  ServerAddress address_;
  std::chrono::milliseconds timeout_;
};

}  // namespace deepfall
