#pragma once

namespace df {
class Resources;
}

namespace deepfall {

// Registers every procedural picture and synthesised sound as a recipe, always in the same order:
// the build runs this to measure them, the game to name them.
void registerAssetRecipes(df::Resources& res);

}  // namespace deepfall
