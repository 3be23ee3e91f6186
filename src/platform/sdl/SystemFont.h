#pragma once

#include <string>

namespace df {

// The font file that the system's font configuration picks for a family (fontconfig), so that an
// installed game finds its font wherever the distribution keeps it. Returns "" and sets `error`
// when fontconfig knows no file at all.
std::string findSystemFont(const std::string& family, std::string& error);

}  // namespace df
