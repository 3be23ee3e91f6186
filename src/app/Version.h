#pragma once

namespace deepfall {

// The game's version: what `deepfall --version` and `deepfall-server --version` print, and what a
// replay is recorded with (a replay plays only in the version that wrote it). The package's
// version is read from this line too.
inline constexpr const char* kVersion = "0.2.0";

}  // namespace deepfall
