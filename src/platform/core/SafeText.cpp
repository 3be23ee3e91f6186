/*
 * Decodes text one UTF-8 sequence at a time and either checks it, repairs it or escapes it. All
 * three public functions step through the text by the length sequenceAt() returns, and treat 0 as
 * one bad byte.
 */
#include "platform/core/SafeText.h"

#include <cstdint>

namespace df::safetext {

namespace {

// The length of the valid UTF-8 sequence that starts at `i`, or 0 when the byte there starts none.
std::size_t sequenceAt(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t point = 0, lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
    lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
    lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
    lowest = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot lead a sequence.
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; checking here keeps the loop below
  // inside the view.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms fail the first test: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool isUtf8(std::string_view text, std::size_t* badAt) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = sequenceAt(text, i);
    if (n == 0) {
      // This is the offset of the lead byte, even when a later byte breaks the sequence.
      if (badAt) *badAt = i;
      return false;
    }
    i += n;
  }
  return true;
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = sequenceAt(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skipping just one byte keeps valid text after a broken lead: E2 41 becomes U+FFFD and then
      // "A".
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string printable(std::string_view text, std::size_t limit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // The limit counts output bytes and is tested between pieces, so the last piece may overrun it
    // by up to three bytes before the dots.
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = sequenceAt(text, i);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (n == 0 || c < 0x20 || c == 0x7F) {
      out += "\\x";
      // Byte 0x1B becomes \x1B: the high half gives 1, the low half B.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  return out;
}

}  // namespace df::safetext
