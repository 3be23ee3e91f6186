#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace df {

// Text from outside the game (file names, stored keys, script lines) on its way into JSON output
// or a one-line message, where raw bytes could abort the JSON writer or break the line.
namespace safetext {

// Whether `text` is valid UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF). When it
// is not, `badAt` (if given) receives the offset of the first byte that is wrong.
bool isUtf8(std::string_view text, std::size_t* badAt = nullptr);

// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string toUtf8(std::string_view text);

// `text` fit for a one-line message: control characters and bytes that are not valid UTF-8 become
// \n, \t, \r or \xNN, a backslash stays a backslash, and anything past `limit` bytes becomes "...".
std::string printable(std::string_view text, std::size_t limit = 200);

}  // namespace safetext
}  // namespace df
