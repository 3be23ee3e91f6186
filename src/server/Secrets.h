#pragma once

#include <string>
#include <string_view>

namespace deepfall::server {

// The SHA-256 of `bytes`, as 64 lowercase hex digits: a replay's identity and a stored token.
std::string sha256Hex(std::string_view bytes);
// A new player token: 32 random bytes from the system, as 64 hex digits.
std::string newToken();
// Whether two secrets are equal, in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace deepfall::server
