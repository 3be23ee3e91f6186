#pragma once

#include <string_view>

namespace df {
class Engine;
}

namespace deepfall {

// The shipped level data, built into the game from assets/lvl1.json.
std::string_view levelAssetText();

// Registers the shipped level data as the text resource "lvl1".
void registerLevelAsset(df::Engine& engine);

}  // namespace deepfall
