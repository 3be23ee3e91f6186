/*
 * Decodes a display name from UTF-8 one code point at a time and returns the first problem found
 * as text, or an empty string when there is none. Faults within the characters are reported before
 * the length and the outer spaces are looked at.
 */
#include "app/PlayerName.h"

#include <cstdint>

namespace deepfall {

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    auto byte = static_cast<unsigned char>(name[i]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xE  ? 3
                         : (byte >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > name.size()) return "the name is not valid UTF-8";
    // The mask keeps the lead byte's payload bits, 0x7F >> 2 = 0x1F for length 2: C3 A9 gives 3,
    // then (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(name[i + k]);
      if ((next >> 6) != 0x2) return "the name is not valid UTF-8";
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past Unicode are not UTF-8 either.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return "the name is not valid UTF-8";
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return "the name holds a control character";
    ++chars;
    i += length;
  }
  // Counts code points, not bytes.
  if (chars > kMostNameChars) return "the name is longer than " + std::to_string(kMostNameChars) + " characters";
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  return "";
}

}  // namespace deepfall
