#pragma once

namespace df {
class Scene;
}

namespace deepfall {

// Builds scene 1, the game: its objects, tags, children, templates and field values.
void buildGameScene(df::Scene& scene);

}  // namespace deepfall
