#pragma once

#include <string>
#include <string_view>

namespace deepfall {

// Display names as the global board shows them, checked alike by the game and the server. A name
// is taken in Unicode's composed form (NFC), so that one name is one string; then it holds 1 to
// kMostNameChars characters (at most kMostNameBytes bytes of UTF-8), something visible, no space
// at either end, no more than kMostMarks combining marks on one character, and none of: control
// characters, bidirectional overrides and isolates, zero-width and other invisible formatting
// characters, tag characters, private-use or unassigned code points. Two players may share a
// name; the board tells them apart by their ids.
inline constexpr std::size_t kMostNameChars = 24;
inline constexpr std::size_t kMostNameBytes = 96;
inline constexpr std::size_t kMostMarks = 3;

// `name` in NFC, when it is valid UTF-8 (otherwise as it is, for nameProblem to refuse).
std::string normalName(std::string_view name);

// "" when `name` (already in NFC) can be shown on the board, otherwise what is wrong with it.
std::string nameProblem(std::string_view name);

}  // namespace deepfall
