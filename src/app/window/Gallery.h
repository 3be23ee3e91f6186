#pragma once

#include <string>
#include <utility>
#include <vector>

namespace deepfall {

// One run of the gallery: where it starts, the stored values it starts from, its script, and the
// screens it shows on the way (real seconds on the simulator's clock, picture name).
struct GalleryRun {
  int scene = 1;
  std::vector<std::pair<std::string, int>> prefs;
  std::string script;
  std::vector<std::pair<double, std::string>> shots;
};

// The game's screens, each from a fixed script: the main menu, every tutorial step, every biome, a
// biome change, a smash, the revive offer, the pause screen and the end-of-run menu.
std::vector<GalleryRun> galleryRuns();

}  // namespace deepfall
