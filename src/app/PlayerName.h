#pragma once

#include <string>
#include <string_view>

namespace deepfall {

// Display names as the global board shows them, checked alike by the game and the server: 1 to
// kMostNameChars characters of valid UTF-8, no control characters, no space at either end.
inline constexpr std::size_t kMostNameChars = 24;

// "" when `name` can be shown on the board, otherwise what is wrong with it.
std::string nameProblem(std::string_view name);

}  // namespace deepfall
