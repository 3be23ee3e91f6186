#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/SafeText.h"

// What every fuzz target asks of a message the game would show: one line of UTF-8 text.
// A fault stops the fuzzer at once, which keeps the input that caused it.
inline void requireOneLine(std::string_view message, const char* what) {
  if (message.find('\n') != std::string_view::npos || !df::safetext::isUtf8(message)) {
    std::fprintf(stderr, "%s is not one line of UTF-8 text\n", what);
    std::abort();
  }
}

inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}
