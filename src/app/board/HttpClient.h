#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace deepfall {

// Where a board server is: "https://host[:port][/prefix]", or "http://..." on the loopback (or
// elsewhere when the player opted in to sending the token in clear).
struct ServerAddress {
  bool tls = true;
  std::string host;
  int port = 443;
  std::string prefix;  // without the trailing slash

  // "" when `url` is one the game may use, otherwise what is wrong with it. `plainHttp`: the
  // player allows http:// to a server that is not on this machine.
  static std::string parse(const std::string& url, ServerAddress& out, bool plainHttp = false);
  std::string text() const;
  // The address is on this machine, where plain http crosses no network.
  bool loopback() const;
  // HOST[:PORT] as the Host header and the screen write it (brackets around IPv6).
  std::string authority() const;
};

struct HttpAnswer {
  int status = 0;     // 0: no answer (could not connect, timed out, garbled, not trusted)
  std::string error;  // why there was no answer
  std::string body;
};

// One request at a time, each on a connection of its own, speaking HTTP/1.1 (chunked answers
// too) over TLS whose certificate is checked against the system's authorities and `extraCa`, a
// PEM file the player trusts besides. Redirects are followed while they stay on the same server.
class HttpClient {
 public:
  explicit HttpClient(ServerAddress address, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                      std::string extraCa = "")
      : address_(std::move(address)), timeout_(timeout), extraCa_(std::move(extraCa)) {}

  HttpAnswer get(const std::string& path) const;
  HttpAnswer post(const std::string& path, const std::string& body, const std::vector<std::string>& headers) const;

  // `text` made safe for a query string.
  static std::string escape(const std::string& text);

 private:
  HttpAnswer request(const std::string& method, const std::string& path, const std::string& body,
                     const std::vector<std::string>& headers) const;
  ServerAddress address_;
  std::chrono::milliseconds timeout_;
  std::string extraCa_;
};

}  // namespace deepfall
