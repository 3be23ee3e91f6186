#pragma once

#include <string>
#include <string_view>

namespace deepfall::server {

// Display names as the board shows them: 1 to kMostChars characters of valid UTF-8, no control
// characters, no leading or trailing spaces.
inline constexpr std::size_t kMostNameChars = 24;

// "" when `name` can be shown on the board, otherwise what is wrong with it.
std::string nameProblem(std::string_view name);

}  // namespace deepfall::server
