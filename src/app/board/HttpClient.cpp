/*
 * Makes HTTP requests to a board server and follows redirects as long as they stay on that server.
 * ServerAddress splits a URL into scheme, host, port and path prefix, and puts them together again
 * for the Host header and the messages. HttpClient's get() and post() both end in request(), which
 * makes a new client for each hop, limits the size of the answer, and reports a failure in the
 * answer's error text with its status left untouched.
 */
#include "app/board/HttpClient.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cctype>
#include <charconv>

namespace deepfall {

namespace {

using Clock = std::chrono::steady_clock;

// The answer of a board is small; anything larger is not one.
constexpr std::size_t kMostAnswerBytes = 1u << 20;
constexpr int kMostRedirects = 5;

bool redirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

std::string ServerAddress::parse(const std::string& url, ServerAddress& out, bool plainHttp) {
  ServerAddress a;
  std::string rest;
  if (url.rfind("https://", 0) == 0) {
    rest = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    a.tls = false;
    a.port = 80;
    rest = url.substr(7);
  } else {
    return "\"" + url + "\" is not an https:// URL";
  }
  std::size_t slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  a.prefix = slash == std::string::npos ? "" : rest.substr(slash);
  if (a.prefix.find_first_of("?#") != std::string::npos) return "\"" + url + "\": a board's URL has no query";
  while (!a.prefix.empty() && a.prefix.back() == '/') a.prefix.pop_back();
  if (authority.find('@') != std::string::npos) return "\"" + url + "\": a board's URL holds no user name";
  std::size_t colon = authority.rfind(':');
  // The last colon starts a port only when no ']' follows it: [::1]:8080 has port 8080, while in
  // [::1] the colon belongs to the address.
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    std::string port = authority.substr(colon + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // from_chars must use up the whole text, which turns down "80x" as well as an empty port;
    // 70000 fails the range.
    if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
      return "\"" + url + "\": the port is not a number from 1 to 65535";
    a.port = n;
    authority = authority.substr(0, colon);
  }
  if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
    authority = authority.substr(1, authority.size() - 2);
  if (authority.empty()) return "\"" + url + "\" names no host";
  a.host = authority;
  // Has to come after host is set, because loopback() reads it.
  if (!a.tls && !plainHttp && !a.loopback())
    return "\"" + url + "\": plain http would send the player's token in clear; use https://, or allow it with " +
           "--allow-plain-http";
  out = a;
  return "";
}

bool ServerAddress::loopback() const {
  if (host == "localhost") return true;
  in_addr v4{};
  // inet_pton reads numeric addresses and looks up no name, so a name other than localhost does
  // not count, whatever it resolves to. The value is in network order; after ntohl the top byte is
  // the first number, and 127 there covers the whole loopback block.
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string ServerAddress::authority() const {
  // A host with a colon is taken for IPv6, whose brackets parse() removed; they go back on so that
  // the port can be told from the address.
  bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + (port == (tls ? 443 : 80) ? "" : ":" + std::to_string(port));
}

std::string ServerAddress::text() const { return std::string(tls ? "https://" : "http://") + authority() + prefix; }

std::string HttpClient::escape(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps the shift from giving a negative index for bytes above 127. The UTF-8
  // bytes C3 A9 become %C3%A9.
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
  // Set once for all hops, but tested only as body data arrives; connecting, reading and writing
  // have the client's own timeouts below.
  const Clock::time_point until = Clock::now() + timeout_;
  const auto seconds = std::chrono::duration_cast<std::chrono::microseconds>(timeout_);
  HttpAnswer answer;
  httplib::Request req;
  req.method = method;
  req.path = address_.prefix + path;
  req.body = body;
  req.set_header("Host", address_.authority());
  req.set_header("Accept", "application/json");
  if (method == "POST") req.set_header("Content-Type", "application/octet-stream");
  for (const std::string& h : headers) {
    std::size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    std::size_t value = h.find_first_not_of(' ', colon + 1);
    req.set_header(h.substr(0, colon), value == std::string::npos ? "" : h.substr(value));
  }
  std::string in;
  bool tooMuch = false;
  req.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
    in.append(data, size);
    tooMuch = in.size() > kMostAnswerBytes;
    // Returning false makes httplib end the transfer with Error::Canceled, for size and for time
    // alike; tooMuch is what tells the two apart below, so it is tested first there.
    return !tooMuch && Clock::now() < until;
  };

  for (int hop = 0;; ++hop) {
    std::unique_ptr<httplib::ClientImpl> client;
    if (address_.tls) {
      auto tls = std::make_unique<httplib::SSLClient>(address_.host, address_.port);
      // The system's authorities, and the player's own one besides when set; never no check at all.
      X509_STORE* store = X509_STORE_new();
      X509_STORE_set_default_paths(store);
      if (!extraCa_.empty() && X509_STORE_load_locations(store, extraCa_.c_str(), nullptr) != 1) {
        // The client has not taken the store over yet, so it is freed by hand on this way out.
        X509_STORE_free(store);
        answer.error = "cannot read the trusted certificate " + extraCa_;
        return answer;
      }
      tls->set_ca_cert_store(store);  // the client owns it from here
      tls->enable_server_certificate_verification(true);
      client = std::move(tls);
    } else {
      client = std::make_unique<httplib::ClientImpl>(address_.host, address_.port);
    }
    // The microseconds are split into whole seconds and the rest: 1500 ms gives 1 and 500000.
    client->set_connection_timeout(std::chrono::duration_cast<std::chrono::seconds>(seconds).count(),
                                   static_cast<time_t>(seconds.count() % 1000000));
    client->set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(seconds).count(),
                             static_cast<time_t>(seconds.count() % 1000000));
    client->set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(seconds).count(),
                              static_cast<time_t>(seconds.count() % 1000000));
    client->set_keep_alive(false);
    client->set_tcp_nodelay(true);  // the head and the replay go out at once, not one round trip apart
    // Drops what the body of a redirect may have left from the hop before.
    in.clear();
    httplib::Result r = client->send(req);
    if (!r) {
      answer.error = tooMuch                                 ? address_.text() + " answers too much"
                     : r.error() == httplib::Error::Canceled ? "timed out waiting for " + address_.text()
                     : r.error() == httplib::Error::SSLServerVerification
                         ? address_.text() + " has a certificate that is not trusted"
                         : "cannot reach " + address_.text() + " (" + httplib::to_string(r.error()) + ")";
      return answer;
    }
    if (!redirect(r->status)) {
      answer.status = r->status;
      answer.body = std::move(in);
      return answer;
    }
    // Followed only within the same server: the token goes nowhere else.
    std::string location = r->get_header_value("Location");
    // The fifth redirect (hop 4, as 4 + 1 >= 5) ends in the error, so at most four are followed
    // and five requests sent.
    if (hop + 1 >= kMostRedirects) {
      answer.error = address_.text() + " redirects too often";
      return answer;
    }
    if (location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0) {
      ServerAddress there;
      if (!ServerAddress::parse(location, there, true).empty() || there.tls != address_.tls ||
          there.host != address_.host || there.port != address_.port) {
        answer.error = address_.text() + " redirects to another server, " + location + "; not followed";
        return answer;
      }
      std::size_t pathAt = location.find('/', location.find("//") + 2);
      location = pathAt == std::string::npos ? "/" : location.substr(pathAt);
    }
    if (location.empty() || location.front() != '/') {
      answer.error = address_.text() + " redirects to \"" + location + "\", which is not a path on it";
      return answer;
    }
    // The prefix is not added again, since a path in Location counts from the server's root.
    req.path = location;
    if (r->status != 307 && r->status != 308) {
      req.method = "GET";  // the others turn the request into a look at the new place
      req.body.clear();
    }
  }
}

}  // namespace deepfall
