#pragma once

namespace df {
class Scene;
}

namespace deepfall {

// Builds scene 0, the main menu.
void buildMenuScene(df::Scene& scene);

}  // namespace deepfall
